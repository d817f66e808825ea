// The PC speaker's tone queue. Tones play one after the other while the
// program goes on; the clock that paces them is the host's.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

namespace zumbrix::platform {

inline constexpr double kTicksPerSecond = 18.2;
inline constexpr double TicksToMs(double ticks) {
  return ticks * 1000.0 / kTicksPerSecond;
}

// The pitch the PC's timer makes for a requested frequency: the timer counts
// its 1193180 Hz input down from a whole divisor.
double TimerFrequency(int frequency);

struct Tone {
  int frequency;
  double startMs;
  double endMs;
};

// Shared with the window's audio thread, hence the lock.
class Speaker {
 public:
  void Start(int frequency, double startMs, double lengthMs);
  void Silence();
  // When the last queued tone ends (the past when nothing is queued).
  double BusyUntilMs() const;
  // The tone sounding at `ms`, if any; drops tones that have ended.
  std::optional<Tone> ToneAt(double ms);

 private:
  mutable std::mutex lock_;
  std::vector<Tone> tones_;
};

}  // namespace zumbrix::platform
