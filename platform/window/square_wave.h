// The PC speaker's square wave for a sound card. The speaker's edges are
// instantaneous; sampled as they are, every harmonic above half the sample
// rate folds back as an audible whistle, and a tone of 30000 Hz (which the
// speaker makes and nobody hears) would come out as a tone everyone hears. So
// the wave is band-limited: only its harmonics below the limit of hearing are
// made, and a tone with none there is silent. Sound and silence meet through
// short ramps, so tones start and stop without clicks.
#pragma once

#include <span>

namespace zumbrix::platform::window {

class SquareWave {
 public:
  static constexpr double kRampMs = 3.0;
  static constexpr double kHearingHz = 18000.0;

  SquareWave(double sampleRate, double amplitude);

  // Adds `out.size()` samples of the wave at `frequency` Hz to `out`; 0 (or a
  // frequency with no harmonic below the limit) fades to silence. A change of
  // frequency while sounding keeps the phase, as the speaker does.
  void Mix(double frequency, std::span<float> out);

  // The highest frequency made: the limit of hearing or, lower, just below
  // half the sample rate.
  double LimitHz() const { return limitHz_; }
  bool Audible(double frequency) const { return frequency > 0 && frequency < limitHz_; }

 private:
  double Sample();

  double rate_;
  double amplitude_;
  double limitHz_;
  double rampStep_;
  double frequency_ = 0;  // the frequency sounding (kept while fading out)
  double phase_ = 0;      // 0-1 over a period; the wave is high in the first half
  double gain_ = 0;
};

}  // namespace zumbrix::platform::window
