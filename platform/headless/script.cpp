/*
 * Turns script text into steps and spends them on the keyboard buffer as the program asks for
 * keys. A ScriptReader moves a single offset through the text: Next passes anything in braces to
 * Braced, which goes on to Ahead or Key where needed, and a fault leaves as a ScriptError carrying
 * its offset. ParseScript collects the steps, whereas ScriptTypist keeps just the current one in
 * head_ and uses it up in EmptyRead.
 */
#include "platform/headless/script.h"

#include <array>
#include <charconv>

#include "platform/files/portable.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/speaker.h"

namespace zumbrix::platform::headless {

ScriptError::ScriptError(std::size_t pos, const std::string& what)
    : std::runtime_error(what), position(pos) {}

namespace {

struct NamedKey {
  std::string_view name;  // lower case
  // Extended keys begin with a zero byte, so the table needs sv literals: a plain C string would
  // end there.
  std::string_view key;
};

using namespace std::string_view_literals;

// Named keys of the script notation and the key strings they type.
const std::array<NamedKey, 26> kNamedKeys{{
    {"enter", "\r"sv},    {"esc", "\x1b"sv},     {"tab", "\t"sv},       {"bs", "\b"sv},
    {"space", " "sv},     {"s-tab", "\0\x0f"sv}, {"home", "\0\x47"sv},  {"up", "\0\x48"sv},
    {"pgup", "\0\x49"sv}, {"left", "\0\x4b"sv},  {"right", "\0\x4d"sv}, {"end", "\0\x4f"sv},
    {"down", "\0\x50"sv}, {"pgdn", "\0\x51"sv},  {"ins", "\0\x52"sv},   {"del", "\0\x53"sv},
    {"f1", "\0\x3b"sv},   {"f2", "\0\x3c"sv},    {"f3", "\0\x3d"sv},    {"f4", "\0\x3e"sv},
    {"f5", "\0\x3f"sv},   {"f6", "\0\x40"sv},    {"f7", "\0\x41"sv},    {"f8", "\0\x42"sv},
    {"f9", "\0\x43"sv},   {"f10", "\0\x44"sv},
}};

// Names are ASCII: no locale is asked.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// A whole number, blanks around it allowed: std::errc{} when it is one,
// std::errc::result_out_of_range when it is too large for `value`.
template <typename Whole>
std::errc ParseWhole(std::string_view text, Whole& value) {
  const std::string t = Trim(text);
  if (t.empty()) return std::errc::invalid_argument;
  const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
  if (result.ec != std::errc()) return result.ec;
  // Text left over after the digits refuses the whole, so "12x" is not taken as 12.
  return result.ptr == t.data() + t.size() ? std::errc() : std::errc::invalid_argument;
}

// "ahead" is not among these: Braced takes it earlier, before it looks for a closing brace.
bool IsDirective(std::string_view word) {
  return word == "wait" || word == "shot" || word == "mem" || word == "text";
}

}  // namespace

std::optional<Step> ScriptReader::Next() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n' || c == '\r') {
      ++pos_;
      continue;
    }
    if (c != '{') return TypeKey{std::string(1, PlainCharacter())};
    std::optional<Step> step = Braced(/*keysOnly=*/false);
    if (!step) continue;  // a comment
    // {x*0} must not get through: EmptyRead decrements the count before testing it, and 0 would
    // wrap to 2^64 - 1.
    if (const auto* key = std::get_if<TypeKey>(&*step); key && key->count == 0) continue;
    return step;
  }
  return std::nullopt;
}

// Throws before moving pos_, so the error points at the character itself. A plain "}" outside
// braces is typed like any other.
char ScriptReader::PlainCharacter() {
  const unsigned char c = static_cast<unsigned char>(text_[pos_]);
  if (c < 32 || c > 126)
    throw ScriptError(pos_, "character " + std::to_string(c) + " cannot be typed; use {chr N}");
  ++pos_;
  return static_cast<char>(c);
}

