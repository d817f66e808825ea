// The key script of a headless run: keys and directives, in script order.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zumbrix::platform::headless {

struct TypeKey {
  std::string key;  // a key string: one character, or character 0 and a scan code
};
struct TypeAhead {
  std::vector<std::string> keys;
};
struct WaitTicks {
  double ticks;
};
struct Shot {
  std::string file;
};
struct MemoryDump {
  std::string file;
};
struct TextDump {
  std::string file;
};

using Step = std::variant<TypeKey, TypeAhead, WaitTicks, Shot, MemoryDump, TextDump>;

class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::size_t position, const std::string& what);
  std::size_t position;  // 0-based offset into the script text
};

// Parses a whole script; {KEY*N} becomes N separate keys, comments vanish.
std::vector<Step> ParseScript(std::string_view text);

// "line L, column C" of a 0-based offset, for messages.
std::string DescribePosition(std::string_view text, std::size_t position);

}  // namespace zumbrix::platform::headless
