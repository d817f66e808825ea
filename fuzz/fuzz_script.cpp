// Fuzzes the key-script reader: whatever the text, reading it step by step
// either ends or stops with an error naming a position inside it, and every
// step it gives is within its limits.
#include <cstdint>
#include <string_view>

#include "platform/headless/script.h"
#include "platform/pc/keyboard.h"

namespace headless = zumbrix::platform::headless;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    headless::ScriptReader reader(text);
    while (const auto step = reader.Next()) {
      if (const auto* ahead = std::get_if<headless::TypeAhead>(&*step);
          ahead && ahead->keys.size() > zumbrix::platform::Keyboard::kCapacity)
        __builtin_trap();
      if (const auto* wait = std::get_if<headless::WaitTicks>(&*step);
          wait && !(wait->ticks >= 0 && wait->ticks <= headless::kLongestWaitTicks))
        __builtin_trap();
      if (const auto* key = std::get_if<headless::TypeKey>(&*step);
          key && (key->key.empty() || key->key.size() > 2 || key->count == 0))
        __builtin_trap();
    }
  } catch (const headless::ScriptError& error) {
    if (error.position > text.size()) __builtin_trap();
  }
  return 0;
}
