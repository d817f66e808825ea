// What the keys of today's keyboards type into the stand-in PC's keyboard
// buffer: the key strings of the BIOS (one character, or character 0 and a
// scan code). One table for every host: its keys are named by their USB HID
// usage numbers, which SDL's scan codes are, and by the code names a web
// page's key events carry ("F1", "Numpad8").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zumbrix::platform {

enum class KeyAction {
  kNothing,           // the key types nothing by itself (its text will)
  kType,              // type `key`
  kTypeUnlessText,    // a keypad key: type `key` unless the press also gives text
  kToggleFullScreen,  // Alt+Enter: for the host, not for the program
};

struct KeyPress {
  KeyAction action = KeyAction::kNothing;
  std::string key;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A key without text of its own (Enter, Esc, Backspace, Tab, the function and
// editing keys, the keypad), by its USB HID usage number; nothing for another
// key, whose text or Ctrl character the host gives instead.
KeyPress TranslateUsage(int usage, KeyModifiers modifiers);

// The usage number of a web page's key code name, or 0 for a key the table
// does not have.
int UsageOfCodeName(std::string_view codeName);

// Ctrl with the layout's key `character` ('a'-'z', '[', '\', ']', '6', '-'):
// the control character the PC gives; nothing for another key.
KeyPress TranslateCtrl(char32_t character);

// The characters of a text in code page 437, one key string each;
// characters the code page has no code for are dropped.
std::vector<std::string> TranslateText(std::string_view utf8);

}  // namespace zumbrix::platform
