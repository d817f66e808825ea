// The fill at the cursor and the one-step undo, in process on a started
// editor's graphics screen: the screen is compared with a picture drawn on a
// second screen with the services.
#include <gtest/gtest.h>

#include "tests/harness_runner.h"
#include "tests/started_editor.h"
#include "tests/test_host.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using services::Point;
using Memory = std::array<std::uint8_t, platform::kDisplayBytes>;

int Pixel(const Memory& m, int x, int y) {
  return (m[platform::Adapter::PixelByte(x, y)] & platform::Adapter::PixelMask(x)) ? 1 : 0;
}

// "" when the two screens show the same picture, else how many pixels differ and where.
std::string Differences(const Memory& got, const Memory& want) {
  int count = 0;
  std::string where;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if (Pixel(got, x, y) != Pixel(want, x, y) && ++count <= 5)
        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return count == 0 ? "" : std::to_string(count) + " pixels differ:" + where;
}

struct Screen : ServicesFixture {
  Screen() { sv.SetScreenMode(2); }
  void Outline() { sv.DrawLine({100, 50}, {140, 80}, 1, std::nullopt, 1); }
  void Filled() { sv.DrawLine({100, 50}, {140, 80}, 1, std::nullopt, 2); }
  void Invert() {
    FullScreenBlock picture{};
    sv.GetBlock({0, 0}, {639, 199}, picture);
    sv.PutBlock({0, 0}, picture, services::kInvert);
  }
  const Memory& Shown() const { return machine.adapter().memory; }
  // What a full-screen block holds, put on a fresh screen.
  static Memory Of(const FullScreenBlock& block) {
    Screen s;
    s.sv.PutBlock({0, 0}, block, services::kCopy);
    return s.Shown();
  }
  int Tones(const std::string& tone) const {
    int n = 0;
    for (const auto& e : host.events) n += e.size() > tone.size() && e.ends_with(" " + tone);
    return n;
  }
};

// A started editor (icons built, the initial state set) on the graphics
// screen, as draw mode has it.
struct DrawScreen : Screen {
  DrawScreen() {
    StartUpToTitle(*this, editor);
    sv.SetScreenMode(2);
    st().CursorX = 120;
    st().CursorY = 60;
    st().DrawColour = 1;
  }
  EditorState& st() { return editor.state(); }
  Editor editor{sv};
};

Memory OutlinePicture() {
  Screen s;
  s.Outline();
  return s.Shown();
}
Memory FilledPicture() {
  Screen s;
  s.Filled();
  return s.Shown();
}

TEST(FillAndUndo, AClosedOutlineIsFilledUndoneAndRedone) {
  DrawScreen e;
  e.Outline();
  e.editor.FillAtCursor();
  EXPECT_EQ(Differences(e.Shown(), FilledPicture()), "");
  EXPECT_EQ(Differences(Screen::Of(e.st().PictureBuffer), OutlinePicture()), "");
  EXPECT_EQ(e.st().UndoState, 0);
  EXPECT_EQ(e.Tones("tone 20000 1"), 0);  // the fill itself is silent

  e.st().ForegroundColour = 0;  // shown as colour 1
  const Memory expected[] = {OutlinePicture(), FilledPicture(), OutlinePicture(), FilledPicture()};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    e.editor.ToggleUndo();
    EXPECT_EQ(Differences(e.Shown(), expected[i]), "");
    EXPECT_EQ(e.st().UndoState, i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(e.machine.adapter().colourSelect, 1);
  }
  EXPECT_EQ(e.Tones("tone 20000 1"), 4);
}

TEST(FillAndUndo, UndoAfterAFillAndAStrokeTakesBackBoth) {
  DrawScreen e;
  e.Outline();
  e.editor.FillAtCursor();
  // A pencil stroke outside the box, through the key table.
  e.st().CursorX = 200;
  e.st().CursorY = 100;
  e.st().PenDown = 1;
  e.editor.HandleDrawKey("6");
  Memory both;
  {
    Screen s;
    s.Filled();
    s.sv.DrawLine({200, 100}, {210, 100}, 1, std::nullopt, 0);
    both = s.Shown();
  }
  EXPECT_EQ(Differences(e.Shown(), both), "");
  e.editor.ToggleUndo();
  EXPECT_EQ(Differences(e.Shown(), OutlinePicture()), "");
  e.editor.ToggleUndo();
  EXPECT_EQ(Differences(e.Shown(), both), "");
}

TEST(FillAndUndo, InvertingAfterAFillReplacesTheSnapshot) {
  DrawScreen e;
  e.Outline();
  e.editor.FillAtCursor();
  e.editor.HandleDrawKey(std::string{'\0', '>'});  // F4, pen up
  Screen inverted;
  inverted.Filled();
  inverted.Invert();
  EXPECT_EQ(Differences(e.Shown(), inverted.Shown()), "");
  EXPECT_EQ(e.st().UndoState, 0);
  e.editor.ToggleUndo();
  EXPECT_EQ(Differences(e.Shown(), inverted.Shown()), "");
}

TEST(FillAndUndo, UndoWithNothingToGoBackToOnlySoundsLow) {
  DrawScreen e;
  e.Outline();
  e.st().UndoState = 2;
  e.editor.ToggleUndo();
  EXPECT_EQ(Differences(e.Shown(), OutlinePicture()), "");
  EXPECT_EQ(e.st().UndoState, 2);
  EXPECT_EQ(e.Tones("tone 39 1"), 1);
  EXPECT_EQ(e.Tones("tone 20000 1"), 0);
}

TEST(FillAndUndo, FillingForegroundWithTheSolidPatternChangesNothingButTakesASnapshot) {
  DrawScreen e;
  e.Outline();
  e.st().CursorX = 100;  // on the outline
  e.editor.FillAtCursor();
  EXPECT_EQ(Differences(e.Shown(), OutlinePicture()), "");
  EXPECT_EQ(Differences(Screen::Of(e.st().PictureBuffer), OutlinePicture()), "");
  EXPECT_EQ(e.st().UndoState, 0);
}

TEST(FillAndUndo, AForegroundAreaIsBoundedByBackgroundAndTakesThePattern) {
  DrawScreen e;
  e.Filled();
  e.sv.DrawLine({300, 50}, {340, 80}, 1, std::nullopt, 2);  // another area, not touching
  e.st().TilePattern = "\x55\xAA";
  e.editor.FillAtCursor();
  Screen want;
  want.sv.DrawLine({300, 50}, {340, 80}, 1, std::nullopt, 2);
  for (int y = 50; y <= 80; ++y)
    for (int x = 100; x <= 140; ++x) {
      const int byte = y % 2 == 0 ? 0x55 : 0xAA;  // the pattern is aligned to the screen
      if ((byte >> (7 - x % 8)) & 1)
        want.sv.SetPixel({static_cast<double>(x), static_cast<double>(y)});
    }
  EXPECT_EQ(Differences(e.Shown(), want.Shown()), "");
}

}  // namespace
}  // namespace zumbrix::testing
