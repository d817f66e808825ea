// Where a run writes its event log: standard output for "-", a file, or
// nowhere for the empty name.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace zumbrix::platform {

class TraceOutput {
 public:
  // How long a FIFO is waited for a program to open it for reading, unless
  // the run says otherwise.
  static constexpr double kReaderSeconds = 10.0;

  // False, with a message on `errors`, when the file cannot be written: a
  // FIFO no program opens to read within `readerSeconds` among them. The
  // open itself never waits longer.
  bool Open(const std::string& name, std::ostream& errors, double readerSeconds = kReaderSeconds) {
    name_ = name == "-" ? "standard output" : name;
    if (name == "-") {
      file_ = stdout;
    } else if (!name.empty()) {
      const int fd = OpenWaitingForReader(name, readerSeconds);
      if (fd >= 0) owned_.reset(::fdopen(fd, "w"));
      if (!owned_) {
        errors << "zumbrix: cannot write the trace to " << name
               << (fd < 0 && errno == ENXIO ? ": no program opened the FIFO to read it" : "")
               << "\n";
        if (fd >= 0) ::close(fd);
        return false;
      }
      file_ = owned_.get();
    }
    return true;
  }
  std::FILE* get() const { return file_; }

  // Writes out what is buffered and closes the file. False, with a message
  // on `errors`, when some of the trace did not reach it (a full disk, a
  // closed pipe): the log is not whole.
  bool Close(std::ostream& errors) {
    if (!file_) return true;
    errno = 0;
    int error = std::fflush(file_) == 0 ? 0 : errno;
    bool whole = error == 0 && !std::ferror(file_);
    if (owned_ && std::fclose(owned_.release()) != 0 && whole) {
      error = errno;
      whole = false;
    }
    file_ = nullptr;
    if (!whole) {
      errors << "zumbrix: cannot write the trace to " << name_;
      if (error != 0) errors << ": " << std::strerror(error);
      errors << "\n";
    }
    return whole;
  }

 private:
  // Opens the file as fopen(name, "w") does, without waiting: a FIFO with no
  // reader yet (ENXIO) is tried again until one comes or the time is up.
  // Writes then wait as usual. -1 with errno when it cannot be opened.
  static int OpenWaitingForReader(const std::string& name, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      const int fd = ::open(name.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
        ::close(fd);
        return -1;
      }
      if (errno != ENXIO || std::chrono::steady_clock::now() >= until) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned_{nullptr, &std::fclose};
  std::FILE* file_ = nullptr;
  std::string name_;
};

}  // namespace zumbrix::platform
