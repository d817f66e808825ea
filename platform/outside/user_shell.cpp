#include "platform/outside/user_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos/command_interpreter.h"
#include "platform/outside/terminal.h"
#include "platform/pc/machine.h"
#include "platform/pc/text_cells.h"

extern char** environ;

namespace zumbrix::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTerminalType = "TERM=xterm-256color";
// How long a scripted run lets the shell answer: its first prompt, then each
// key; and the quiet that tells the answer is complete, longer after Enter,
// which may start a command. The answer is not complete while a command runs.
constexpr int kStartMs = 5000;
constexpr int kAnswerMs = 1000;
constexpr int kQuietMs = 30;
constexpr int kQuietAfterEnterMs = 100;
constexpr int kLongestAnswerMs = 3000;  // a shell that never falls quiet
// How long a person's run waits for the shell's output between two looks
// at the keyboard.
constexpr int kLookMs = 5;
constexpr int kHangUpMs = 500;  // a shell left behind gets this long to go
constexpr int kLastReads = 64;

// The shell's process and the terminal's controlling side.
class ShellProcess {
 public:
  ShellProcess() = default;
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;
  // A shell still running when we leave (the run was stopped) is hung up on.
  ~ShellProcess() {
    if (master_ >= 0) ::close(master_);
    if (pid_ <= 0 || Reaped(false)) return;
    ::kill(-pid_, SIGHUP);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHangUpMs);
    while (!Reaped(false) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (Reaped(false)) return;
    ::kill(-pid_, SIGKILL);
    Reaped(true);
  }

  // Empty when the shell runs, else what went wrong.
  std::string Start(const std::string& shell, const std::string& folder, int rows, int columns) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      return "Cannot open a terminal: " + std::string(std::strerror(errno));
    char slave[128];
    if (::ptsname_r(master_, slave, sizeof slave) != 0)
      return "Cannot open a terminal: " + std::string(std::strerror(errno));
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                       0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
      if (std::strncmp(*variable, "TERM=", 5) != 0 && std::strncmp(*variable, "COLUMNS=", 8) != 0 &&
          std::strncmp(*variable, "LINES=", 6) != 0)
        environment.push_back(*variable);
    std::string terminal = kTerminalType;
    environment.push_back(terminal.data());
    environment.push_back(nullptr);
    std::string program = shell;
    char* arguments[] = {program.data(), nullptr};

    // A session of its own whose controlling terminal is the slave side, the
    // signals as a fresh program has them, nothing of ours open.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A name without a folder is looked up on PATH.
    const int error = ::posix_spawnp(&pid_, program.c_str(), &actions, &attributes, arguments,
                                     environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
      pid_ = -1;
      return "Cannot start the shell " + shell + ": " + std::strerror(error);
    }
    return "";
  }

  // Waits up to `ms` for output; returns what came (empty when none).
  std::string Read(int ms) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, ms) <= 0) return {};
    char bytes[4096];
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    // Every writer gone: the shell has ended.
    if (n < 0 && errno != EAGAIN && errno != EINTR) closed_ = true;
    if (n == 0) closed_ = true;
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        pollfd room{master_, POLLOUT, 0};
        ::poll(&room, 1, kLookMs);
      } else if (n < 0 && errno != EINTR) {
        return;
      }
    }
  }

  bool Ended() { return closed_ || Reaped(false); }

  // A command of the shell's holds the terminal: a process group other than
  // the shell's own is in its foreground.
  bool CommandRunning() const {
    const pid_t foreground = ::tcgetpgrp(master_);
    return foreground > 0 && foreground != pid_;
  }

 private:
  bool Reaped(bool wait) {
    if (reaped_) return true;
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    reaped_ = got == pid_ || (got < 0 && errno == ECHILD);
    return reaped_;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  bool reaped_ = false;
};

class ShellSession {
 public:
  ShellSession(Machine& machine, ShellProcess& shell, int columns)
      : machine_(machine), shell_(shell), terminal_(kTextRows, columns) {}

  void Run() {
    const bool scripted = machine_.host().KeysFromScript();
    if (scripted) Settle(kStartMs, kQuietMs);
    for (;;) {
      Show();
      if (shell_.Ended()) break;
      // In a person's run the window takes its frames here; in a scripted
      // one the next key is typed.
      if (const auto key = machine_.ReadKey(KeyRead::kPoll)) {
        terminal_.Key(*key);
        Answer();
        if (scripted) Settle(kAnswerMs, *key == "\r" ? kQuietAfterEnterMs : kQuietMs);
      } else {
        Take(shell_.Read(scripted ? 0 : kLookMs));
      }
    }
    // What the shell wrote last (a job it left behind may write on).
    for (int read = 0; read < kLastReads && Take(shell_.Read(0)); ++read) {
    }
    Show();
  }

 private:
  bool Take(const std::string& output) {
    if (output.empty()) return false;
    terminal_.Write(output);
    Answer();
    changed_ = true;
    return true;
  }

  // The keys typed and the terminal's answers go to the shell.
  void Answer() { shell_.Write(terminal_.TakeOutput()); }

  // Waits up to `ms` for the shell to answer, then until it has been quiet
  // for `quietMs` with no command running (or the longest answer is over, or
  // it has ended).
  void Settle(int ms, int quietMs) {
    const auto start = Clock::now();
    const auto elapsed = [&start] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    bool answered = false;
    while (!shell_.Ended() && elapsed() < kLongestAnswerMs) {
      const int wait =
          answered ? quietMs : static_cast<int>(std::max<long long>(0, ms - elapsed()));
      if (Take(shell_.Read(wait))) {
        answered = true;
      } else if (shell_.CommandRunning()) {
        answered = true;
      } else if (answered || elapsed() >= ms) {
        return;
      }
    }
  }

  void Show() {
    for (int bells = terminal_.TakeBells(); bells > 0; --bells) machine_.host().Bell();
    if (!changed_) return;
    terminal_.Draw(machine_.adapter());
    changed_ = false;
  }

  Machine& machine_;
  ShellProcess& shell_;
  Terminal terminal_;
  bool changed_ = true;
};

}  // namespace

std::string UserShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

void RunUserShell(Machine& machine) {
  Adapter& adapter = machine.adapter();
  const int columns = TextColumns(adapter);
  ShellProcess shell;
  const std::string trouble =
      shell.Start(UserShellPath(), machine.disk().DriveFolder().string(), kTextRows, columns);
  if (!trouble.empty()) {
    Console console(machine);
    console.StartLine();
    console.Line(trouble);
    return;
  }
  ShellSession(machine, shell, columns).Run();
}

}  // namespace zumbrix::platform
