#include "platform/window/keymap.h"

namespace zumbrix::platform::window {

// SDL's scan codes are the USB HID usage numbers the shared table is keyed by.
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_DELETE == 76 && SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_KP_7 == 95 &&
              SDL_SCANCODE_KP_PERIOD == 99);

KeyPress TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  const KeyModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                               (mod & KMOD_ALT) != 0};
  if (KeyPress press = TranslateUsage(static_cast<int>(scancode), modifiers);
      press.action != KeyAction::kNothing)
    return press;
  // Ctrl with a letter or a punctuation key types a control character; with
  // Alt as well (AltGr on some systems) the text event has the character.
  // SDL's key codes of these keys are their characters.
  if (modifiers.ctrl && !modifiers.alt && sym > 0 && sym < 128)
    return TranslateCtrl(static_cast<char32_t>(sym));
  return {};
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
