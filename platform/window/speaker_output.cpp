#include "platform/window/speaker_output.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zumbrix::platform::window {

namespace {

constexpr double kAmplitude = 0.2;
// The console bell: a short beep near the pitch the PC's bell has.
constexpr double kBellHz = 880.0;
constexpr double kBellMs = 150.0;
// The queue is looked at once a millisecond of the timeline: tone edges are
// placed to the millisecond, well inside their ramps.
constexpr double kStepMs = 1.0;
constexpr double kBridgeMs = 2.0;

}  // namespace

double SpeakerOutput::TimerFrequency(int frequency) {
  return platform::TimerFrequency(frequency);
}

std::unique_ptr<SpeakerOutput> SpeakerOutput::Open(Speaker& speaker, Clock::time_point epoch,
                                                   std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto output = std::make_unique<SpeakerOutput>(Key{}, speaker, epoch);
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SpeakerOutput::Callback;
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // The device opens paused: the rest of the set-up happens before it runs.
  output->device_ = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (output->device_ == 0) {
    error = SDL_GetError();
    return nullptr;  // the destructor leaves the audio subsystem again
  }
  output->rate_ = have.freq;
  // Two buffers behind the clock: a tone started while one buffer is being
  // made is on the timeline before the next one is made.
  output->lagMs_ = 2.0 * have.samples * 1000.0 / have.freq + kStepMs;
  output->tone_ = SquareWave(have.freq, kAmplitude);
  output->bell_ = SquareWave(have.freq, kAmplitude);
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

SpeakerOutput::SpeakerOutput(Key, Speaker& speaker, Clock::time_point epoch)
    : speaker_(speaker), epoch_(epoch) {}

SpeakerOutput::~SpeakerOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerOutput::Callback(void* self, Uint8* stream, int length) {
  static_cast<SpeakerOutput*>(self)->Fill(reinterpret_cast<float*>(stream),
                                          length / static_cast<int>(sizeof(float)));
}

void SpeakerOutput::Fill(float* samples, int count) {
  std::fill(samples, samples + count, 0.0f);
  const double nowMs = std::chrono::duration<double, std::milli>(Clock::now() - epoch_).count();
  const double target = nowMs - lagMs_;
  // The sound card's clock and the program's drift apart slowly; the timeline
  // follows the program's gently, and jumps after a stall.
  if (!started_ || std::abs(audioMs_ - target) > 100.0) {
    audioMs_ = target;
    started_ = true;
  } else {
    audioMs_ += (target - audioMs_) * 0.05;
  }
  const int step = std::max(1, static_cast<int>(rate_ * kStepMs / 1000.0));
  const double bellStart = bellStartMs_.load();
  for (int at = 0; at < count; at += step) {
    const int n = std::min(step, count - at);
    const double ms = audioMs_ + at * 1000.0 / rate_;
    auto tone = speaker_.ToneAt(ms);
    // A tone that follows another starts when the program's wait for the
    // first has returned, a moment after its end: the speaker goes straight
    // on from one to the next, and so does the wave.
    if (!tone) tone = speaker_.ToneAt(ms + kBridgeMs);
    const std::span<float> chunk(samples + at, static_cast<std::size_t>(n));
    tone_.Mix(tone ? TimerFrequency(tone->frequency) : 0.0, chunk);
    bell_.Mix(ms >= bellStart && ms < bellStart + kBellMs ? kBellHz : 0.0, chunk);
  }
  audioMs_ += count * 1000.0 / rate_;
}

}  // namespace zumbrix::platform::window
