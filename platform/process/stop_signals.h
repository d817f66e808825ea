// The way out of a run by a signal. While a StopSignals lives, SIGINT,
// SIGTERM and SIGHUP ask the run to stop: the host sees the request at its
// next call (the program calls it every few milliseconds, whatever it is
// doing: waiting for a key, sounding a tone, waiting on a program outside)
// and ends the run as a person ends it, the picture kept when unsaved. A
// second signal only asks again, so it never ends the process before the
// picture is kept.
//
// The last resort: should the request not be seen within kUnseenStopMs (the
// program is held by something that does not give way), what runs outside
// and what is being written are given up at once, a line on standard error
// says so, and the process ends by the signal, as it would have without
// these handlers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zumbrix::platform {

inline constexpr double kUnseenStopMs = 1500;

class StopSignals {
 public:
  // Installs the handlers for the object's life and puts the old ones back
  // after, unless a signal stopped the run: the process is then on its way
  // out, and a later signal still only asks. `giveUp` is what the last
  // resort does before the process ends; `atSignal`, when given, is called
  // in the handler itself at each signal, and so must be safe there (it
  // tells a program outside that holds the run to let go).
  explicit StopSignals(std::function<void()> giveUp, void (*atSignal)() noexcept = nullptr);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked the run to stop, or 0.
  static int Asked();
  // The host has seen the request: the run is on its way out, and the last
  // resort stands down.
  static void Seen();
  // Ends the process by `signal`, as the signal itself would have.
  [[noreturn]] static void EndBy(int signal);

 private:
  void Watch();

  std::function<void()> giveUp_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace zumbrix::platform