// At a "{": a literal "{{", a key in braces or a directive; nothing for a
// comment.
std::optional<Step> ScriptReader::Braced(bool keysOnly) {
  const std::size_t start = pos_;
  if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '{') {
    pos_ += 2;
    return TypeKey{"{"};
  }
  ++pos_;
  // Six characters tell "{ahead a}" and "{ahead}" from a longer word such as "{aheads}", which
  // ends in Key as unknown. This comes before the search for "}", because an {ahead} may hold
  // braced keys with closings of their own.
  const std::string lower = Lower(text_.substr(pos_, 6));
  if (lower.starts_with("ahead ") || lower == "ahead}") {
    if (keysOnly) throw ScriptError(start, "{ahead} inside {ahead}");
    return Ahead(start);
  }
  const std::size_t close = text_.find('}', pos_);
  if (close == std::string_view::npos) throw ScriptError(start, "{ without its closing }");
  const std::string_view body = text_.substr(pos_, close - pos_);
  pos_ = close + 1;
  if (body.starts_with('#')) {
    if (keysOnly) throw ScriptError(start, "a comment inside {ahead}");
    return std::nullopt;
  }
  // Only the word is lowered; a file name keeps its case.
  const std::string word = Lower(body.substr(0, body.find(' ')));
  if (!IsDirective(word)) return Key(body, start);
  if (keysOnly) throw ScriptError(start, "{" + word + "} inside {ahead}");
  const std::string argument =
      body.find(' ') == std::string_view::npos ? "" : Trim(body.substr(body.find(' ') + 1));
  if (word == "wait") {
    // When no number can be read, -1 stands in and fails the range test below.
    const double ticks = ReadDecimal(argument).value_or(-1);
    // Finite and in range: "inf", "nan" and 1e300 are not a number of ticks.
    if (!(ticks >= 0 && ticks <= kLongestWaitTicks))
      throw ScriptError(start, "{wait N} needs a number of ticks from 0 to " +
                                   std::to_string(static_cast<int>(kLongestWaitTicks)));
    return WaitTicks{ticks};
  }
  if (argument.empty()) throw ScriptError(start, "{" + word + " FILE} needs a file");
  if (word == "shot") return Shot{argument};
  if (word == "mem") return MemoryDump{argument};
  return TextDump{argument};
}

// "{ahead" read: keys up to the closing "}", as many as the buffer can take.
TypeAhead ScriptReader::Ahead(std::size_t start) {
  pos_ += 5;
  TypeAhead ahead;
  const auto add = [&ahead](const TypeKey& key) {
    // The loop ends once the buffer's worth is stored, so a huge count costs nothing more; later
    // keys are still parsed and their faults still thrown.
    for (std::uint64_t i = 0; i < key.count && ahead.keys.size() < Keyboard::kCapacity; ++i)
      ahead.keys.push_back(key.key);
  };
  for (;;) {
    if (pos_ >= text_.size()) throw ScriptError(start, "{ahead} without its closing }");
    const char c = text_[pos_];
    if (c == '}') {
      ++pos_;
      return ahead;
    }
    if (c == '\n' || c == '\r') {
      ++pos_;
    } else if (c == '{') {
      // With keysOnly set, Braced either returns a TypeKey or throws, so neither the dereference
      // nor the get can fail.
      add(std::get<TypeKey>(*Braced(/*keysOnly=*/true)));
    } else if (c == ' ' && pos_ == start + 6) {
      // pos_ is start + 6 just past "{ahead", so only that one blank is dropped: "{ahead  a}" with
      // two blanks types a space, then "a".
      ++pos_;  // the blank after the word
    } else {
      add(TypeKey{std::string(1, PlainCharacter())});
    }
  }
}

