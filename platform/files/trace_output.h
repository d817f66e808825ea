// Where a run writes its event log: standard output for "-", a file, or
// nowhere for the empty name.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace zumbrix::platform {

class TraceOutput {
 public:
  // False, with a message on `errors`, when the file cannot be written.
  bool Open(const std::string& name, std::ostream& errors) {
    name_ = name == "-" ? "standard output" : name;
    if (name == "-") {
      file_ = stdout;
    } else if (!name.empty()) {
      owned_.reset(std::fopen(name.c_str(), "w"));
      if (!owned_) {
        errors << "zumbrix: cannot write the trace to " << name << "\n";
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
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned_{nullptr, &std::fclose};
  std::FILE* file_ = nullptr;
  std::string name_;
};

}  // namespace zumbrix::platform
