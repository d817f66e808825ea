// The function keys shared by the menu and the modes: F1 the help screen, F2
// the sound effects, F3 the foreground colour, F4 the inversion of the
// picture. The modes call the shared routines; the menu has its own paths.
#pragma once

#include <array>

#include "hub/key_table.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::hub {

// The help screen F1 shows: the digit of its file, zumb.002 to zumb.006.
enum class HelpScreen : char {
  kDrawMode = '2',
  kTextEntry = '3',
  kBlockTool = '4',
  kCadMode = '5',
  kCircleTool = '6',
};

// What every mode reads of the function keys' settings.
struct Settings {
  bool SoundEffects = false;  // switched by F2
  int ForegroundColour = 0;   // the shade of the picture's foreground, 1-15 once chosen

  // The duration of every sound effect: 1 clock tick while the effects are
  // on, 0 (silent) while they are off.
  double SoundDuration() const { return SoundEffects ? 1 : 0; }

  bool operator==(const Settings&) const = default;
};

// The colour the adapter is given for a foreground colour: 0 would make the
// picture invisible, so it is sent as 1.
constexpr int AdapterColour(int foregroundColour) {
  return foregroundColour == 0 ? 1 : foregroundColour;
}

// The number being typed into the colour chooser; no digit is pending
// whenever the chooser is closed.
struct ColourChooserState {
  int ColourDigitCount = 0;  // 0 or 1
  int FirstColourDigit = 0;
  int SecondColourDigit = 0;

  bool operator==(const ColourChooserState&) const = default;
};

// F2 wherever it is pressed: the effects on or off, and a fixed tick that is
// heard both ways.
void SoundSwitch(Editor& e);

// A mode's F2 row (F2, and "<" typed alone).
inline constexpr std::array<KeyRow<Editor>, 1> kSoundSwitchRows{{
    {.key = EndsIn(scan::kF2), .action = Calls<SoundSwitch>, .then = Then::kEnd},
}};

// F1 from a drawing mode: the mode's page over the graphics screen, until a
// key; the screen then shows what it showed, in the foreground colour.
void ShowHelpPage(Editor& e, HelpScreen page);
// A mode's F1: its tone, then its own page shown.
void ShowModeHelp(Editor& e, HelpScreen page);

// F3 from a drawing mode (and the menu's F3): the chooser screen until a
// valid colour number 1-15 is entered; the screen then shows what it showed,
// in the new colour.
void ChooseForegroundColour(Editor& e);

// F4 of a drawing mode: the screen taken as the picture, inverted in place,
// and taken again, so PictureBuffer holds the inverted picture.
void InvertInPlace(Editor& e);

// The menu's paths of F1, F3 and F4; each ends by having the menu drawn anew.
void MenuHelp(Editor& e);
void MenuColourChooser(Editor& e);
void InvertPicture(Editor& e);

}  // namespace zumbrix::hub
