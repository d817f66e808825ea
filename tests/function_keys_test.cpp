// Help screens, the sound switch, the colour chooser and the inversion.
#include "hub/function_keys.h"

#include <gtest/gtest.h>

#include "app/run_editor.h"
#include "hub/editor.h"
#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

std::string LastColour(const RunResult& run) {
  std::string last;
  for (const auto& e : run.trace)
    if (e.rfind("colour ", 0) == 0) last = e;
  return last;
}

struct ChooserCase {
  const char* keys;
  const char* colour;  // the last colour the adapter was given
  int rejections;      // 100 Hz tones
};

TEST(ColourChooser, DigitsChooseOrAreRejected) {
  const ChooserCase cases[] = {
      {"10", "colour 10", 0},
      {"15", "colour 15", 0},
      {"7{Enter}", "colour 7", 0},
      {"{Enter}", "colour 15", 0},
      {"0{Enter}5{Enter}", "colour 5", 1},
      {"20{Enter}3{Enter}", "colour 3", 2},  // 20, then Enter alone keeps the rejected 20
      {"99{Enter}1{Enter}", "colour 1", 2},
      {"165{Enter}", "colour 5", 1},  // 16, one past the last colour
      {"1{BS}5{Enter}", "colour 5", 0},
      {"x{F1}1{Esc}2", "colour 12", 0},
  };
  for (const auto& c : cases) {
    const RunResult run = RunScript(std::string(kPastTitle) + "{F3}" + c.keys);
    EXPECT_EQ(LastColour(run), c.colour) << c.keys;
    EXPECT_EQ(run.Count("tone 100 1"), c.rejections) << c.keys;
    EXPECT_TRUE(run.Traced("tone 5000 1")) << c.keys;
    EXPECT_NE(run.text.find("-*- Main Menu -*-"), std::string::npos) << c.keys;
  }
  // After a one-digit entry the next opening starts empty: Enter keeps 7.
  const RunResult again = RunScript(std::string(kPastTitle) + "{F3}7{Enter}={Enter}");
  EXPECT_EQ(again.Count("colour 7"), 3);  // chosen, then set and kept by the second opening
}

TEST(ColourChooser, ScreenShowsEachColourInItsOwnColour) {
  const RunResult run = RunScript(std::string(kPastTitle) + "{F3}1");
  // Colours 0-7 in rows 10-17 on the left, 8-15 one row lower on the right.
  for (int c = 0; c <= 7; ++c) {
    EXPECT_EQ(run.Row(c + 10).substr(9, 3), " " + std::to_string(c) + " ");
    EXPECT_EQ(run.Attr(c + 10, 11), c);
    EXPECT_EQ(run.Char(c + 10, 13), 219);
    EXPECT_EQ(run.Char(c + 10, 37), 219);
    EXPECT_EQ(run.Attr(c + 10, 37), c);
    const std::string number = (c + 8 < 10 ? " " : "") + std::to_string(c + 8);
    EXPECT_EQ(run.Row(c + 11).substr(44, 3), number + " ");
    EXPECT_EQ(run.Attr(c + 11, 46), c + 8);
    EXPECT_EQ(run.Char(c + 11, 48), 219);
    EXPECT_EQ(run.Char(c + 11, 73), ' ');
  }
  EXPECT_EQ(run.Row(20).substr(13, 57), std::string(57, '_'));
  EXPECT_EQ(run.Row(22).substr(13, 54) + run.Row(22).substr(67, 1),
            "Enter the number of the color that you choose to use: 1");
  EXPECT_EQ(run.Char(25, 1), 200);  // the frame down to row 25, without scrolling
  EXPECT_EQ(run.Char(5, 80), 187);
  EXPECT_EQ(run.Row(2).substr(3, 20), "Zumbrix Version 1.00");
}

