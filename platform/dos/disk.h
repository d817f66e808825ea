// The stand-in DOS disk: one drive whose root is a folder of the host (the
// program's current directory), plus the folder holding the resource screens.
//
// DOS names are matched case-insensitively against the folder's entries, so
// "zumb.001" finds ZUMB.001; where a folder holds several spellings, every
// spelling finds the one "dir" lists under the name. Both "\" and "/"
// separate folders; a leading "C:" is the drive itself; nothing resolves
// outside the drive's folder. A link in the drive that ends inside it is the
// file or folder it names; one that leaves the drive, or leads nowhere, is a
// file that cannot be opened, created or listed (kAccessDenied). So is
// anything but a regular file or a folder (kNotAFile): a FIFO, a socket or a
// device is never opened. The leftovers of a save that was killed (kTemporaryPrefix) are not
// there for DOS at all. The bare names ZUMB.001 to ZUMB.008 are read from the
// resources folder unless the drive has a file of that name; they are always
// written to the drive.
//
// What can fail returns a DosError (dos_error.h), kNone when all went well.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/memory_image.h"

namespace zumbrix::platform {

struct DirEntry {
  std::string name;       // up to 8 characters, upper case (DOS short form)
  std::string extension;  // up to 3 characters, upper case
  bool directory = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
};

class Disk {
 public:
  Disk(std::filesystem::path drive, std::filesystem::path resources);

  const std::filesystem::path& DriveFolder() const { return drive_; }
  const std::filesystem::path& ResourcesFolder() const { return resources_; }

  // True when the name is a regular file that can be opened for reading
  // (not a directory, not a wildcard, not an invalid name).
  bool CanOpenForReading(std::string_view dosName) const;
  // Reads the first `most` bytes of the file (all of a shorter one), by
  // default the most a memory image can use, and gives the whole file's size
  // in `size` when asked. The file read is the one CanOpenForReading tests.
  DosError ReadFile(std::string_view dosName, std::vector<std::uint8_t>& bytes,
                    std::size_t most = kMostMemoryImageBytes, std::uintmax_t* size = nullptr) const;
  // Creates or replaces the file, whole or not at all: the bytes go to a new
  // file beside it, synced to the disk, which one rename then puts in its
  // place. On any failure the old file is as it was and nothing is left
  // behind. A link inside the drive keeps its place: the file it names is
  // replaced; a link, or a folder on the way, that leads out of the drive or
  // nowhere is refused (kAccessDenied), as is anything but a regular file in
  // the name's place (kNotAFile).
  DosError WriteFile(std::string_view dosName, std::span<const std::uint8_t> bytes) const;
  // Puts a finished temporary file of the drive's folder in place as a new
  // file, under the first of nameFor(1) ... nameFor(last) the drive holds in
  // no letter case; a file is never replaced. Returns kNone and the name
  // used, or the error (the temporary file is then still there; kNoFreeName
  // when every name is taken).
  DosError PlaceNewFile(const std::filesystem::path& temporary,
                        const std::function<std::string(int)>& nameFor, int last,
                        std::string& placed) const;
  // Writes `bytes` whole as such a new file.
  DosError WriteNewFile(const std::function<std::string(int)>& nameFor, int last,
                        std::span<const std::uint8_t> bytes, std::string& placed) const;
  // The entries a DOS "dir" of the pattern lists (wildcards * and ?; a folder
  // name lists that folder; the empty pattern lists the drive's root), sorted
  // as the folder gives them to DOS: by name.
  std::vector<DirEntry> List(std::string_view pattern) const;
  std::uintmax_t FreeBytes() const;

  // The host path a DOS name stands for, when every folder on its way exists;
  // the last component keeps its typed spelling when no entry matches it.
  // For a link inside the drive, where the link ends. Empty when the name is
  // invalid or leaves the drive.
  std::filesystem::path Resolve(std::string_view dosName) const;

 private:
  std::filesystem::path drive_;
  std::filesystem::path resources_;
};

// The DOS short form of a host file name: upper case, "LONGNA~1" / "TXT" for
// names that do not fit 8.3.
DirEntry ShortName(const std::string& hostName);

}  // namespace zumbrix::platform
