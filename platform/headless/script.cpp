#include "platform/headless/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace zumbrix::platform::headless {

ScriptError::ScriptError(std::size_t pos, const std::string& what)
    : std::runtime_error(what), position(pos) {}

namespace {

struct NamedKey {
  std::string_view name;  // lower case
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

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool ParseWhole(std::string_view text, long& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
  return result.ec == std::errc() && result.ptr == t.data() + t.size();
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<Step> Parse() {
    std::vector<Step> steps;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n' || c == '\r') {
        ++pos_;
        continue;
      }
      if (c != '{') {
        steps.push_back(TypeKey{std::string(1, PlainCharacter())});
        continue;
      }
      ParseBraced(steps, /*keysOnly=*/false);
    }
    return steps;
  }

 private:
  char PlainCharacter() {
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c < 32 || c > 126)
      throw ScriptError(pos_, "character " + std::to_string(c) + " cannot be typed; use {chr N}");
    ++pos_;
    return static_cast<char>(c);
  }

  // At a "{": a literal "{{", a key in braces or a directive.
  void ParseBraced(std::vector<Step>& steps, bool keysOnly) {
    const std::size_t start = pos_;
    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '{') {
      pos_ += 2;
      steps.push_back(TypeKey{"{"});
      return;
    }
    ++pos_;
    const std::string lower = Lower(text_.substr(pos_, 6));
    if (lower.starts_with("ahead ") || lower == "ahead}") {
      if (keysOnly) throw ScriptError(start, "{ahead} inside {ahead}");
      pos_ += 5;
      TypeAhead ahead;
      std::vector<Step> keys;
      for (;;) {
        if (pos_ >= text_.size()) throw ScriptError(start, "{ahead} without its closing }");
        const char c = text_[pos_];
        if (c == '}') {
          ++pos_;
          break;
        }
        if (c == '\n' || c == '\r') {
          ++pos_;
        } else if (c == '{') {
          ParseBraced(keys, /*keysOnly=*/true);
        } else if (c == ' ' && keys.empty() && ahead.keys.empty() && pos_ == start + 6) {
          ++pos_;  // the blank after the word
        } else {
          keys.push_back(TypeKey{std::string(1, PlainCharacter())});
        }
      }
      for (auto& k : keys) ahead.keys.push_back(std::get<TypeKey>(k).key);
      steps.push_back(std::move(ahead));
      return;
    }
    const std::size_t close = text_.find('}', pos_);
    if (close == std::string_view::npos) throw ScriptError(start, "{ without its closing }");
    const std::string_view body = text_.substr(pos_, close - pos_);
    pos_ = close + 1;
    if (body.starts_with('#')) {
      if (keysOnly) throw ScriptError(start, "a comment inside {ahead}");
      return;
    }
    const std::string word = Lower(body.substr(0, body.find(' ')));
    const std::string argument =
        body.find(' ') == std::string_view::npos ? "" : Trim(body.substr(body.find(' ') + 1));
    if (word == "wait" || word == "shot" || word == "mem" || word == "text") {
      if (keysOnly) throw ScriptError(start, "{" + word + "} inside {ahead}");
      if (word == "wait") {
        double ticks = 0;
        const auto r = std::from_chars(argument.data(), argument.data() + argument.size(), ticks);
        if (argument.empty() || r.ec != std::errc() || r.ptr != argument.data() + argument.size() ||
            ticks < 0)
          throw ScriptError(start, "{wait N} needs a number of ticks");
        steps.push_back(WaitTicks{ticks});
      } else if (argument.empty()) {
        throw ScriptError(start, "{" + word + " FILE} needs a file");
      } else if (word == "shot") {
        steps.push_back(Shot{argument});
      } else if (word == "mem") {
        steps.push_back(MemoryDump{argument});
      } else {
        steps.push_back(TextDump{argument});
      }
      return;
    }
    ParseKey(body, start, steps);
  }

  // {NAME}, {chr N}, {ext N}, and each of these or one character with *N.
  void ParseKey(std::string_view body, std::size_t start, std::vector<Step>& steps) {
    long count = 1;
    std::string_view key = body;
    const std::size_t star = body.rfind('*');
    if (star != std::string_view::npos && star > 0) {
      if (!ParseWhole(body.substr(star + 1), count) || count < 0)
        throw ScriptError(start, "{KEY*N} needs a whole count");
      key = body.substr(0, star);
    }
    std::string typed;
    const std::string lower = Lower(key);
    long code = 0;
    if (lower.starts_with("chr ") || lower.starts_with("ext ")) {
      if (!ParseWhole(key.substr(4), code) || code < 0 || code > 255)
        throw ScriptError(start, "{" + lower.substr(0, 3) + " N} needs N from 0 to 255");
      typed = lower.starts_with("chr") ? std::string(1, static_cast<char>(code))
                                       : std::string{'\0', static_cast<char>(code)};
    } else if (lower.size() == 2 && lower[0] == '^' && lower[1] >= 'a' && lower[1] <= 'z') {
      typed = std::string(1, static_cast<char>(lower[1] - 'a' + 1));
    } else if (key.size() == 1 && star != std::string_view::npos) {
      const unsigned char c = static_cast<unsigned char>(key[0]);
      if (c < 32 || c > 126) throw ScriptError(start, "{KEY*N} with a key that cannot be typed");
      typed = std::string(1, key[0]);
    } else {
      for (const auto& named : kNamedKeys)
        if (named.name == lower) typed = std::string(named.key);
      if (typed.empty()) throw ScriptError(start, "unknown key {" + std::string(key) + "}");
    }
    for (long i = 0; i < count; ++i) steps.push_back(TypeKey{typed});
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<Step> ParseScript(std::string_view text) {
  return Parser(text).Parse();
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

}  // namespace zumbrix::platform::headless
