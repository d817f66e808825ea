#include "platform/pc/key_codes.h"

#include <array>
#include <optional>

#include "platform/pc/cp437.h"

namespace zumbrix::platform {

namespace {

// A key string in one number: 0-255 a character, kExtended + scan code an
// extended key (character 0, then the scan code), kNone nothing.
constexpr int kNone = -1;
constexpr int kExtended = 256;
constexpr int Ext(int scan) {
  return kExtended + scan;
}
// Alt+Enter belongs to the host (the window's or the page's full screen).
constexpr int kFullScreen = -2;

struct KeyRow {
  int usage;                  // USB HID usage (keyboard page)
  std::string_view codeName;  // the web's name of the key
  int plain, shift, ctrl, alt;
  bool keypad;  // its text, when the press gives one, is the key instead
};

// The PC keyboard's codes for the keys without text of their own, plain and
// with Shift, Ctrl or Alt held.
constexpr auto kKeys = std::to_array<KeyRow>({
    {41, "Escape", 27, 27, 27, Ext(1), false},
    {40, "Enter", 13, 13, 10, kFullScreen, false},
    {42, "Backspace", 8, 8, 127, Ext(14), false},
    {43, "Tab", 9, Ext(15), Ext(148), Ext(165), false},
    {58, "F1", Ext(59), Ext(84), Ext(94), Ext(104), false},
    {59, "F2", Ext(60), Ext(85), Ext(95), Ext(105), false},
    {60, "F3", Ext(61), Ext(86), Ext(96), Ext(106), false},
    {61, "F4", Ext(62), Ext(87), Ext(97), Ext(107), false},
    {62, "F5", Ext(63), Ext(88), Ext(98), Ext(108), false},
    {63, "F6", Ext(64), Ext(89), Ext(99), Ext(109), false},
    {64, "F7", Ext(65), Ext(90), Ext(100), Ext(110), false},
    {65, "F8", Ext(66), Ext(91), Ext(101), Ext(111), false},
    {66, "F9", Ext(67), Ext(92), Ext(102), Ext(112), false},
    {67, "F10", Ext(68), Ext(93), Ext(103), Ext(113), false},
    {68, "F11", Ext(133), Ext(135), Ext(137), Ext(139), false},
    {69, "F12", Ext(134), Ext(136), Ext(138), Ext(140), false},
    {74, "Home", Ext(71), Ext(71), Ext(119), Ext(151), false},
    {82, "ArrowUp", Ext(72), Ext(72), Ext(141), Ext(152), false},
    {75, "PageUp", Ext(73), Ext(73), Ext(132), Ext(153), false},
    {80, "ArrowLeft", Ext(75), Ext(75), Ext(115), Ext(155), false},
    {79, "ArrowRight", Ext(77), Ext(77), Ext(116), Ext(157), false},
    {77, "End", Ext(79), Ext(79), Ext(117), Ext(159), false},
    {81, "ArrowDown", Ext(80), Ext(80), Ext(145), Ext(154), false},
    {78, "PageDown", Ext(81), Ext(81), Ext(118), Ext(161), false},
    {73, "Insert", Ext(82), Ext(82), Ext(146), Ext(162), false},
    {76, "Delete", Ext(83), Ext(83), Ext(147), Ext(163), false},
    // The keypad: its digits and point come as text with Num Lock on.
    {95, "Numpad7", Ext(71), Ext(71), Ext(119), kNone, true},
    {96, "Numpad8", Ext(72), Ext(72), Ext(141), kNone, true},
    {97, "Numpad9", Ext(73), Ext(73), Ext(132), kNone, true},
    {92, "Numpad4", Ext(75), Ext(75), Ext(115), kNone, true},
    {93, "Numpad5", kNone, kNone, Ext(143), kNone, true},
    {94, "Numpad6", Ext(77), Ext(77), Ext(116), kNone, true},
    {89, "Numpad1", Ext(79), Ext(79), Ext(117), kNone, true},
    {90, "Numpad2", Ext(80), Ext(80), Ext(145), kNone, true},
    {91, "Numpad3", Ext(81), Ext(81), Ext(118), kNone, true},
    {98, "Numpad0", Ext(82), Ext(82), Ext(146), kNone, true},
    {99, "NumpadDecimal", Ext(83), Ext(83), Ext(147), kNone, true},
    {88, "NumpadEnter", 13, 13, 10, kFullScreen, false},
    // "/", "*", "-" and "+" of the keypad, like every printable key, type
    // their characters as text.
});

// Ctrl with a key of the layout's punctuation: the control characters the PC
// gives for them.
struct CtrlSymbol {
  char32_t character;
  int code;
};
constexpr auto kCtrlSymbols = std::to_array<CtrlSymbol>({
    {U'[', 27},
    {U'\\', 28},
    {U']', 29},
    {U'6', 30},
    {U'-', 31},
});

std::string KeyString(int code) {
  if (code >= kExtended) return std::string{'\0', static_cast<char>(code - kExtended)};
  return std::string(1, static_cast<char>(code));
}

KeyPress FromCode(int code, bool keypad) {
  if (code == kFullScreen) return {KeyAction::kToggleFullScreen, {}};
  if (code == kNone) return {keypad ? KeyAction::kTypeUnlessText : KeyAction::kNothing, {}};
  return {keypad ? KeyAction::kTypeUnlessText : KeyAction::kType, KeyString(code)};
}

// Decodes one UTF-8 sequence at `at`, advancing it; nullopt for a bad one.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int extra;
  char32_t ch;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    ch = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    ch = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    ch = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (next & 0x3F);
    ++at;
  }
  return ch;
}

}  // namespace

KeyPress TranslateUsage(int usage, KeyModifiers modifiers) {
  for (const KeyRow& row : kKeys) {
    if (row.usage != usage) continue;
    const int code = modifiers.alt     ? row.alt
                     : modifiers.ctrl  ? row.ctrl
                     : modifiers.shift ? row.shift
                                       : row.plain;
    return FromCode(code, row.keypad);
  }
  return {};
}

int UsageOfCodeName(std::string_view codeName) {
  for (const KeyRow& row : kKeys)
    if (row.codeName == codeName) return row.usage;
  return 0;
}

KeyPress TranslateCtrl(char32_t character) {
  if (character >= U'a' && character <= U'z')
    return {KeyAction::kType, KeyString(static_cast<int>(character - U'a') + 1)};
  for (const CtrlSymbol& c : kCtrlSymbols)
    if (c.character == character) return {KeyAction::kType, KeyString(c.code)};
  return {};
}

std::vector<std::string> TranslateText(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto ch = NextCodePoint(utf8, at);
    if (!ch) continue;
    if (const auto code = UnicodeToCp437(*ch)) keys.push_back(KeyString(*code));
  }
  return keys;
}

}  // namespace zumbrix::platform
