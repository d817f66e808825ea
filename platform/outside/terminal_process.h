// The terminal of the user's shell as the editor sees it: a process of its
// own (zumbrix-terminal, terminal_program.cpp), the only one that runs the
// terminal library, so that whatever a program writes can crash or hang
// nothing but that process. The editor sends it the program's output and the
// keys, and gets back what the program is to read, the bells and the screen.
//
// A reply that does not come within its time limit, or a process that ends,
// is the terminal's failure: the process is then ended, and the terminal
// takes no more requests. While a reply is awaited, `waiting` is called every
// few milliseconds: a host's keyboard may be looked at there (it may throw
// RunStopped), and a false answer gives up the wait, which fails too.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outside/terminal_screen.h"

namespace zumbrix::platform {

class TerminalProcess {
 public:
  // How long the first screen may take (the process starts), and each reply.
  static constexpr int kStartLimitMs = 5000;
  static constexpr int kReplyLimitMs = 2000;

  enum class Failure { kNone, kStartFailed, kEnded, kSilent, kGivenUp };

  using Waiting = std::function<bool()>;

  TerminalProcess() = default;
  ~TerminalProcess();
  TerminalProcess(const TerminalProcess&) = delete;
  TerminalProcess& operator=(const TerminalProcess&) = delete;

  // Starts the process and takes its first screen. Empty when that went
  // well, else what went wrong.
  std::string Start(int rows, int columns, const Waiting& waiting);
  // The reply to what the program wrote (at most kMostRequestBytes), or to a
  // key; nullopt when the terminal failed.
  std::optional<TerminalReply> Output(std::string_view bytes, const Waiting& waiting);
  std::optional<TerminalReply> Key(const std::string& key, const Waiting& waiting);
  // The first screen, from Start.
  const TerminalScreen& FirstScreen() const { return first_; }

  Failure failure() const { return failure_; }
  pid_t pid() const { return pid_; }
  // Ends the process (SIGKILL) and waits for it.
  void End();
  // Ends the one that runs at once, without waiting: for a program that
  // leaves without unwinding. Safe in a signal handler and on any thread.
  static void EndRunningNow() noexcept;

 private:
  std::optional<TerminalReply> Exchange(const std::string& request, const Waiting& waiting);
  std::optional<TerminalReply> Receive(int limitMs, const Waiting& waiting);
  void Fail(Failure failure);

  int socket_ = -1;
  pid_t pid_ = -1;
  Failure failure_ = Failure::kNone;
  TerminalScreen first_;
};

// The terminal's program: beside the running program (the build tree, or
// libexec/zumbrix/ for the window program), where it is installed beside it
// (bin/ -> libexec/zumbrix/), in this build's tree, or where it is installed.
std::string TerminalProgram();

}  // namespace zumbrix::platform
