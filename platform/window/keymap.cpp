#include "platform/window/keymap.h"

#include <array>
#include <optional>

#include "platform/pc/cp437.h"

namespace zumbrix::platform::window {

namespace {

// A key string in one number: 0-255 a character, kExtended + scan code an
// extended key (character 0, then the scan code), kNone nothing.
constexpr int kNone = -1;
constexpr int kExtended = 256;
constexpr int Ext(int scan) {
  return kExtended + scan;
}
// Alt+Enter belongs to the window.
constexpr int kFullScreen = -2;

struct KeyRow {
  SDL_Scancode scancode;
  int plain, shift, ctrl, alt;
  bool keypad;  // its text, when the press gives one, is the key instead
};

// The PC keyboard's codes for the keys without text of their own, plain and
// with Shift, Ctrl or Alt held.
constexpr auto kKeys = std::to_array<KeyRow>({
    {SDL_SCANCODE_ESCAPE, 27, 27, 27, Ext(1), false},
    {SDL_SCANCODE_RETURN, 13, 13, 10, kFullScreen, false},
    {SDL_SCANCODE_BACKSPACE, 8, 8, 127, Ext(14), false},
    {SDL_SCANCODE_TAB, 9, Ext(15), Ext(148), Ext(165), false},
    {SDL_SCANCODE_F1, Ext(59), Ext(84), Ext(94), Ext(104), false},
    {SDL_SCANCODE_F2, Ext(60), Ext(85), Ext(95), Ext(105), false},
    {SDL_SCANCODE_F3, Ext(61), Ext(86), Ext(96), Ext(106), false},
    {SDL_SCANCODE_F4, Ext(62), Ext(87), Ext(97), Ext(107), false},
    {SDL_SCANCODE_F5, Ext(63), Ext(88), Ext(98), Ext(108), false},
    {SDL_SCANCODE_F6, Ext(64), Ext(89), Ext(99), Ext(109), false},
    {SDL_SCANCODE_F7, Ext(65), Ext(90), Ext(100), Ext(110), false},
    {SDL_SCANCODE_F8, Ext(66), Ext(91), Ext(101), Ext(111), false},
    {SDL_SCANCODE_F9, Ext(67), Ext(92), Ext(102), Ext(112), false},
    {SDL_SCANCODE_F10, Ext(68), Ext(93), Ext(103), Ext(113), false},
    {SDL_SCANCODE_F11, Ext(133), Ext(135), Ext(137), Ext(139), false},
    {SDL_SCANCODE_F12, Ext(134), Ext(136), Ext(138), Ext(140), false},
    {SDL_SCANCODE_HOME, Ext(71), Ext(71), Ext(119), Ext(151), false},
    {SDL_SCANCODE_UP, Ext(72), Ext(72), Ext(141), Ext(152), false},
    {SDL_SCANCODE_PAGEUP, Ext(73), Ext(73), Ext(132), Ext(153), false},
    {SDL_SCANCODE_LEFT, Ext(75), Ext(75), Ext(115), Ext(155), false},
    {SDL_SCANCODE_RIGHT, Ext(77), Ext(77), Ext(116), Ext(157), false},
    {SDL_SCANCODE_END, Ext(79), Ext(79), Ext(117), Ext(159), false},
    {SDL_SCANCODE_DOWN, Ext(80), Ext(80), Ext(145), Ext(154), false},
    {SDL_SCANCODE_PAGEDOWN, Ext(81), Ext(81), Ext(118), Ext(161), false},
    {SDL_SCANCODE_INSERT, Ext(82), Ext(82), Ext(146), Ext(162), false},
    {SDL_SCANCODE_DELETE, Ext(83), Ext(83), Ext(147), Ext(163), false},
    // The keypad: its digits and point come as text with Num Lock on.
    {SDL_SCANCODE_KP_7, Ext(71), Ext(71), Ext(119), kNone, true},
    {SDL_SCANCODE_KP_8, Ext(72), Ext(72), Ext(141), kNone, true},
    {SDL_SCANCODE_KP_9, Ext(73), Ext(73), Ext(132), kNone, true},
    {SDL_SCANCODE_KP_4, Ext(75), Ext(75), Ext(115), kNone, true},
    {SDL_SCANCODE_KP_5, kNone, kNone, Ext(143), kNone, true},
    {SDL_SCANCODE_KP_6, Ext(77), Ext(77), Ext(116), kNone, true},
    {SDL_SCANCODE_KP_1, Ext(79), Ext(79), Ext(117), kNone, true},
    {SDL_SCANCODE_KP_2, Ext(80), Ext(80), Ext(145), kNone, true},
    {SDL_SCANCODE_KP_3, Ext(81), Ext(81), Ext(118), kNone, true},
    {SDL_SCANCODE_KP_0, Ext(82), Ext(82), Ext(146), kNone, true},
    {SDL_SCANCODE_KP_PERIOD, Ext(83), Ext(83), Ext(147), kNone, true},
    {SDL_SCANCODE_KP_ENTER, 13, 13, 10, kFullScreen, false},
    // "/", "*", "-" and "+" of the keypad, like every printable key, type
    // their characters as text.
});

// Ctrl with a key of the layout's punctuation: the control characters the PC
// gives for them.
struct CtrlSymbol {
  SDL_Keycode sym;
  int code;
};
constexpr auto kCtrlSymbols = std::to_array<CtrlSymbol>({
    {SDLK_LEFTBRACKET, 27},
    {SDLK_BACKSLASH, 28},
    {SDLK_RIGHTBRACKET, 29},
    {SDLK_6, 30},
    {SDLK_MINUS, 31},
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

KeyPress TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  for (const KeyRow& row : kKeys) {
    if (row.scancode != scancode) continue;
    const int code = alt ? row.alt : ctrl ? row.ctrl : shift ? row.shift : row.plain;
    return FromCode(code, row.keypad);
  }
  // Ctrl with a letter or a punctuation key types a control character; with
  // Alt as well (AltGr on some systems) the text event has the character.
  if (ctrl && !alt) {
    if (sym >= SDLK_a && sym <= SDLK_z) return {KeyAction::kType, KeyString(sym - SDLK_a + 1)};
    for (const CtrlSymbol& c : kCtrlSymbols)
      if (c.sym == sym) return {KeyAction::kType, KeyString(c.code)};
  }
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

bool KeyFeed::KeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  Settle();
  KeyPress press = TranslateKeyDown(scancode, sym, mod);
  switch (press.action) {
    case KeyAction::kNothing:
      return false;
    case KeyAction::kType:
      keys_.push_back(std::move(press.key));
      return false;
    case KeyAction::kTypeUnlessText:
      held_ = std::move(press.key);
      holding_ = true;
      return false;
    case KeyAction::kToggleFullScreen:
      return true;
  }
  return false;
}

void KeyFeed::Text(std::string_view utf8) {
  holding_ = false;
  for (auto& key : TranslateText(utf8)) keys_.push_back(std::move(key));
}

void KeyFeed::Settle() {
  if (!holding_) return;
  holding_ = false;
  if (!held_.empty()) keys_.push_back(std::move(held_));
  held_.clear();
}

std::vector<std::string> KeyFeed::TakeKeys() {
  std::vector<std::string> keys;
  keys.swap(keys_);
  return keys;
}

}  // namespace zumbrix::platform::window
