// The time of day, read from the run's clock (Host::NowMs), taken as the time
// since midnight: the headless harness's simulated clock starts there, so a
// scripted run gets the same times, and the same random seeds, on every run.
#include <cmath>

#include "services/services_internal.h"

namespace zumbrix::services {

namespace {
constexpr double kSecondsPerDay = 24.0 * 60.0 * 60.0;
}

double Services::TimeOfDay() {
  return std::fmod(machine_.host().NowMs() / 1000.0, kSecondsPerDay);
}

bool Services::CursorBlinkShown() {
  return machine_.host().CursorBlinkShown();
}

}  // namespace zumbrix::services
