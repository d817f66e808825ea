#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/portable.h"

namespace zumbrix::platform {

namespace {

// The temporary files made and not yet placed or removed.
class Unfinished {
 public:
  void Add(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    files_.push_back(file.string());
  }
  void Forget(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    const auto found = std::find(files_.begin(), files_.end(), file.string());
    if (found != files_.end()) files_.erase(found);
  }
  void RemoveAll() {
    std::lock_guard guard(lock_);
    for (const std::string& file : files_) ::unlink(file.c_str());
    files_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> files_;
};

Unfinished& UnfinishedFiles() {
  static Unfinished files;
  return files;
}

}  // namespace

int CreateTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& made) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(kTemporaryPrefix);
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    name += ".tmp";
    made = folder / name;
    // Known before it exists, so that a give-up at any moment removes it.
    UnfinishedFiles().Add(made);
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    const int error = errno;
    UnfinishedFiles().Forget(made);
    errno = error;
    if (error != EEXIST) return -1;
  }
  return -1;
}

void RemoveTemporaryFile(const std::filesystem::path& temporary) {
  ::unlink(temporary.c_str());
  UnfinishedFiles().Forget(temporary);
}

void RemoveUnfinishedFiles() {
  UnfinishedFiles().RemoveAll();
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// The rename itself is made lasting by syncing its folder; the new file is
// whole whether or not that works, so its failure is not the write's.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool PlaceWithoutReplacing(const std::filesystem::path& temporary,
                           const std::filesystem::path& name) {
  if (::link(temporary.c_str(), name.c_str()) == 0) {
    RemoveTemporaryFile(temporary);
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
  if (!RenameWithoutReplacing(temporary.c_str(), name.c_str())) return false;
  UnfinishedFiles().Forget(temporary);
  return true;
}

int WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   std::optional<std::filesystem::perms> permissions) {
  // The old file stays as it is until the new one is whole on the disk; one
  // rename then puts the new one in its place.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::path temporary;
  const int fd = CreateTemporaryFile(folder, temporary);
  if (fd < 0) return errno;
  int error = 0;
  if (permissions &&
      ::fchmod(fd, static_cast<mode_t>(*permissions & std::filesystem::perms::mask)) != 0)
    error = errno;
  else if (!WriteAll(fd, bytes) || ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    RemoveTemporaryFile(temporary);
    return error;
  }
  UnfinishedFiles().Forget(temporary);
  SyncFolder(folder);
  return 0;
}

namespace {

// A file of several hard links written where it is. Its size is reserved
// before the first byte changes (where the file system can), so a full disk
// leaves it as it was.
int WriteInPlace(const std::filesystem::path& path, const struct stat& seen,
                 std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (status.st_dev != seen.st_dev || status.st_ino != seen.st_ino ||
             !S_ISREG(status.st_mode)) {
    error = EINVAL;  // something else was put there meanwhile
  } else if (const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
             reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
    error = reserved;
  } else if (::lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, bytes) ||
             ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int WriteHostFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return errno;
    return WriteWholeFile(path, bytes);  // nothing there yet
  }
  std::filesystem::path file = path;
  struct stat status = link;
  if (S_ISLNK(link.st_mode)) {
    // Through the links to where they end, which must be a regular file:
    // the same file whichever way it is reached.
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? EINVAL : errno;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    std::error_code error;
    file = std::filesystem::canonical(path, error);
    struct stat end {};
    if (error || ::lstat(file.c_str(), &end) != 0 || end.st_dev != status.st_dev ||
        end.st_ino != status.st_ino)
      return EINVAL;
  }
  if (!S_ISREG(status.st_mode)) return EINVAL;
  if (::access(file.c_str(), W_OK) != 0) return errno;
  if (status.st_nlink > 1) return WriteInPlace(file, status, bytes);
  return WriteWholeFile(file, bytes, static_cast<std::filesystem::perms>(status.st_mode & 07777));
}

namespace {

// Reads into `data` until it is full or the file ends: the count read, or -1
// with errno.
ssize_t ReadFully(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::Open(const std::filesystem::path& path, bool followLink) {
  struct stat status {};
  if ((followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
    return errno;
  if (S_ISLNK(status.st_mode)) return ELOOP;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  return OpenAndCheck(path, followLink);
}

int RegularFile::OpenListed(const std::filesystem::path& path) {
  return OpenAndCheck(path, false);
}

int RegularFile::OpenAndCheck(const std::filesystem::path& path, bool followLink) {
  struct stat status {};
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return error;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_ = static_cast<std::uintmax_t>(status.st_size);
  return 0;
}

int RegularFile::Read(std::size_t most, std::vector<std::uint8_t>& bytes) const {
  bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(most, size_)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return error;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return 0;
}

int ReadHostFile(const std::filesystem::path& path, std::size_t limit,
                 std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  RegularFile file;
  if (const int error = file.Open(path)) return error == EISDIR ? EINVAL : error;
  if (file.Size() > limit) return EFBIG;
  return file.Read(limit, bytes);
}

int ReadStream(int fd, std::size_t limit, std::string& text) {
  text.clear();
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  // A regular file tells its size: a giant is refused unread.
  constexpr std::size_t kChunk = 64 * 1024;
  if (S_ISREG(status.st_mode)) {
    if (static_cast<std::uintmax_t>(status.st_size) > limit) return EFBIG;
    text.reserve(static_cast<std::size_t>(status.st_size) + kChunk);
  }
  for (;;) {
    const std::size_t done = text.size();
    // One byte past the limit shows that there is more.
    const std::size_t want = std::min(kChunk, limit + 1 - done);
    text.resize(done + want);
    const ssize_t n = ReadFully(fd, text.data() + done, want);
    if (n < 0) {
      const int error = errno;
      text.clear();
      return error;
    }
    text.resize(done + static_cast<std::size_t>(n));
    if (text.size() > limit) {
      text.clear();
      return EFBIG;
    }
    if (static_cast<std::size_t>(n) < want) return 0;
  }
}

int ReadHostStream(const std::filesystem::path& path, std::size_t limit, std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ReadStream(fd, limit, text);
  ::close(fd);
  return error;
}

}  // namespace zumbrix::platform
