/*
 * Holds waiting keys in arrival order and, quite apart from that, spells a key string in readable
 * notation. Keys join at the back through Type and leave at the front through Take, so the oldest
 * is read first. KeyName uses no buffer state: the string's length decides whether a scan code or
 * a character code is spelled.
 */
#include "platform/pc/keyboard.h"

#include <array>
#include <string_view>
#include <utility>

namespace zumbrix::platform {

bool Keyboard::Type(std::string key) {
  if (keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::optional<std::string> Keyboard::Take() {
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

namespace {

struct NamedScan {
  int scan;
  std::string_view name;
};

constexpr std::array<NamedScan, 21> kExtendedNames{{
    {15, "S-Tab"}, {59, "F1"},   {60, "F2"},   {61, "F3"},    {62, "F4"},  {63, "F5"},
    {64, "F6"},    {65, "F7"},   {66, "F8"},   {67, "F9"},    {68, "F10"}, {71, "Home"},
    {72, "Up"},    {73, "PgUp"}, {75, "Left"}, {77, "Right"}, {79, "End"}, {80, "Down"},
    {81, "PgDn"},  {82, "Ins"},  {83, "Del"},
}};

}  // namespace

std::string KeyName(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    const int scan = static_cast<unsigned char>(key[1]);
    for (const auto& named : kExtendedNames) {
      if (named.scan != scan) continue;
      std::string name = "{";
      name.append(named.name);
      name += '}';
      return name;
    }
    return "{ext " + std::to_string(scan) + "}";
  }
  if (key.size() != 1) return "{?}";
  const int code = static_cast<unsigned char>(key[0]);
  switch (code) {
    case 13:
      return "{Enter}";
    case 27:
      return "{Esc}";
    case 9:
      return "{Tab}";
    case 8:
      return "{BS}";
    case 32:
      return "{Space}";
    // Doubled, so that a typed brace cannot be taken for the start of a name such as {Up}.
    case '{':
      return "{{";
    default:
      break;
  }
  // Codes 8, 9 and 13 have already returned from the switch by name; of the rest, 1 gives {^A} and
  // 26 gives {^Z}.
  if (code >= 1 && code <= 26) {
    std::string name = "{^";
    name += static_cast<char>('A' + code - 1);
    name += '}';
    return name;
  }
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "{chr " + std::to_string(code) + "}";
}

}  // namespace zumbrix::platform
