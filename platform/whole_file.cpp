/*
 * Replaces a host file in one step, and reads a regular file into memory under a size limit. A
 * write fills a temporary file beside the target, syncs it and renames it over the target, so a
 * failure before the rename leaves the old contents in place. Both functions return 0 or an errno
 * value and share no state.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zumbrix::platform {

int WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string name(1, '.');
  name += path.filename().string();
  name += ".XXXXXX";
  std::string temporary = (folder / name).string();
  // mkstemp overwrites the X's in place, so `temporary` holds the real name from here on.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  // Takes the error by value, since close and unlink may change errno.
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return error;
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  // The new file gets the usual mode, not mkstemp's private one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A umask of 022 gives 0644. Syncing before the rename keeps the target's name off data not yet
  // on disk.
  if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) return fail(errno);
  // The descriptor is not closed a second time on failure, so `fail` is not used from here on.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

int ReadHostFile(const std::filesystem::path& path, std::size_t limit,
                 std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // Opened without waiting, so a FIFO cannot hold the program up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return EINVAL;
  }
  if (static_cast<std::uintmax_t>(status.st_size) > limit) {
    ::close(fd);
    return EFBIG;
  }
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    // The file shrank after fstat: the resize below drops the unread tail.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  return 0;
}

}  // namespace zumbrix::platform
