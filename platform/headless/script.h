// The key script of a headless run: keys and directives, in script order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"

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

// A read that finds the buffer empty lasts this long on a script's clock;
// this many such polls in a row, with the script used up, make the run idle.
inline constexpr double kEmptyReadMs = 1.0;
inline constexpr int kIdlePolls = 2000;

// A script typed as a person types when the program shows it is ready: at
// each read that finds the buffer empty, the directives that come next run,
// in order, and the next key is typed, so the following read takes it; a
// {wait} lets the program run on, its reads not counted as idleness, until
// its time has passed. The headless harness and the web page both type
// scripts through this one. The text must outlive the typist.
class ScriptTypist {
 public:
  explicit ScriptTypist(std::string_view script) : reader_(script) {}

  // The keys of a leading {ahead}, in the buffer before the program starts.
  void TypeLeadingAhead(Keyboard& keyboard);
  // The program found a key in the buffer: it is not idle.
  void KeyFound() { emptyPolls_ = 0; }
  // One read that found the buffer empty, the clock then at `nowMs`: runs
  // what comes next of the script, `dump` for each {shot}, {mem} and {text}.
  // True when the script is used up and the program waits for a key: in
  // WaitKey, or after kIdlePolls empty polls in a row.
  bool EmptyRead(KeyRead kind, double nowMs, Keyboard& keyboard,
                 const std::function<void(const Step&)>& dump);

 private:
  Step* Head();

  ScriptReader reader_;
  std::optional<Step> head_;  // read when first needed
  std::optional<double> waitingUntilMs_;
  int emptyPolls_ = 0;
};

// "line L, column C" of a 0-based offset, for messages.
std::string DescribePosition(std::string_view text, std::size_t position);

}  // namespace zumbrix::platform::headless