// {NAME}, {chr N}, {ext N}, and each of these or one character with *N.
TypeKey ScriptReader::Key(std::string_view body, std::size_t start) {
  std::uint64_t count = 1;
  std::string_view key = body;
  // The last star splits off the count, and a star in first place is the key itself: "{**3}" is
  // three stars, "{*}" is one. Blanks may surround the count but not the name: "{up* 3}" works,
  // "{up *3}" is an unknown key.
  const std::size_t star = body.rfind('*');
  if (star != std::string_view::npos && star > 0) {
    const std::errc counted = ParseWhole(body.substr(star + 1), count);
    if (counted == std::errc::result_out_of_range)
      throw ScriptError(start, "the count of {KEY*N} does not fit in 64 bits");
    if (counted != std::errc()) throw ScriptError(start, "{KEY*N} needs a whole count");
    key = body.substr(0, star);
  }
  const std::string lower = Lower(key);
  unsigned code = 0;
  if (lower.starts_with("chr ") || lower.starts_with("ext ")) {
    if (ParseWhole(key.substr(4), code) != std::errc() || code > 255)
      throw ScriptError(start, "{" + lower.substr(0, 3) + " N} needs N from 0 to 255");
    return {lower.starts_with("chr") ? std::string(1, static_cast<char>(code))
                                     : std::string{'\0', static_cast<char>(code)},
            count};
  }
  // Letters count from 1: {^c} and {^C} both give character 3, {^z} gives 26.
  if (lower.size() == 2 && lower[0] == '^' && lower[1] >= 'a' && lower[1] <= 'z')
    return {std::string(1, static_cast<char>(lower[1] - 'a' + 1)), count};
  if (key.size() == 1 && star != std::string_view::npos) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (c < 32 || c > 126) throw ScriptError(start, "{KEY*N} with a key that cannot be typed");
    return {std::string(1, key[0]), count};
  }
  for (const auto& named : kNamedKeys)
    if (named.name == lower) return {std::string(named.key), count};
  throw ScriptError(start, "unknown key {" + std::string(key) + "}");
}

void CheckScript(std::string_view text) {
  ScriptReader reader(text);
  while (reader.Next()) {
  }
}

std::vector<Step> ParseScript(std::string_view text) {
  ScriptReader reader(text);
  std::vector<Step> steps;
  while (auto step = reader.Next()) steps.push_back(std::move(*step));
  return steps;
}

std::string DescribePosition(std::string_view text, std::size_t position) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "position " + std::to_string(position + 1) + " (line " + std::to_string(line) +
         ", column " + std::to_string(column) + ")";
}

namespace {

// Stops at the first key the keyboard refuses, so no later key is typed past a gap.
void TypeAll(const TypeAhead& ahead, Keyboard& keyboard) {
  for (const auto& key : ahead.keys)
    if (!keyboard.Type(key)) return;
}

}  // namespace

// Reads ahead by one step and returns that same step until head_ is reset, which also ends the
// pointer's life. Null means the script is used up. A script not checked beforehand can throw
// ScriptError here, in the middle of a run.
Step* ScriptTypist::Head() {
  if (!head_) head_ = reader_.Next();
  return head_ ? &*head_ : nullptr;
}

// The first step that is not an {ahead} stays in head_ for EmptyRead.
void ScriptTypist::TypeLeadingAhead(Keyboard& keyboard) {
  while (const Step* step = Head()) {
    const auto* ahead = std::get_if<TypeAhead>(step);
    if (!ahead) return;
    TypeAll(*ahead, keyboard);
    head_.reset();
  }
}

bool ScriptTypist::EmptyRead(KeyRead kind, double nowMs, Keyboard& keyboard,
                             const std::function<void(const Step&)>& dump) {
  // While a {wait} lasts the program runs on; its reads are not idleness.
  if (waitingUntilMs_) {
    // The read that ends the wait goes straight on to the next step, without being counted as an
    // empty poll.
    if (nowMs < *waitingUntilMs_) return false;
    waitingUntilMs_.reset();
  } else if (kind == KeyRead::kPoll) {
    ++emptyPolls_;
  }
  // Directives run now, in order, then the next key is typed.
  while (Step* step = Head()) {
    if (auto* key = std::get_if<TypeKey>(step)) {
      keyboard.Type(key->key);
      // One press per empty read: {a*3} stays at the head for three of them, its count going 3, 2,
      // 1.
      if (--key->count == 0) head_.reset();
      emptyPolls_ = 0;
      return false;
    }
    // Moved out before the reset, which destroys the step that the branches below still use.
    const Step directive = std::move(*step);
    head_.reset();
    if (const auto* ahead = std::get_if<TypeAhead>(&directive)) {
      TypeAll(*ahead, keyboard);
    } else if (const auto* wait = std::get_if<WaitTicks>(&directive)) {
      // {wait 0} sets no deadline, and the next step runs within this same read.
      if (wait->ticks > 0) {
        waitingUntilMs_ = nowMs + TicksToMs(wait->ticks);
        return false;
      }
    } else {
      dump(directive);
    }
  }
  // Reached only with no step left: a waiting read reports the end at once, a poll from the 2000th
  // counted one on.
  return kind == KeyRead::kWait || emptyPolls_ >= kIdlePolls;
}

}  // namespace zumbrix::platform::headless
