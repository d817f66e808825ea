// Entries a careless or hostile person may leave in a drive: FIFOs, sockets,
// devices, and a guard that frees a reader blocked on a FIFO, so that a test
// of such a reader fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace zumbrix::testing {

inline bool PlantFifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0644) == 0;
}

// A bound socket is left in the folder when its descriptor is closed. It is
// bound under a short name, as socket names are short, and moved into place.
inline bool PlantSocket(const std::filesystem::path& path) {
  const std::filesystem::path bound =
      std::filesystem::temp_directory_path() / ("zs" + std::to_string(::getpid()));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (bound.native().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, bound.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  if (made && ::rename(bound.c_str(), path.c_str()) == 0) return true;
  ::unlink(bound.c_str());
  return false;
}

// A character device (the one /dev/null is); false where this user may not
// make device nodes.
inline bool PlantDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;
}

// After a few seconds, opens the FIFO's writing end once and closes it: a
// reader blocked in open() or read() then goes on and finds it empty.
class FifoGuard {
 public:
  explicit FifoGuard(std::filesystem::path fifo)
      : fifo_(std::move(fifo)), thread_([this] { Watch(); }) {}
  ~FifoGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    woken_.notify_one();
    thread_.join();
  }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  // True when a reader had to be freed.
  bool Freed() {
    std::lock_guard lock(mutex_);
    return freed_;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    if (woken_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) return;
    freed_ = true;
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

  std::filesystem::path fifo_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  bool freed_ = false;
  std::thread thread_;
};

}  // namespace zumbrix::testing
