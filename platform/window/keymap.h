// What the keys of today's keyboards type into the stand-in PC's keyboard
// buffer (platform/pc/key_codes.h, the table every host shares), from SDL's key
// and text events. Pure functions and a small state machine, so they are
// tested without a window.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/key_codes.h"

namespace zumbrix::platform::window {

using platform::KeyAction;
using platform::KeyPress;
using platform::TranslateText;

// A key press as SDL reports it. Printable characters are left to the text
// event (so Shift, Caps Lock and the keyboard layout apply); this gives the
// keys without text of their own: Enter, Esc, Backspace, Tab, the function and
// editing keys, the keypad's editing meanings, Ctrl with a letter.
KeyPress TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);

// Pairs key presses with the text events that follow them. A keypad key's
// meaning depends on Num Lock (and Shift, which reverses it): the system's
// keyboard handling has already decided, and says so by sending text ("8")
// or not. So a keypad press is held until the next event: text wins, anything
// else types the editing key.
class KeyFeed {
 public:
  // Returns true when the press asks for the window's full screen to toggle.
  bool KeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);
  void Text(std::string_view utf8);
  // Any other event, or the end of the events at hand: a held keypad press
  // got no text.
  void Settle();
  // The key strings typed since the last call, in order.
  std::vector<std::string> TakeKeys();

 private:
  std::vector<std::string> keys_;
  std::string held_;
  bool holding_ = false;
};

}  // namespace zumbrix::platform::window
