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

// The steps of a whole write, for writers that need them one by one: a
// temporary file in `folder` named with the prefix above, opened for writing
// (-1 with errno when none can be made); all of `bytes` written to it (false
// with errno); a finished temporary file put in place under `name` unless a
// file of that name is there, a hard link or, where the file system has none,
// a rename that refuses to replace (false with errno, EEXIST when the name is
// taken); and the folder synced, so that a rename in it lasts.
int CreateTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& made);
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);
bool PlaceWithoutReplacing(const std::filesystem::path& temporary,
                           const std::filesystem::path& name);
void SyncFolder(const std::filesystem::path& folder);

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
  // The file's size when it was opened.
  std::uintmax_t Size() const { return size_; }
  // Reads from the start up to `most` bytes, fewer when the file is shorter.
  // Returns 0 or an errno.
  int Read(std::size_t most, std::vector<std::uint8_t>& bytes) const;

 private:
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
