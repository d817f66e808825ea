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
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos/command_interpreter.h"
#include "platform/files/portable.h"
#include "platform/outside/outside_programs.h"
#include "platform/outside/session_processes.h"
#include "platform/outside/terminal_process.h"
#include "platform/pc/host.h"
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
// at the keyboard, and the longest a wait for it goes without looking for a
// stop request.
constexpr int kLookMs = 5;
constexpr int kStopLookMs = 20;
// What the shell's session gets to end after the hang-up, before it is
// killed; how long the shell is then waited for.
constexpr int kHangUpMs = 500;
constexpr int kReapMs = 1000;
constexpr int kKillRounds = 20;
constexpr int kLastReads = 64;
// The most bytes waiting for the shell to read them (keys, the terminal's
// answers); what does not fit is dropped, an answer or a key whole.
constexpr std::size_t kMostPendingBytes = 4096;

constexpr const char* kTerminalFailed = "The terminal failed; the shell was ended.";
constexpr const char* kTerminalSilent = "The terminal stopped answering; the shell was ended.";

// The session of the shell that runs, for EndUserShellNow; and a stop asked
// for by a host.
std::atomic<pid_t> runningSession{0};
std::atomic<bool> stopAsked{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Every process of the session, the shell's own process group first.
void SignalSessionAndGroup(pid_t session, int signal) {
  ::kill(-session, signal);
  SignalSession(session, signal);
}

// The shell's process and the terminal's controlling side.
class ShellProcess {
 public:
  ShellProcess() = default;
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;
  ~ShellProcess() { EndSession(); }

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
    // Reads and writes never wait: a shell that does not read its input
    // cannot hold the editor up.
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
    const SpawnAttributes attributes(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    CloseFromInChild(actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A name without a folder is looked up on PATH.
    const int error = ::posix_spawnp(&pid_, program.c_str(), &actions, attributes.get(), arguments,
                                     environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      pid_ = -1;
      return "Cannot start the shell " + shell + ": " + std::strerror(error);
    }
    runningSession.store(pid_);
    return "";
  }

  // Waits up to `ms` for output (looking for a stop request meanwhile);
  // returns what came, at most kMostRequestBytes (empty when none).
  std::string Read(int ms) {
    if (master_ < 0) return {};
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    pollfd ready{master_, POLLIN, 0};
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (::poll(&ready, 1, static_cast<int>(std::clamp<long long>(left, 0, kStopLookMs))) > 0)
        break;
      if (left <= 0 || stopAsked.load()) return {};
    }
    char bytes[kMostRequestBytes];
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    // Every writer gone: the shell has ended.
    if (n < 0 && errno != EAGAIN && errno != EINTR) closed_ = true;
    if (n == 0) closed_ = true;
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
  }

  // Bytes for the shell to read: kept whole when they fit beside those still
  // waiting, else dropped.
  void Queue(std::string_view bytes) {
    if (pending_.size() + bytes.size() <= kMostPendingBytes) pending_ += bytes;
    Flush();
  }

  // Writes what the terminal takes now.
  void Flush() {
    while (!pending_.empty() && master_ >= 0) {
      const ssize_t n = ::write(master_, pending_.data(), pending_.size());
      if (n > 0) {
        pending_.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n < 0 && errno != EAGAIN) pending_.clear();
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

  // Ends the shell's whole session: hung up (SIGHUP, SIGTERM, SIGCONT, and the
  // terminal closed), then killed (SIGKILL) when anything of it is still
  // there after kHangUpMs. A program that started a session of its own is
  // not the shell's.
  void EndSession() {
    if (pid_ <= 0 || sessionEnded_) {
      CloseTerminal();
      return;
    }
    sessionEnded_ = true;
    const pid_t session = pid_;
    for (const int signal : {SIGHUP, SIGTERM, SIGCONT}) SignalSessionAndGroup(session, signal);
    CloseTerminal();
    const auto gone = [&] { return Reaped(false) && SignalSession(session, 0) == 0; };
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHangUpMs);
    while (!gone() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int round = 0; round < kKillRounds && !gone(); ++round) {
      SignalSessionAndGroup(session, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto reapBy = Clock::now() + std::chrono::milliseconds(kReapMs);
    while (!Reaped(false) && Clock::now() < reapBy)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runningSession.store(0);
  }

 private:
  void CloseTerminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  bool Reaped(bool wait) {
    if (reaped_ || pid_ <= 0) return true;
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    reaped_ = got == pid_ || (got < 0 && errno == ECHILD);
    return reaped_;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string pending_;
  bool closed_ = false;
  bool reaped_ = false;
  bool sessionEnded_ = false;
};

class ShellSession {
 public:
  ShellSession(Machine& machine, ShellProcess& shell, TerminalProcess& terminal)
      : machine_(machine),
        shell_(shell),
        terminal_(terminal),
        scripted_(machine.host().KeysFromScript()) {}

  // Empty when the terminal runs, else what went wrong.
  std::string StartTerminal(int rows, int columns) {
    std::string trouble = terminal_.Start(rows, columns, Waiting());
    screen_ = terminal_.FirstScreen();
    return trouble;
  }

  // False when the terminal failed.
  bool Run() {
    if (scripted_) Settle(kStartMs, kQuietMs);
    for (;;) {
      Show();
      if (failed_ || shell_.Ended()) break;
      // In a person's run the window takes its frames here; in a scripted
      // one the next key is typed.
      if (const auto key = NextKey()) {
        Apply(terminal_.Key(*key, Waiting()));
        if (scripted_) Settle(kAnswerMs, *key == "\r" ? kQuietAfterEnterMs : kQuietMs);
      } else {
        Take(shell_.Read(scripted_ || stopAsked.load() ? 0 : kLookMs));
      }
      shell_.Flush();
    }
    // What the shell wrote last (a job it left behind may write on).
    for (int read = 0; !failed_ && read < kLastReads && Take(shell_.Read(0)); ++read) {
    }
    Show();
    return !failed_;
  }

 private:
  // Keys that came while the terminal was awaited go first.
  std::optional<std::string> NextKey() {
    if (keys_.empty()) return machine_.ReadKey(KeyRead::kPoll);
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  // What the wait for the terminal does: in a person's run the window goes
  // on taking its events and keys (and a stop request) meanwhile.
  TerminalProcess::Waiting Waiting() {
    if (scripted_) return [] { return !stopAsked.load(); };
    return [this] {
      if (auto key = machine_.ReadKey(KeyRead::kPoll)) keys_.push_back(std::move(*key));
      return !stopAsked.load();
    };
  }

  bool Take(const std::string& output) {
    if (output.empty()) return false;
    Apply(terminal_.Output(output, Waiting()));
    return true;
  }

  // The keys typed and the terminal's answers go to the shell.
  void Apply(std::optional<TerminalReply> reply) {
    if (!reply) {
      failed_ = true;
      return;
    }
    shell_.Queue(reply->forProgram);
    bells_ += reply->bells;
    if (reply->screen) {
      screen_ = std::move(*reply->screen);
      changed_ = true;
    }
  }

  // Waits up to `ms` for the shell to answer, then until it has been quiet
  // for `quietMs` with no command running (or the longest answer is over, or
  // it has ended).
  void Settle(int ms, int quietMs) {
    const auto start = Clock::now();
    const auto elapsed = [&start] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    bool answered = false;
    while (!failed_ && !stopAsked.load() && !shell_.Ended() && elapsed() < kLongestAnswerMs) {
      const int wait =
          answered ? quietMs : static_cast<int>(std::max<long long>(0, ms - elapsed()));
      if (Take(shell_.Read(wait))) {
        answered = true;
      } else if (shell_.CommandRunning()) {
        answered = true;
      } else if (answered || elapsed() >= ms) {
        return;
      }
      shell_.Flush();
    }
  }

  void Show() {
    for (; bells_ > 0; --bells_) machine_.host().Bell();
    if (!changed_) return;
    DrawTerminalScreen(screen_, machine_.adapter());
    changed_ = false;
  }

  Machine& machine_;
  ShellProcess& shell_;
  TerminalProcess& terminal_;
  const bool scripted_;
  TerminalScreen screen_;
  std::deque<std::string> keys_;
  int bells_ = 0;
  bool changed_ = true;
  bool failed_ = false;
};

void Say(Machine& machine, const std::string& line) {
  Console console(machine);
  console.StartLine();
  console.Line(line);
}

}  // namespace

std::string UserShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

void RunUserShell(Machine& machine) {
  Adapter& adapter = machine.adapter();
  const int columns = TextColumns(adapter);
  try {
    TerminalProcess terminal;
    ShellProcess shell;
    ShellSession session(machine, shell, terminal);
    std::string trouble = session.StartTerminal(kTextRows, columns);
    if (trouble.empty())
      trouble =
          shell.Start(UserShellPath(), machine.disk().DriveFolder().string(), kTextRows, columns);
    if (!trouble.empty()) {
      Say(machine, trouble);
      return;
    }
    const bool ran = session.Run();
    // The shell has ended, or is ended now, with all it left in its session.
    shell.EndSession();
    if (!ran)
      Say(machine, terminal.failure() == TerminalProcess::Failure::kSilent ? kTerminalSilent
                                                                           : kTerminalFailed);
  } catch (const RunStopped&) {
    // The stop asked for has come: the next run's shell waits as usual.
    stopAsked.store(false);
    throw;
  }
}

void StopWaitingForUserShell() noexcept {
  stopAsked.store(true);
}

void EndUserShellNow() noexcept {
  TerminalProcess::EndRunningNow();
  const pid_t session = runningSession.exchange(0);
  if (session <= 0) return;
  for (int round = 0; round < kKillRounds; ++round) {
    ::kill(-session, SIGKILL);
    if (SignalSession(session, SIGKILL) == 0) return;
  }
}

}  // namespace zumbrix::platform
