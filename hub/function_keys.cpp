#include "hub/function_keys.h"

#include <array>
#include <string>

#include "hub/editor.h"
#include "hub/key_table.h"
#include "hub/main_menu.h"
#include "hub/screen.h"
#include "hub/version.h"

namespace zumbrix::hub {

namespace {

const std::string kBar(25, static_cast<char>(219));
constexpr int kEntryRow = 22, kEntryColumn = 68;

constexpr std::string_view kHelpMissing =
    "Error - Help file not found - press any key to continue ....";

// The chooser's screen: the sixteen colours as numbered bars, colours 0-7 on
// the left in rows 10-17 and 8-15 on the right one row lower.
void DrawColourChooser(Editor& e) {
  services::Services& sv = e.sv;
  sv.ClearScreen();
  sv.SetTextColour(15, 0, 0);
  sv.ClearScreen();
  sv.PrintLine("");
  sv.PrintLine("   " + VersionLine());
  sv.PrintLine("   ====================");
  DrawFrame(e, 1, 80, 1, 4);
  for (int c = 0; c <= 7; ++c) {
    sv.MoveCursor(c + 10, 10);
    sv.SetTextColour(c, 0);
    sv.PrintNumber(c);
    sv.PrintLine(kBar);
    sv.SetTextColour(12, 0);
    sv.TabTo(45);
    sv.SetTextColour(c + 8);
    sv.PrintNumber(c + 8, "##");
    sv.PrintText(" ");
    sv.PrintLine(kBar);
  }
  sv.MoveCursor(20, 2);
  sv.TabTo(14);
  sv.PrintLine(std::string(57, '_'));
  sv.PrintLine("");
  sv.TabTo(14);
  sv.PrintText("Enter the number of the color that you choose to use:");
  DrawFrame(e, 1, 80, 5, 25);
  sv.MoveCursor(kEntryRow, kEntryColumn);
}

// One key of the chooser's entry; `complete` once the number is entered.
struct ColourEntry {
  Editor& e;
  bool complete = false;
};

bool NoDigitYet(const ColourEntry& c) {
  return c.e.st.colourChooser.ColourDigitCount == 0;
}
bool OneDigit(const ColourEntry& c) {
  return c.e.st.colourChooser.ColourDigitCount == 1;
}

// The first row that applies acts.
constexpr std::array<KeyRow<ColourEntry>, 5> kColourKeys{{
    {.key = Is(kEnter),
     .when = OneDigit,
     .action =
         [](ColourEntry& c, const KeyHit&) {
           ColourChooserState& chooser = c.e.st.colourChooser;
           c.e.st.settings.ForegroundColour = chooser.FirstColourDigit;
           chooser.ColourDigitCount = 0;
           c.complete = true;
         },
     .then = Then::kEnd},
    {.key = Is(kEnter),
     .when = NoDigitYet,
     .action = [](ColourEntry& c, const KeyHit&) { c.complete = true; },
     .then = Then::kEnd},
    {.key = Is(kBackspace),
     .action =
         [](ColourEntry& c, const KeyHit&) {
           c.e.sv.MoveCursor(kEntryRow, kEntryColumn);
           c.e.sv.PrintLine("  ");
           c.e.sv.MoveCursor(kEntryRow, kEntryColumn);
           c.e.st.colourChooser.ColourDigitCount = 0;
         },
     .then = Then::kEnd},
    {.key = Is("0123456789"),
     .when = OneDigit,
     .action =
         [](ColourEntry& c, const KeyHit& hit) {
           ColourChooserState& chooser = c.e.st.colourChooser;
           c.e.sv.PrintText(hit.key);
           chooser.ColourDigitCount = 0;
           chooser.SecondColourDigit = hit.key[0] - '0';
           c.e.st.settings.ForegroundColour =
               chooser.FirstColourDigit * 10 + chooser.SecondColourDigit;
           c.complete = true;
         },
     .then = Then::kEnd},
    {.key = Is("0123456789"),
     .when = NoDigitYet,
     .action =
         [](ColourEntry& c, const KeyHit& hit) {
           c.e.sv.PrintText(hit.key);
           c.e.st.colourChooser.ColourDigitCount = 1;
           c.e.st.colourChooser.FirstColourDigit = hit.key[0] - '0';
         },
     .then = Then::kEnd},
}};

}  // namespace

void SoundSwitch(Editor& e) {
  e.st.settings.SoundEffects = !e.st.settings.SoundEffects;
  // A fixed tick, so the switch is heard both ways.
  e.sv.Sound(2500, 1);
}

void ShowModeHelp(Editor& e, HelpScreen page) {
  e.sv.Sound(2500, e.st.settings.SoundDuration());
  ShowHelpPage(e, page);
}

namespace {

// The screen a function key's page stands over is held in ScratchImage
// meanwhile; where the screen was the picture, so is ScratchImage then.
class PictureInScratchImage {
 public:
  explicit PictureInScratchImage(Editor& e) : place_(e.st.pictures.PictureAt), was_(place_) {
    if (place_ == pictures::PicturePlace::kScreen) place_ = pictures::PicturePlace::kScratchImage;
  }
  void Back() { place_ = was_; }

