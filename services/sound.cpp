// The speaker: a tone queue that plays while the program goes on.
#include <cmath>

#include "platform/files/portable.h"
#include "services/services_internal.h"

namespace zumbrix::services {

namespace {

// The duration as the program gave it, in its shortest decimal form.
std::string ShortestDecimal(double value) {
  return platform::ShortestDecimal(static_cast<float>(value));
}

}  // namespace

void Services::Sound(double frequency, double duration) {
  if (duration < 0 || !std::isfinite(duration) || std::nearbyint(duration) >= 65536.0)
    Fail(kIllegalFunctionCall);
  platform::Host& host = machine_.host();
  platform::Speaker& speaker = machine_.speaker();
  if (duration == 0) {
    // Silences at once; the frequency is not looked at.
    speaker.Silence();
    host.Trace("quiet");
    host.SpeakerChanged();
    return;
  }
  const int hz = Integer(frequency);
  if (hz < 37 || hz > 32767) Fail(kIllegalFunctionCall);
  // One tone at a time: wait for the one sounding, then start this one and go on.
  const double busyUntil = speaker.BusyUntilMs();
  if (busyUntil > host.NowMs()) host.WaitUntilMs(busyUntil);
  speaker.Start(hz, host.NowMs(), platform::TicksToMs(duration));
  host.Trace("tone " + std::to_string(hz) + " " + ShortestDecimal(duration));
  host.SpeakerChanged();
}

void Services::Beep() {
  platform::Host& host = machine_.host();
  const double busyUntil = machine_.speaker().BusyUntilMs();
  if (busyUntil > host.NowMs()) host.WaitUntilMs(busyUntil);
  host.Trace("beep");
  host.Bell();
}

}  // namespace zumbrix::services
