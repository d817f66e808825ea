// The fill at the cursor and the one-step undo, in process on a started
// editor's graphics screen: the screen is compared with a picture drawn on a
// second screen with the services.
#include "draw/fill_undo.h"

#include <gtest/gtest.h>

#include "draw/draw_mode.h"
#include "tests/pixels.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

using pictures::UndoSource;
using services::Point;

// The pictures of the tests: a box outline, and the same box filled.
void DrawOutline(services::Services& sv) {
  sv.DrawLine({100, 50}, {140, 80}, 1, std::nullopt, services::LineKind::kBox);
}
void DrawFilled(services::Services& sv) {
  sv.DrawLine({100, 50}, {140, 80}, 1, std::nullopt, services::LineKind::kFilledBox);
}

int Tones(const TestHost& host, const std::string& tone) {
  const auto trace = host.Trace();
  return static_cast<int>(std::count(trace.begin(), trace.end(), tone));
}

struct Screen : ServicesFixture {
  Screen() { sv.SetScreenMode(2); }
  void Invert() {
    services::FullScreenBlock picture{};
    sv.GetBlock({0, 0}, {639, 199}, picture);
    sv.PutBlock({0, 0}, picture, services::kInvert);
  }
  const Memory& Shown() const { return machine.adapter().memory; }
  // What a full-screen block holds, put on a fresh screen.
  static Memory Of(const services::FullScreenBlock& block) {
    Screen s;
    s.sv.PutBlock({0, 0}, block, services::kCopy);
    return s.Shown();
  }
};

// A started editor (icons built, the initial state set) on the graphics
// screen, as draw mode has it.
struct DrawScreen : StartedEditor {
  DrawScreen() : StartedEditor(kGraphics) {
    st().cursor.CursorX = 120;
    st().cursor.CursorY = 60;
    st().cursor.DrawColour = 1;
  }
  const Memory& Shown() const { return machine.adapter().memory; }
};

Memory OutlinePicture() {
  Screen s;
  DrawOutline(s.sv);
  return s.Shown();
}
Memory FilledPicture() {
  Screen s;
  DrawFilled(s.sv);
  return s.Shown();
}

TEST(FillAndUndo, AClosedOutlineIsFilledUndoneAndRedone) {
  DrawScreen e;
  DrawOutline(e.sv);
  draw::FillAtCursor(e.editor);
  EXPECT_EQ(ScreenDifferences(e.Shown(), FilledPicture()), "");
  EXPECT_EQ(ScreenDifferences(Screen::Of(e.st().pictures.PictureBuffer), OutlinePicture()), "");
  EXPECT_EQ(e.st().pictures.UndoState, UndoSource::kPictureBuffer);
  EXPECT_EQ(Tones(e.host, "tone 20000 1"), 0);  // the fill itself is silent

  e.st().settings.ForegroundColour = 0;  // shown as colour 1
  const Memory expected[] = {OutlinePicture(), FilledPicture(), OutlinePicture(), FilledPicture()};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    draw::ToggleUndo(e.editor);
    EXPECT_EQ(ScreenDifferences(e.Shown(), expected[i]), "");
    EXPECT_EQ(e.st().pictures.UndoState,
              i % 2 == 0 ? UndoSource::kUndoImage : UndoSource::kPictureBuffer);
    EXPECT_EQ(e.machine.adapter().colourSelect, 1);
  }
  EXPECT_EQ(Tones(e.host, "tone 20000 1"), 4);
}

TEST(FillAndUndo, UndoAfterAFillAndAStrokeTakesBackBoth) {
  DrawScreen e;
  DrawOutline(e.sv);
  draw::FillAtCursor(e.editor);
  // A pencil stroke outside the box, through the key table.
  e.st().cursor.CursorX = 200;
  e.st().cursor.CursorY = 100;
  e.st().draw.PenDown = true;
  HandleKey(draw::DrawModeLoop().keys, e.editor, "6");
  Memory both;
  {
    Screen s;
    DrawFilled(s.sv);
    s.sv.DrawLine({200, 100}, {210, 100}, 1, std::nullopt, services::LineKind::kLine);
    both = s.Shown();
  }
  EXPECT_EQ(ScreenDifferences(e.Shown(), both), "");
  draw::ToggleUndo(e.editor);
  EXPECT_EQ(ScreenDifferences(e.Shown(), OutlinePicture()), "");
  draw::ToggleUndo(e.editor);
  EXPECT_EQ(ScreenDifferences(e.Shown(), both), "");
}

TEST(FillAndUndo, InvertingAfterAFillReplacesTheSnapshot) {
  DrawScreen e;
  DrawOutline(e.sv);
  draw::FillAtCursor(e.editor);
  HandleKey(draw::DrawModeLoop().keys, e.editor, std::string{'\0', scan::kF4});  // pen up
  Screen inverted;
  DrawFilled(inverted.sv);
  inverted.Invert();
  EXPECT_EQ(ScreenDifferences(e.Shown(), inverted.Shown()), "");
  EXPECT_EQ(e.st().pictures.UndoState, UndoSource::kPictureBuffer);
  draw::ToggleUndo(e.editor);
  EXPECT_EQ(ScreenDifferences(e.Shown(), inverted.Shown()), "");
}

TEST(FillAndUndo, UndoWithNothingToGoBackToOnlySoundsLow) {
  // With the sound effects off the low tone falls silent too.
  for (const bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    DrawScreen e;
    DrawOutline(e.sv);
    e.st().pictures.UndoState = UndoSource::kNothing;
    e.st().settings.SoundEffects = effects;
    e.host.events.clear();
    draw::ToggleUndo(e.editor);
    EXPECT_EQ(ScreenDifferences(e.Shown(), OutlinePicture()), "");
    EXPECT_EQ(e.st().pictures.UndoState, UndoSource::kNothing);
    EXPECT_EQ(e.host.Trace(), std::vector<std::string>{effects ? "tone 39 1" : "quiet"});
  }
}

TEST(FillAndUndo, FillingForegroundWithTheSolidPatternChangesNothingButTakesASnapshot) {
  DrawScreen e;
  DrawOutline(e.sv);
  e.st().cursor.CursorX = 100;  // on the outline
  draw::FillAtCursor(e.editor);
  EXPECT_EQ(ScreenDifferences(e.Shown(), OutlinePicture()), "");
  EXPECT_EQ(ScreenDifferences(Screen::Of(e.st().pictures.PictureBuffer), OutlinePicture()), "");
  EXPECT_EQ(e.st().pictures.UndoState, UndoSource::kPictureBuffer);
}

TEST(FillAndUndo, AForegroundAreaIsBoundedByBackgroundAndTakesThePattern) {
  DrawScreen e;
  DrawFilled(e.sv);
  e.sv.DrawLine({300, 50}, {340, 80}, 1, std::nullopt,
                services::LineKind::kFilledBox);  // another area, not touching
  e.st().tiles.TilePattern = "\x55\xAA";
  draw::FillAtCursor(e.editor);
  Screen want;
  want.sv.DrawLine({300, 50}, {340, 80}, 1, std::nullopt, services::LineKind::kFilledBox);
  for (int y = 50; y <= 80; ++y)
    for (int x = 100; x <= 140; ++x) {
      const int byte = y % 2 == 0 ? 0x55 : 0xAA;  // the pattern is aligned to the screen
      if ((byte >> (7 - x % 8)) & 1)
        want.sv.SetPixel({static_cast<double>(x), static_cast<double>(y)});
    }
  EXPECT_EQ(ScreenDifferences(e.Shown(), want.Shown()), "");
}

}  // namespace
}  // namespace zumbrix::testing