 private:
  pictures::PicturePlace& place_;
  pictures::PicturePlace was_;
};

}  // namespace

void ShowHelpPage(Editor& e, HelpScreen page) {
  TakeScreen(e, e.st.pictures.ScratchImage);
  PictureInScratchImage held(e);
  e.sv.SetScreenMode(0);
  e.sv.ClearScreen();
  const std::string name = "zumb.00" + std::string(1, static_cast<char>(page));
  ShowResourceScreen(e, name, name, kHelpMissing);
  e.sv.WaitKey();
  e.sv.ClearScreen();
  ShowOnGraphicsScreen(e, e.st.pictures.ScratchImage, services::kCopy);
  held.Back();
}

void ChooseForegroundColour(Editor& e) {
  TakeScreen(e, e.st.pictures.ScratchImage);
  PictureInScratchImage held(e);
  e.sv.SetScreenMode(0);
  for (;;) {
    DrawColourChooser(e);
    ColourEntry entry{e};
    while (!entry.complete) HandleKey(kColourKeys, entry, e.sv.PollKey());
    const int colour = e.st.settings.ForegroundColour;
    if (colour >= 1 && colour <= 15) break;
    // No way out without a valid number: the rejected one stays until replaced.
    e.sv.Sound(100, e.st.settings.SoundDuration());
  }
  ShowOnGraphicsScreen(e, e.st.pictures.ScratchImage, services::kXor);
  held.Back();
}

void InvertInPlace(Editor& e) {
  services::FullScreenBlock& picture = e.st.pictures.PictureBuffer;
  TakeScreen(e, picture);
  PutScreen(e, picture, services::kInvert);
  TakeScreen(e, picture);
}

void MenuHelp(Editor& e) {
  e.sv.Sound(2500, e.st.settings.SoundDuration());
  e.sv.ClearScreen();
  // A missing file is reported in the colours in force: the star's.
  ShowResourceScreen(e, "ZUMB.008", "zumb.008", kHelpMissing);
  e.sv.WaitKey();
  e.sv.ClearScreen();
  e.st.menu.MenuChoice = Choice::kRedrawMenu;
}

void MenuColourChooser(Editor& e) {
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  ShowOnGraphicsScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  ChooseForegroundColour(e);
  // The picture in its new colour, before the menu returns.
  e.sv.ShowForAMoment();
  e.st.menu.MenuChoice = Choice::kRedrawMenu;
}

void InvertPicture(Editor& e) {
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  e.sv.SetScreenMode(2);
  e.sv.SetForegroundColour(AdapterColour(e.st.settings.ForegroundColour));
  PutScreen(e, e.st.pictures.PictureBuffer, services::kInvert);
  TakeScreen(e, e.st.pictures.PictureBuffer);
  // The inverted picture, before the menu returns.
  e.sv.ShowForAMoment();
  e.st.menu.MenuChoice = Choice::kRedrawMenu;
}

}  // namespace zumbrix::hub
