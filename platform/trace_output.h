// Where a run writes its event log: standard output for "-", a file, or
// nowhere for the empty name.
#pragma once

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace zumbrix::platform {

class TraceOutput {
 public:
  // False, with a message on `errors`, when the file cannot be written.
  bool Open(const std::string& name, std::ostream& errors) {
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

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned_{nullptr, &std::fclose};
  std::FILE* file_ = nullptr;
};

}  // namespace zumbrix::platform
