// Host files named on the command line: read with a limit, written whole or
// not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zumbrix::platform {

// The names of the temporary files a write makes beside its target start
// with this: a file left by a write that was killed carries it, and the drive
// never lists, finds or replaces such a file.
inline constexpr std::string_view kTemporaryPrefix = ".zumbrix-save-";

// Writes `bytes` to `path` through a temporary file in the same folder,
// synced, put in place with one rename only when it is whole; the new file
// gets `permissions` when given (an old file's, say). Returns 0, or the
// errno of what failed: the file at `path` is then as it was and no
// temporary file is left behind.
int WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   std::optional<std::filesystem::perms> permissions = std::nullopt);

// Writes `bytes` to a host file named on the command line, as a save writes
// a file of the drive: a regular file, or nothing yet, at `path`, or a link
// (through any links) to a regular file, which is then written and the link
// kept. The file keeps its mode; one that may not be written is not replaced
// (EACCES). It is written whole by WriteWholeFile, except a file of more than
// one hard link, which stays the one file all its names show: it is written
// in place, its space reserved first so that a full disk stops the write
// before anything is changed, and synced. Anything else (a folder, a FIFO, a
// socket, a device, a link to one of them or to nothing) is refused with
// EINVAL and never opened. Returns 0 or an errno.
int WriteHostFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The steps of a whole write, for writers that need them one by one: a
// temporary file in `folder` named with the prefix above, opened for writing
// (-1 with errno when none can be made); all of `bytes` written to it (false
// with errno); a finished temporary file put in place under `name` unless a
// file of that name is there, a hard link or, where the file system has none,
// a rename that refuses to replace (false with errno, EEXIST when the name is
// taken); a temporary file given up, removed; and the folder synced, so that
// a rename in it lasts.
int CreateTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& made);
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);
bool PlaceWithoutReplacing(const std::filesystem::path& temporary,
                           const std::filesystem::path& name);
void RemoveTemporaryFile(const std::filesystem::path& temporary);
void SyncFolder(const std::filesystem::path& folder);

// Every temporary file made and not yet put in place or removed is known
// until then: a give-up that ends the process before the write that made it
// can finish (the harness's hang watchdog, the last resort of a stop) removes
// them all, from any thread, so that none is left behind.
void RemoveUnfinishedFiles();

// A regular file opened for reading. Nothing else is ever opened: the name
// is looked at first, so a device is not even opened; the open never waits,
// so a FIFO put in the file's place meanwhile cannot hold the program up; and
// the opened file is looked at again.
class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Returns 0, or an errno: EISDIR for a folder, EINVAL for anything else
  // that is not a regular file. Without `followLink`, a link in the file's
  // place is not followed (ELOOP).
  int Open(const std::filesystem::path& path, bool followLink = true);
  // The same for a file a listing has just seen as a regular file (by the
  // folder's own word): it is not looked at again before it is opened, only
  // after; a link in its place is not followed.
  int OpenListed(const std::filesystem::path& path);
  // The file's size when it was opened.
  std::uintmax_t Size() const { return size_; }
  // Reads from the start up to `most` bytes, fewer when the file is shorter.
  // Returns 0 or an errno.
  int Read(std::size_t most, std::vector<std::uint8_t>& bytes) const;

 private:
  int OpenAndCheck(const std::filesystem::path& path, bool followLink);

  int fd_ = -1;
  std::uintmax_t size_ = 0;
};

// Reads a regular file of at most `limit` bytes. Returns 0, or an errno:
// EFBIG for a larger file, EINVAL for one that is not a regular file (a
// folder, a FIFO, a device).
int ReadHostFile(const std::filesystem::path& path, std::size_t limit,
                 std::vector<std::uint8_t>& bytes);

// Reads what the file `fd` gives until it ends, at most `limit` bytes,
// whatever it is but a folder: a regular file, a FIFO, a pipe, a terminal.
// Returns 0, or an errno: EFBIG when there is more (an endless device, a
// larger file), EISDIR for a folder.
int ReadStream(int fd, std::size_t limit, std::string& text);
// The same for the file at `path`, opened as it is: a FIFO waits for its
// writer.
int ReadHostStream(const std::filesystem::path& path, std::size_t limit, std::string& text);

}  // namespace zumbrix::platform
