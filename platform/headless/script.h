// The key script of a headless run: keys and directives, in script order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zumbrix::platform::headless {

// The longest script a run takes (a key file or standard input past it is
// refused): room for two million keys even in braces, and {KEY*N} makes
// long runs short.
inline constexpr std::size_t kLongestScriptBytes = 16 * 1024 * 1024;
// The longest {wait N}, in clock ticks: as long as the longest tone, just
// over an hour.
inline constexpr double kLongestWaitTicks = 65535;

struct TypeKey {
  std::string key;          // a key string: one character, or character 0 and a scan code
  std::uint64_t count = 1;  // typed this many times, one at a time
};
struct TypeAhead {
  // At most as many keys as the keyboard buffer holds: the rest would be
  // dropped whatever the program had taken.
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

// Reads a script one step at a time, so that a run holds no more of it than
// its text: {KEY*N} is one step of N keys, comments vanish, keys typed no
// times too. The text must outlive the reader.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view text) : text_(text) {}

  // The next step, or nothing at the end of the text; throws ScriptError.
  std::optional<Step> Next();

 private:
  std::optional<Step> Braced(bool keysOnly);
  TypeAhead Ahead(std::size_t start);
  TypeKey Key(std::string_view body, std::size_t start);
  char PlainCharacter();

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads a whole script, keeping nothing: throws ScriptError at its first fault.
void CheckScript(std::string_view text);

// The steps of a whole (short) script.
std::vector<Step> ParseScript(std::string_view text);

// "line L, column C" of a 0-based offset, for messages.
std::string DescribePosition(std::string_view text, std::size_t position);

}  // namespace zumbrix::platform::headless
