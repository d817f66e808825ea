/*
 * Replaces the process image with execv and finds the running binary through the /proc/self/exe
 * link, handing failures back as return values.
 */
#include "platform/process/program_exec.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zumbrix::platform {

std::string ReplaceProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) {
  // execv takes writable, null-terminated strings, so the pointers go into copies that live until
  // the call.
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return std::strerror(errno);
}

std::filesystem::path RunningProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

}  // namespace zumbrix::platform
