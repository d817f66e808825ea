/*
 * Turns the first stop signal into a process-wide flag that the run polls, with a watcher thread
 * as the fallback. The handler stores the signal number; the watcher looks every 20 ms and, once
 * the request has stood unseen for kUnseenStopMs, gives up the work and ends the process. The
 * flags are shared by the whole process, so two StopSignals must not live at the same time.
 */
#include "platform/process/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zumbrix::platform {

namespace {

// A signal handler reaches nothing but process-wide state.
std::atomic<int> asked{0};
std::atomic<bool> seen{false};
std::atomic<void (*)() noexcept> atSignal{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  // Stores the number only while none is held: after SIGINT, a SIGTERM leaves SIGINT as the answer
  // of Asked().
  asked.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  if (const auto told = atSignal.load(std::memory_order_relaxed)) told();
}

std::array<struct sigaction, kStopSignals.size()> oldActions;

}  // namespace

StopSignals::StopSignals(std::function<void()> giveUp, void (*told)() noexcept)
    : giveUp_(std::move(giveUp)) {
  // Cleared before the handlers go in; clearing afterwards could wipe out a signal that had just
  // arrived.
  asked.store(0);
  seen.store(false);
  atSignal.store(told);
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &action, &oldActions[i]);
  watcher_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
  {
    // done_ is a plain bool read by the watcher, so it changes under the lock.
    std::lock_guard guard(lock_);
    done_ = true;
  }
  wake_.notify_all();
  watcher_.join();
  // A run stopped by a signal is on the way out of the process: a later
  // signal still only asks, and the way out ends as it began.
  if (Asked() != 0) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &oldActions[i], nullptr);
}

int StopSignals::Asked() {
  return asked.load(std::memory_order_relaxed);
}

void StopSignals::Seen() {
  seen.store(true);
}

void StopSignals::EndBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // A blocked signal would stay pending and kill would return. Should the process survive even so,
  // it exits with 128 + signal, 143 for SIGTERM.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::kill(::getpid(), signal);
  std::_Exit(128 + signal);
}

void StopSignals::Watch() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock guard(lock_);
  std::optional<Clock::time_point> askedAt;
  while (!wake_.wait_for(guard, std::chrono::milliseconds(20), [this] { return done_; })) {
    const int signal = Asked();
    if (signal == 0 || seen.load()) continue;
    // The allowance runs from the watcher's first look after the signal, not from the signal
    // itself.
    if (!askedAt) askedAt = Clock::now();
    if (Clock::now() - *askedAt < std::chrono::duration<double, std::milli>(kUnseenStopMs))
      continue;
    if (giveUp_) giveUp_();
    constexpr char kSaid[] =
        "zumbrix: the editor did not come to a stop in time; it ends now, keeping nothing\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kSaid, std::strlen(kSaid));
    EndBy(signal);
  }
}

}  // namespace zumbrix::platform
