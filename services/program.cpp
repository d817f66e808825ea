// Failures, number conversion, random numbers and the program-level controls.
#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "services/services.h"

namespace zumbrix::services {

namespace {

struct FailureText {
  int number;
  std::string_view message;
};

constexpr std::array<FailureText, 21> kFailures{{
    {5, "Illegal function call"},   {6, "Overflow"},
    {7, "Out of memory"},           {9, "Subscript out of range"},
    {24, "Device timeout"},         {25, "Device fault"},
    {27, "Out of paper"},           {52, "Bad file name or number"},
    {53, "File not found"},         {54, "Bad file mode"},
    {57, "Device I/O error"},       {61, "Disk full"},
    {62, "Input past end of file"}, {64, "Bad file name"},
    {67, "Too many files"},         {68, "Device unavailable"},
    {70, "Permission denied"},      {71, "Disk not ready"},
    {72, "Disk-media error"},       {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

std::string_view FailureMessage(int number) {
  for (const auto& f : kFailures)
    if (f.number == number) return f.message;
  return {};
}

Services::Services(platform::Machine& machine) : machine_(machine) {}

void Services::Fail(int number) {
  machine_.host().Trace("fail " + std::to_string(number));
  throw Failure{number};
}

int Services::Integer(double value) {
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  const double rounded = std::nearbyint(value);
  if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0) Fail(6);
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
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(s);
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

void Services::EndProgram() {
  throw ProgramEnd{0};
}

}  // namespace zumbrix::services
