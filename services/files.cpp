// Files, the command interpreter and the printer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/dos/command_interpreter.h"
#include "platform/dos/memory_image.h"
#include "services/services_internal.h"

namespace zumbrix::services {

bool Services::FileExists(std::string_view name) {
  return machine_.disk().CanOpenForReading(name);
}

void Services::SaveScreenImage(std::string_view name, double offset, double length) {
  const int start = Integer(offset), count = Integer(length);
  if (start < 0 || count < 0 || start + count > platform::kDisplayBytes) Fail(kIllegalFunctionCall);
  const std::vector<std::uint8_t> bytes =
      platform::MemoryImage(machine_.adapter().memory, static_cast<std::uint16_t>(start),
                            static_cast<std::uint16_t>(count));
  if (const int failure = FailureOf(machine_.disk().WriteFile(name, bytes))) Fail(failure);
}

void Services::LoadScreenImage(std::string_view name) {
  // No more is read than the header can name, however large the file.
  std::vector<std::uint8_t> bytes;
  if (const int failure =
          FailureOf(machine_.disk().ReadFile(name, bytes, platform::kMostMemoryImageBytes)))
    Fail(failure);
  // The type mark is not looked at; the address must be display memory.
  const auto header = platform::ReadMemoryImageHeader(bytes);
  if (!header || !platform::NamesDisplayMemory(*header)) Fail(kBadFileMode);
  const std::size_t start = header->offset, count = header->length;
  const std::size_t present = std::min(count, bytes.size() - platform::kMemoryImageHeaderBytes);
  std::copy_n(bytes.begin() + platform::kMemoryImageHeaderBytes, present,
              machine_.adapter().memory.begin() + start);
  if (present < count) Fail(kBadFileMode);
}

void Services::RunCommand(std::string_view commandLine) {
  machine_.host().Trace("run \"" + std::string(commandLine) + "\"");
  try {
    platform::RunCommandLine(machine_, commandLine);
  } catch (const platform::DeviceFailure& failure) {
    // A print job of ours ended at the command's first keyboard read.
    Fail(FailureOf(failure.error));
  }
}

void Services::PrinterNewLine() {
  machine_.host().Trace("printer line");
  if (const int failure = FailureOf(machine_.printer().NewLine())) Fail(failure);
}

void Services::PrintScreen() {
  machine_.host().Trace("printer screen");
  machine_.printer().PrintScreen(machine_.adapter());
}

}  // namespace zumbrix::services
