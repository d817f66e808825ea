#include "platform/window/square_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zumbrix::platform::window {

namespace {

// Up to this many odd harmonics the wave is summed from them exactly; above
// (low tones) a PolyBLEP square, whose residual aliasing lies far below the
// harmonics at those pitches, costs far less.
constexpr int kSummedHarmonics = 16;

// The correction of a unit step at phase t, for a step of dt per sample.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SquareWave::SquareWave(double sampleRate, double amplitude)
    : rate_(sampleRate),
      amplitude_(amplitude),
      limitHz_(std::min(kHearingHz, 0.45 * sampleRate)),
      rampStep_(1000.0 / (kRampMs * sampleRate)) {}

double SquareWave::Sample() {
  // Odd harmonics 1, 3, 5, ... below the limit.
  const int harmonics = static_cast<int>((limitHz_ / frequency_ + 1.0) / 2.0);
  double value;
  if (harmonics <= kSummedHarmonics) {
    // 4/pi * sum of sin(k x) / k over odd k, by the recurrence
    // sin((k + 2) x) = 2 cos(2x) sin(k x) - sin((k - 2) x).
    const double x = 2.0 * std::numbers::pi * phase_;
    const double s1 = std::sin(x);
    const double twoCos2x = 2.0 * std::cos(2.0 * x);
    double previous = -s1;  // sin(-x)
    double current = s1;
    double sum = 0;
    for (int j = 0; j < harmonics; ++j) {
      sum += current / (2 * j + 1);
      const double next = twoCos2x * current - previous;
      previous = current;
      current = next;
    }
    value = sum * 4.0 / std::numbers::pi;
  } else {
    const double dt = frequency_ / rate_;
    value = phase_ < 0.5 ? 1.0 : -1.0;
    value += PolyBlep(phase_, dt);
    value -= PolyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
  }
  phase_ += frequency_ / rate_;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return value;
}

void SquareWave::Mix(double frequency, std::span<float> out) {
  const bool sounding = Audible(frequency);
  if (sounding) frequency_ = frequency;
  const double target = sounding ? 1.0 : 0.0;
  for (float& sample : out) {
    if (gain_ < target) {
      gain_ = std::min(target, gain_ + rampStep_);
    } else if (gain_ > target) {
      gain_ = std::max(target, gain_ - rampStep_);
    }
    if (gain_ == 0.0) {
      // Silent: the next tone starts from the top of a period.
      phase_ = 0;
      continue;
    }
    sample += static_cast<float>(amplitude_ * gain_ * Sample());
  }
}

}  // namespace zumbrix::platform::window
