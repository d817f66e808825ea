// Files, the command interpreter and the printer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/command_interpreter.h"
#include "services/services.h"

namespace zumbrix::services {

namespace {

constexpr std::uint8_t kImageMark = 0xFD;
constexpr std::uint16_t kDisplaySegment = 0xB800;
constexpr std::size_t kHeaderBytes = 7;

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

void Services::FileExists(std::string_view nameWithNul, int& result) {
  // The name ends at the NUL the caller appends; a name without one has no
  // known end and is not looked up.
  const std::size_t nul = nameWithNul.find('\0');
  result = (nul != std::string_view::npos &&
            machine_.disk().CanOpenForReading(nameWithNul.substr(0, nul)))
               ? -1
               : 0;
}

void Services::SaveScreenImage(std::string_view name, double offset, double length) {
  const int start = Integer(offset), count = Integer(length);
  if (start < 0 || count < 0 || start + count > platform::kDisplayBytes) Fail(kIllegalFunctionCall);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kHeaderBytes + static_cast<std::size_t>(count));
  bytes.push_back(kImageMark);
  PutWord(bytes, kDisplaySegment);
  PutWord(bytes, static_cast<std::uint16_t>(start));
  PutWord(bytes, static_cast<std::uint16_t>(count));
  const auto& memory = adapter().memory;
  bytes.insert(bytes.end(), memory.begin() + start, memory.begin() + start + count);
  if (const int failure = machine_.disk().WriteFile(name, bytes)) Fail(failure);
}

void Services::LoadScreenImage(std::string_view name) {
  std::vector<std::uint8_t> bytes;
  if (const int failure = machine_.disk().ReadFile(name, bytes)) Fail(failure);
  if (bytes.size() < kHeaderBytes) Fail(kBadFileMode);
  // The type mark is not looked at; the address must be display memory.
  const std::size_t segment = Word(bytes, 1), start = Word(bytes, 3), count = Word(bytes, 5);
  if (segment != kDisplaySegment || start + count > platform::kDisplayBytes) Fail(kBadFileMode);
  const std::size_t present = std::min(count, bytes.size() - kHeaderBytes);
  std::copy_n(bytes.begin() + kHeaderBytes, present, adapter().memory.begin() + start);
  if (present < count) Fail(kBadFileMode);
}

void Services::RunCommand(std::string_view commandLine) {
  machine_.host().Trace("run \"" + std::string(commandLine) + "\"");
  try {
    platform::RunCommandLine(machine_, commandLine);
  } catch (const platform::DeviceFailure& failure) {
    // A print job of ours ended at the command's first keyboard read.
    Fail(failure.number);
  }
}

void Services::PrinterNewLine() {
  machine_.host().Trace("printer line");
  if (const int failure = machine_.printer().NewLine()) Fail(failure);
}

void Services::PrintScreen() {
  machine_.host().Trace("printer screen");
  machine_.printer().PrintScreen(adapter());
}

}  // namespace zumbrix::services
