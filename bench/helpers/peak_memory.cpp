// Runs a program and prints the largest resident size its run reached, in
// KiB, on standard output; exits with its status. The program is started
// from this small process so that the figure is the program's alone: a child
// counts the memory of the process it was started from.
// Usage: zumbrix_peak_memory PROGRAM [ARGUMENTS...]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 127;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return 127;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
