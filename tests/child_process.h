// Programs a test or a benchmark starts for itself: the window, an X server
// of its own, a window manager. Each is killed if it still runs when it goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zumbrix::testing {

// Whether `program` is found on PATH.
inline bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
      return true;
  return false;
}

// The environment of this process with some variables set or replaced.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const auto& o : overrides)
      replaced |= entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

// A child process with the whole environment `env`.
class ChildProcess {
 public:
  // `quiet`: standard error goes to /dev/null; else to `errors` when given.
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> env, bool quiet = false,
               const std::filesystem::path& errors = {}) {
    auto args = Pointers(argv);
    auto envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (quiet) ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!quiet && !errors.empty())
      ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool Running() { return pid_ > 0 && !Exited(); }

  // The exit status once the process has ended within `timeout` (-1 killed
  // by a signal), nullopt if it is still running.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    if (!WaitStatus(timeout)) return std::nullopt;
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  // The same as waitpid's status, for the signal that ended it.
  std::optional<int> WaitStatus(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!Exited() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return status_;
  }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  }

  bool Exited() {
    if (status_) return true;
    if (pid_ <= 0) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    status_ = raw;
    return true;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;  // waitpid's
};

// An X server of its own (Xvfb) on a display number it picks. It keeps
// running when its last client leaves: a server that resets then refuses
// the next window for a moment.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen = "1600x1200x24") {
    int fds[2];
    if (::pipe(fds) != 0) return;
    server_.emplace(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 screen, "-nolisten", "tcp", "-noreset"},
        EnvironmentWith({}), true);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  const std::string& name() const { return name_; }  // empty when it did not start

 private:
  std::optional<ChildProcess> server_;
  std::string name_;
};

}  // namespace zumbrix::testing
