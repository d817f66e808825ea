// The speaker's tone queue played on the sound card. SDL's audio thread asks
// the queue which tone sounds at each moment, on a timeline that runs a few
// milliseconds behind the program's clock, so every tone the program has
// started is known before its first sample is due.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/pc/speaker.h"
#include "platform/window/square_wave.h"

namespace zumbrix::platform::window {

class SpeakerOutput {
  // Only Open makes one.
  struct Key {
    explicit Key() = default;
  };

 public:
  using Clock = std::chrono::steady_clock;

  // Opens the sound card for `speaker`, whose tones are timed in milliseconds
  // since `epoch`; nullptr, with the reason in `error`, when there is none.
  static std::unique_ptr<SpeakerOutput> Open(Speaker& speaker, Clock::time_point epoch,
                                             std::string& error);
  SpeakerOutput(Key, Speaker& speaker, Clock::time_point epoch);
  // Stops the audio thread: after this the speaker is no longer touched.
  ~SpeakerOutput();
  SpeakerOutput(const SpeakerOutput&) = delete;
  SpeakerOutput& operator=(const SpeakerOutput&) = delete;

  // The console bell, from `nowMs` on.
  void Bell(double nowMs) { bellStartMs_.store(nowMs); }

  // The pitch the PC's timer makes for a requested frequency (platform/speaker.h).
  static double TimerFrequency(int frequency);

 private:
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(float* samples, int count);

  Speaker& speaker_;
  Clock::time_point epoch_;
  SDL_AudioDeviceID device_ = 0;
  // Set from the device's format before it starts.
  double rate_ = 48000;
  double lagMs_ = 0;
  SquareWave tone_{48000, 0};
  SquareWave bell_{48000, 0};
  double audioMs_ = 0;  // where the timeline of the samples being made is
  bool started_ = false;
  std::atomic<double> bellStartMs_{-1e9};
};

}  // namespace zumbrix::platform::window
