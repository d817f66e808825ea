/*
 * Runs the terminal's process and talks to it over a socket pair, one request and one reply at a
 * time. Start spawns it and takes its first message as the screen; Output and Key encode a request
 * for Exchange, which sends it and leaves the wait to Receive. Failures met on the way go through
 * Fail, which notes the cause and calls End, after which Exchange refuses further requests. The
 * pid is also kept in a global atomic, so that a signal handler can kill the process without
 * reaching the object; it holds one pid, that of the latest start.
 */
#include "platform/outside/terminal_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/files/portable.h"
#include "platform/outside/outside_programs.h"

extern char** environ;

namespace zumbrix::platform {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often a wait for a reply looks at `waiting`.
constexpr int kWaitSliceMs = 10;
// How long an ended process is waited for before it is left to the system.
constexpr int kReapMs = 1000;

// The process that runs, for EndRunningNow.
std::atomic<pid_t> running{0};
// An atomic that took a lock could deadlock in a signal handler.
static_assert(std::atomic<pid_t>::is_always_lock_free);

}  // namespace

// The first place that holds an executable regular file wins. If the link to the running program
// cannot be read, the places beside it are left out.
std::string TerminalProgram() {
  constexpr const char* kName = "zumbrix-terminal";
  std::error_code error;
  std::vector<fs::path> places;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(exe.parent_path() / kName);
    places.push_back(exe.parent_path() / ZUMBRIX_TERMINAL_PROGRAM_FROM_PROGRAM);
  }
  places.emplace_back(ZUMBRIX_BUILD_TERMINAL_PROGRAM);
  for (const fs::path& place : places)
    if (fs::is_regular_file(place, error) && ::access(place.c_str(), X_OK) == 0)
      return place.lexically_normal().string();
  // Returned unchecked: if nothing is there either, Start fails and names this path in its
  // message.
  return ZUMBRIX_INSTALLED_TERMINAL_PROGRAM;
}

TerminalProcess::~TerminalProcess() {
  End();
}

std::string TerminalProcess::Start(int rows, int columns, const Waiting& waiting) {
  int ends[2];
  // Sequenced packets keep message boundaries, so one recv yields one whole message and no length
  // prefix is needed.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    Fail(Failure::kStartFailed);
    return std::string("Cannot start the terminal: ") + std::strerror(errno);
  }
  socket_ = ends[0];
  ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);

  std::string program = TerminalProgram();
  std::string rowsText = std::to_string(rows), columnsText = std::to_string(columns);
  char* arguments[] = {program.data(), rowsText.data(), columnsText.data(), nullptr};
  // A process group of its own, so that a terminal's Ctrl-C meant for the
  // editor's own terminal does not reach it; the socket as its standard input;
  // nothing it says reaches the editor's output.
  const SpawnAttributes attributes(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 does not inherit close-on-exec, so it survives into the new program
  // while the original end does not.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Comes last, once the socket and the null device are in their places at 0 to 2.
  CloseFromInChild(actions, STDERR_FILENO + 1);
  const int error =
      ::posix_spawn(&pid_, program.c_str(), &actions, attributes.get(), arguments, environ);
  // The child's end is closed here as well, whether or not the spawn worked: while this process
  // held it open, the child's death would not show as an end of file on socket_.
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  // posix_spawn returns its error instead of setting errno, and may leave anything in pid_, so
  // pid_ is reset before Fail reaches the kill in End.
  if (error != 0) {
    pid_ = -1;
    Fail(Failure::kStartFailed);
    return "Cannot start the terminal " + program + ": " + std::strerror(error);
  }
  // Published before the wait for the first screen, so that EndRunningNow also reaches a process
  // that is still starting.
  running.store(pid_);
  const auto hello = Receive(kStartLimitMs, waiting);
  if (!hello || !hello->screen) {
    // Receive has already noted its own failures; kNone here means a valid reply that carried no
    // screen.
    if (failure_ == Failure::kNone) Fail(Failure::kEnded);
    return "Cannot start the terminal " + program +
           (failure_ == Failure::kSilent ? ": it does not answer" : ": it ended");
  }
  first_ = *hello->screen;
  return "";
}

std::optional<TerminalReply> TerminalProcess::Output(std::string_view bytes,
                                                     const Waiting& waiting) {
  return Exchange(EncodeRequest(TerminalRequest::kOutput, bytes), waiting);
}

std::optional<TerminalReply> TerminalProcess::Key(const std::string& key, const Waiting& waiting) {
  return Exchange(EncodeRequest(TerminalRequest::kKey, key), waiting);
}

std::optional<TerminalReply> TerminalProcess::Exchange(const std::string& request,
                                                       const Waiting& waiting) {
  if (failure_ != Failure::kNone || socket_ < 0) return std::nullopt;
  for (;;) {
    // MSG_NOSIGNAL turns a vanished process into an error instead of a SIGPIPE that would end the
    // editor.
    if (::send(socket_, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) break;
    if (errno == EINTR) continue;
    // Each request waits for its reply, so there is always room for the
    // next: a full socket is a process that no longer reads.
    Fail(errno == EAGAIN ? Failure::kSilent : Failure::kEnded);
    return std::nullopt;
  }
  return Receive(kReplyLimitMs, waiting);
}

std::optional<TerminalReply> TerminalProcess::Receive(int limitMs, const Waiting& waiting) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  // The longest valid reply is 6 + 4096 + 5 + 4000 = 8107 bytes and the buffer holds 8113, so a
  // message cut to fit is already too long for DecodeReply to accept.
  std::string message(kMostMessageBytes + 1, '\0');
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{socket_, POLLIN, 0};
    // Waits in slices of at most 10 ms so that `waiting` gets its turn; a time already past
    // becomes 0, which still polls once. An interrupted poll just falls through to the checks
    // below.
    if (::poll(&ready, 1, static_cast<int>(std::clamp<long long>(left, 0, kWaitSliceMs))) > 0) {
      const ssize_t got = ::recv(socket_, message.data(), message.size(), MSG_DONTWAIT);
      if (got > 0) {
        auto reply = DecodeReply(std::string_view(message.data(), static_cast<std::size_t>(got)));
        // A message that is no reply comes from a process gone wrong.
        if (!reply) Fail(Failure::kEnded);
        return reply;
      }
      // Zero means the other end is closed. EAGAIN and EINTR only mean nothing was read this time.
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        Fail(Failure::kEnded);
        return std::nullopt;
      }
    }
    // Checked after the read, so a reply that is already there counts even when the limit has just
    // passed.
    if (Clock::now() >= deadline) {
      Fail(Failure::kSilent);
      return std::nullopt;
    }
    if (waiting && !waiting()) {
      Fail(Failure::kGivenUp);
      return std::nullopt;
    }
  }
}

void TerminalProcess::Fail(Failure failure) {
  failure_ = failure;
  End();
}

// May be called repeatedly: what is already closed or ended is skipped. failure_ is left alone, so
// the cause stays readable.
void TerminalProcess::End() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  // Also guards the kill below: a pid of -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  // Cleared before the process is reaped, because the system may then give its pid to another,
  // which EndRunningNow must not hit.
  running.store(0);
  ::kill(pid_, SIGKILL);
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReapMs);
  while (::waitpid(pid_, nullptr, WNOHANG) == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pid_ = -1;
}

// The exchange hands the pid to one caller only, so two calls at once do not both signal it.
void TerminalProcess::EndRunningNow() noexcept {
  if (const pid_t pid = running.exchange(0); pid > 0) ::kill(pid, SIGKILL);
}

}  // namespace zumbrix::platform
