// The function keys shared by the menu and the modes: help, the sound switch,
// the foreground colour and the inversion of the picture.
#include <array>
#include <string>

#include "shell/editor.h"

namespace zumbrix {

namespace {

constexpr float kRedrawMenu = 5;
const std::string kBar(25, static_cast<char>(219));

// The colour the adapter is given: 0 would make the picture invisible.
double AdapterColour(float colour) {
  return colour == 0 ? 1 : colour;
}

bool IsDigit(const std::string& key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

}  // namespace

void Editor::SoundSwitch() {
  if (st_.SoundDuration == 0) {
    st_.SoundDuration = 1;
  } else if (st_.SoundDuration == 1) {
    st_.SoundDuration = 0;
  }
  // A fixed tick, so the switch is heard both ways.
  sv_.Sound(2500, 1);
}

// Loads a help screen onto the text screen, or says that it is missing.
void Editor::ShowHelpFile(const std::string& lookFor, const std::string& load) {
  int found = 0;
  sv_.FileExists(lookFor + '\0', found);
  if (found != 0) {
    sv_.LoadScreenImage(load);
    return;
  }
  sv_.PrintLine("Zumbrix Version 1.00");
  sv_.PrintLine("");
  sv_.PrintLine("Error - Help file not found - press any key to continue ....");
}

void Editor::ShowHelpPage() {
  sv_.GetBlock({0, 0}, {639, 199}, st_.ScratchImage);
  sv_.SetScreenMode(0);
  sv_.ClearScreen();
  const std::string name = "zumb.00" + st_.HelpPage;
  ShowHelpFile(name, name);
  sv_.WaitKey();
  sv_.ClearScreen();
  sv_.SetScreenMode(2);
  sv_.SetForegroundColour(AdapterColour(st_.ForegroundColour));
  sv_.ClearScreen();
  sv_.PutBlock({0, 0}, st_.ScratchImage, services::kCopy);
}

void Editor::MenuHelp() {
  sv_.Sound(2500, st_.SoundDuration);
  sv_.ClearScreen();
  // A missing file is reported in the colours in force: the star's.
  ShowHelpFile("ZUMB.008", "zumb.008");
  sv_.WaitKey();
  sv_.ClearScreen();
  st_.MenuChoice = kRedrawMenu;
}

// The chooser's screen: the sixteen colours as numbered bars, colours 0-7 on
// the left in rows 10-17 and 8-15 on the right one row lower.
void Editor::DrawColourChooser() {
  sv_.ClearScreen();
  sv_.SetTextColour(15, 0, 0);
  sv_.ClearScreen();
  sv_.PrintLine("");
  sv_.PrintLine("   Zumbrix Version 1.00");
  sv_.PrintLine("   ====================");
  DrawFrame(1, 80, 1, 4);
  for (int c = 0; c <= 7; ++c) {
    sv_.MoveCursor(c + 10, 10);
    sv_.SetTextColour(c, 0);
    sv_.PrintNumber(c);
    sv_.PrintLine(kBar);
    sv_.SetTextColour(12, 0);
    sv_.TabTo(45);
    sv_.SetTextColour(c + 8);
    sv_.PrintNumber(c + 8, "##");
    sv_.PrintText(" ");
    sv_.PrintLine(kBar);
  }
  sv_.MoveCursor(20, 2);
  sv_.TabTo(14);
  sv_.PrintLine(std::string(57, '_'));
  sv_.PrintLine("");
  sv_.TabTo(14);
  sv_.PrintText("Enter the number of the color that you choose to use:");
  DrawFrame(1, 80, 5, 25);
  sv_.MoveCursor(22, 68);
}

namespace {

// The chooser's keys; the first row that applies acts. A row's action says
// whether the entry is complete (go on to the check).
struct ColourKey {
  bool (*matches)(const std::string& key);
  int digitsTyped;  // the row applies with this ColourDigitCount; -1 with any
  bool (*act)(EditorState& st, services::Services& sv, const std::string& key);
};

const std::array<ColourKey, 5> kColourKeys{{
    {[](const std::string& k) { return k == "\r"; }, 1,
     [](EditorState& st, services::Services&, const std::string&) {
       st.ForegroundColour = st.FirstColourDigit;
       st.ColourDigitCount = 0;
       return true;
     }},
    {[](const std::string& k) { return k == "\r"; }, 0,
     [](EditorState&, services::Services&, const std::string&) { return true; }},
    {[](const std::string& k) { return k == "\b"; }, -1,
     [](EditorState& st, services::Services& sv, const std::string&) {
       sv.MoveCursor(22, 68);
       sv.PrintLine("  ");
       sv.MoveCursor(22, 68);
       st.ColourDigitCount = 0;
       return false;
     }},
    {IsDigit, 1,
     [](EditorState& st, services::Services& sv, const std::string& k) {
       sv.PrintText(k);
       st.ColourDigitCount = 0;
       st.SecondColourDigit = static_cast<float>(k[0] - '0');
       st.ForegroundColour = st.FirstColourDigit * 10 + st.SecondColourDigit;
       return true;
     }},
    {IsDigit, 0,
     [](EditorState& st, services::Services& sv, const std::string& k) {
       sv.PrintText(k);
       st.ColourDigitCount = 1;
       st.FirstColourDigit = static_cast<float>(k[0] - '0');
       return false;
     }},
}};

}  // namespace

void Editor::ChooseForegroundColour() {
  sv_.GetBlock({0, 0}, {639, 199}, st_.ScratchImage);
  sv_.SetScreenMode(0);
  for (;;) {
    DrawColourChooser();
    bool complete = false;
    while (!complete) {
      const std::string key = sv_.PollKey();
      for (const ColourKey& row : kColourKeys) {
        if (!row.matches(key)) continue;
        if (row.digitsTyped >= 0 && row.digitsTyped != st_.ColourDigitCount) continue;
        complete = row.act(st_, sv_, key);
        break;
      }
    }
    if (st_.ForegroundColour >= 1 && st_.ForegroundColour <= 15) break;
    // No way out without a valid number: the rejected one stays until replaced.
    sv_.Sound(100, st_.SoundDuration);
  }
  sv_.SetScreenMode(2);
  sv_.SetForegroundColour(st_.ForegroundColour);
  sv_.ClearScreen();
  sv_.PutBlock({0, 0}, st_.ScratchImage, services::kXor);
}

void Editor::MenuColourChooser() {
  sv_.Sound(5000, st_.SoundDuration);
  sv_.SetScreenMode(2);
  sv_.SetForegroundColour(AdapterColour(st_.ForegroundColour));
  sv_.ClearScreen();
  sv_.PutBlock({0, 0}, st_.PictureBuffer, services::kXor);
  ChooseForegroundColour();
  st_.MenuChoice = kRedrawMenu;
}

void Editor::InvertPicture() {
  sv_.Sound(5000, st_.SoundDuration);
  sv_.SetScreenMode(2);
  sv_.SetForegroundColour(AdapterColour(st_.ForegroundColour));
  sv_.PutBlock({0, 0}, st_.PictureBuffer, services::kInvert);
  sv_.GetBlock({0, 0}, {639, 199}, st_.PictureBuffer);
  st_.MenuChoice = kRedrawMenu;
}

}  // namespace zumbrix
