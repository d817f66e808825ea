// Failures, number conversion, random numbers and the program-level controls.
#include <cmath>
#include <utility>

#include "platform/files/portable.h"
#include "services/services_internal.h"

namespace zumbrix::services {

Services::Services(platform::Machine& machine) : machine_(machine) {}

void Services::Fail(int number) {
  machine_.host().Trace("fail " + std::to_string(number));
  throw Failure{number};
}

int Services::Integer(double value) {
  // Most numbers are whole already (coordinates, colours, a cursor's many
  // puts a pass) and need no rounding call. One test takes the range: a NaN
  // fails it, and -32768 takes the long way.
  if (std::fabs(value) <= 32767.0) [[likely]] {
    const int whole = static_cast<int>(value);
    if (whole == value) [[likely]]
      return whole;
  }
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  const double rounded = std::nearbyint(value);
  if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0) Fail(kOverflow);
  return static_cast<int>(rounded);
}

void Services::SetErrorHandler(std::function<void()> handler) {
  handler_ = std::move(handler);
}

// A linear congruential generator over 24 bits, the resolution of a
// single-precision real in [0, 1).
double Services::Random() {
  randomState_ = (randomState_ * 214013u + 2531011u);
  return static_cast<double>((randomState_ >> 8) & 0xFFFFFFu) / 16777216.0;
}

void Services::SeedRandom(double seed) {
  const float s = static_cast<float>(seed);
  const std::uint32_t bits = platform::FloatBits(s);
  randomState_ = bits ^ (bits >> 16) ^ 0x50000u;
}

void Services::ResetProgram() {
  handler_ = nullptr;
  if (resetHook_) resetHook_();
}

void Services::RestartProgram() {
  handler_ = nullptr;
  throw ProgramRestart{};
}

void Services::EndProgram(int code) {
  throw ProgramEnd{code};
}

}  // namespace zumbrix::services
