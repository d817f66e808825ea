#include "platform/pc/speaker.h"

#include <algorithm>
#include <cmath>

namespace zumbrix::platform {

namespace {

// Tones that ended this long before a new one starts are forgotten, so the
// queue stays short however long the run (headless, or muted, nothing else
// takes them off). The window's sound follows the clock far closer than this.
constexpr double kForgetAfterMs = 1000.0;

constexpr double kTimerHz = 1193180.0;

}  // namespace

double TimerFrequency(int frequency) {
  const double divisor = std::max(1.0, std::round(kTimerHz / frequency));
  return kTimerHz / divisor;
}

void Speaker::Start(int frequency, double startMs, double lengthMs) {
  std::lock_guard guard(lock_);
  std::erase_if(tones_, [startMs](const Tone& t) { return t.endMs + kForgetAfterMs <= startMs; });
  tones_.push_back({frequency, startMs, startMs + lengthMs});
}

void Speaker::Silence() {
  std::lock_guard guard(lock_);
  tones_.clear();
}

double Speaker::BusyUntilMs() const {
  std::lock_guard guard(lock_);
  return tones_.empty() ? 0.0 : tones_.back().endMs;
}

std::optional<Tone> Speaker::ToneAt(double ms) {
  std::lock_guard guard(lock_);
  std::erase_if(tones_, [ms](const Tone& t) { return t.endMs <= ms; });
  for (const Tone& t : tones_)
    if (t.startMs <= ms) return t;
  return std::nullopt;
}

}  // namespace zumbrix::platform