TEST(MenuHelp, ShowsTheHelpScreenUntilAKey) {
  const RunResult shown = RunScript(std::string(kPastTitle) + "{F1}");
  const std::string help = Slurp(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.008");
  ASSERT_EQ(help.size(), 4007u);
  for (std::size_t i = 0; i < 4000; ++i)
    ASSERT_EQ(shown.memory[i], static_cast<unsigned char>(help[7 + i])) << i;
  EXPECT_TRUE(shown.Traced("tone 2500 1"));
  // ";" acts as F1; after a key the menu comes back with the star on the first item.
  const RunResult back = RunScript(std::string(kPastTitle) + "{Right};x");
  EXPECT_EQ(back.Char(11, 8), '*');
  EXPECT_EQ(back.Char(11, 32), ' ');
}

TEST(MenuHelp, AMissingHelpFileIsReported) {
  TempFolder resources;
  fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001", resources.path() / "ZUMB.001");
  const RunResult run = RunScript(std::string(kPastTitle) + "{F1}",
                                  {.drive = {}, .resources = resources.path(), .atEnd = {}});
  EXPECT_EQ(run.Row(1).substr(0, 21), "Zumbrix Version 1.00 ");
  EXPECT_EQ(run.Row(3).substr(0, 61),
            "Error - Help file not found - press any key to continue .... ");
  EXPECT_EQ(run.Attr(3, 1), 0xF2);
  EXPECT_EQ(run.Attr(25, 80), 0xF2);
}

// An editor on the graphics screen, as a drawing mode leaves it.
struct GraphicsEditor : ServicesFixture {
  GraphicsEditor() {
    editor.st.settings.ForegroundColour = 9;
    sv.SetScreenMode(2);
    sv.DrawLine({0, 0}, {639, 199});
    sv.DrawLine({10, 150}, {300, 190}, 1, std::nullopt, services::LineKind::kFilledBox);
    picture = machine.adapter().memory;
  }
  Editor editor{sv};
  std::array<std::uint8_t, platform::kDisplayBytes> picture{};
};

TEST(HelpPage, ShowsThePageAndPutsTheScreenBackExactly) {
  GraphicsEditor e;
  fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "zumb.002", e.drive / "zumb.002");
  // With no key to come, the run stops while the page is shown.
  EXPECT_THROW(hub::ShowHelpPage(e.editor, hub::HelpScreen::kDrawMode), platform::RunStopped);
  EXPECT_EQ(e.machine.adapter().mode, 0);
  const std::string page = Slurp(e.drive / "zumb.002");
  EXPECT_TRUE(
      std::equal(page.begin() + 7, page.end(), e.machine.adapter().memory.begin(),
                 [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
  e.sv.SetScreenMode(2);
  e.machine.adapter().memory = e.picture;
  e.host.keys = {"q"};
  hub::ShowHelpPage(e.editor, hub::HelpScreen::kDrawMode);
  EXPECT_EQ(e.machine.adapter().mode, 2);
  EXPECT_EQ(e.machine.adapter().memory, e.picture);
  EXPECT_EQ(e.machine.adapter().colourSelect, 9);
}

TEST(HelpPage, AMissingPageIsReportedAndTheModeGoesOn) {
  GraphicsEditor e;
  EXPECT_THROW(hub::ShowHelpPage(e.editor, hub::HelpScreen::kDrawMode), platform::RunStopped);
  EXPECT_EQ(e.Row(1).substr(0, 20), "Zumbrix Version 1.00");
  EXPECT_EQ(e.Row(3).substr(0, 60), "Error - Help file not found - press any key to continue ....");
  EXPECT_EQ(e.Attr(3, 1), 0x07);
  e.sv.SetScreenMode(2);
  e.machine.adapter().memory = e.picture;
  e.host.keys = {"q"};
  hub::ShowHelpPage(e.editor, hub::HelpScreen::kDrawMode);
  EXPECT_EQ(e.machine.adapter().memory, e.picture);
}

TEST(HelpPage, ChooserPutsTheScreenBackInTheNewColour) {
  GraphicsEditor e;
  e.host.keys = {"1", "2"};
  hub::ChooseForegroundColour(e.editor);
  EXPECT_EQ(e.machine.adapter().memory, e.picture);
  EXPECT_EQ(e.machine.adapter().colourSelect, 12);
  EXPECT_EQ(e.editor.st.settings.ForegroundColour, 12);
  EXPECT_EQ(e.editor.st.colourChooser.ColourDigitCount, 0);
}

// The screens a person is meant to see before the next, however quickly the
// program goes on: on the menu, F4's inverted picture and F3's picture in
// its new colour. A drawing mode goes on on its picture (nothing to hold),
// and undo's exchange is no screen to be looked at.
TEST(Moments, TheMenusInversionAndColourShowThePictureForAMoment) {
  const std::string kF3{'\0', '='}, kF4{'\0', '>'}, kUp{'\0', 'H'}, kDown{'\0', 'P'};
  struct Moment {
    std::uint8_t bytes;  // every byte of the picture
    int colour;
  };
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::vector<Moment> moments;
  };
  const Case cases[] = {
      {"F4 on the menu", {"\x1b", kF4}, {{0xFF, 15}}},
      {"F4, then F3 on the menu", {"\x1b", kF4, kF3, "9", "\r"}, {{0xFF, 15}, {0xFF, 9}}},
      {"F3 on the menu, a colour rejected first", {"\x1b", kF3, "0", "\r", "1", "2"}, {{0, 12}}},
      {"F4 and F3 in draw mode, undo", {"\x1b", kUp, kUp, "\r", kF4, kF3, "7", "\r", ".", "."}, {}},
      {"F4 in CAD mode, undo", {"\x1b", kDown, "\r", kF4, "0", "."}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServicesFixture f;
    fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001", f.drive / "ZUMB.001");
    f.host.keys.assign(c.keys.begin(), c.keys.end());
    try {
      RunEditor(f.machine);
    } catch (const platform::RunStopped&) {
    }
    EXPECT_TRUE(f.host.keys.empty());  // every key taken
    ASSERT_EQ(f.host.moments.size(), c.moments.size());
    for (std::size_t i = 0; i < c.moments.size(); ++i) {
      const platform::Adapter& seen = f.host.moments[i];
      EXPECT_EQ(seen.mode, 2);
      EXPECT_EQ(seen.colourSelect, c.moments[i].colour);
      for (int k = 0; k < 8000; ++k) {
        ASSERT_EQ(seen.memory[k], c.moments[i].bytes) << k;
        ASSERT_EQ(seen.memory[0x2000 + k], c.moments[i].bytes) << k;
      }
    }
  }
}

// Headless, a moment is nothing: no event, and the clock stays.
TEST(Moments, AHeadlessRunGoesOnAtOnce) {
  const RunResult run = RunScript(std::string(kPastTitle) + "{F4}");
  const auto inverted = std::find(run.trace.begin(), run.trace.end(), "colour 15");
  ASSERT_NE(inverted, run.trace.end());
  const std::size_t at = static_cast<std::size_t>(inverted - run.trace.begin());
  ASSERT_LT(at + 1, run.trace.size());
  EXPECT_EQ(run.trace[at + 1], "mode 0 80");  // the menu drawn anew
  const auto time = [&](std::size_t i) {
    return run.timedTrace[i].substr(0, run.timedTrace[i].find(' '));
  };
  EXPECT_EQ(time(at + 1), time(at));
}

TEST(InvertPicture, TwiceGivesThePictureBackAndLeavesItUnsaved) {
  GraphicsEditor e;
  EditorState& s = e.editor.st;
  e.sv.GetBlock({0, 0}, {639, 199}, s.pictures.PictureBuffer);
  const services::FullScreenBlock before = s.pictures.PictureBuffer;
  s.pictures.PictureSaved = false;
  s.settings.SoundEffects = true;
  e.host.events.clear();
  hub::InvertPicture(e.editor);
  // Every pixel reversed: a row's 80 bytes become their complement.
  const auto byteAt = [](const services::FullScreenBlock& b, int k) {
    const auto element = static_cast<std::uint16_t>(b[2 + k / 2]);
    return k % 2 ? element >> 8 : element & 0xFF;
  };
  for (int k = 0; k < 16000; ++k)
    ASSERT_EQ(byteAt(s.pictures.PictureBuffer, k), 0xFF ^ byteAt(before, k));
  EXPECT_EQ(s.pictures.PictureSaved, false);
  EXPECT_EQ(s.menu.MenuChoice, hub::Choice::kRedrawMenu);
  hub::InvertPicture(e.editor);
  EXPECT_EQ(s.pictures.PictureBuffer, before);
  EXPECT_EQ(e.machine.adapter().colourSelect, 9);
  EXPECT_EQ(e.host.Trace().front(), "tone 5000 1");
}

}  // namespace
}  // namespace zumbrix::testing
