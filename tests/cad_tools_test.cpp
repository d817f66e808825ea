// CAD mode's tools through the harness: chains and fans of committed lines,
// the undo that swaps back and forth, and the circle tool with its radius,
// aspect, preview, help and cancel; the cancel's black screen in process.
#include "cad/cad_tools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/canvas.h"
#include "tests/draw_run.h"
#include "tests/harness_runner.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

using services::Point;

struct Segment {
  Point from, to;
};

TEST(CommitLine, ChainsFansAndTheAnchor) {
  struct Case {
    const char* keys;
    std::vector<Segment> lines;
    Point anchor;
  };
  const Case cases[] = {
      // "0" and Ins draw and move the anchor to the line's end: a chain.
      {"6660", {{{320, 100}, {350, 100}}}, {350, 100}},
      {"666{Ins}222{Ins}", {{{320, 100}, {350, 100}}, {{350, 100}, {350, 130}}}, {350, 130}},
      {"{Right*3}{Down}0{Right*7}{Down*2}0",
       {{{320, 100}, {323, 101}}, {{323, 101}, {330, 103}}},
       {330, 103}},
      // Space draws and leaves the anchor: a fan.
      {"666 222 ", {{{320, 100}, {350, 100}}, {{320, 100}, {350, 130}}}, {320, 100}},
      // Twice the same line.
      {"666  ", {{{320, 100}, {350, 100}}}, {320, 100}},
      // Enter moves the anchor without drawing; Space at once then draws one
      // pixel.
      {"666{Enter}222 ", {{{350, 100}, {350, 130}}}, {350, 100}},
      {"{Enter} ", {{{320, 100}, {320, 100}}}, {320, 100}},
      {"{9*3}{Enter}{Up*2}{Right*7} ", {{{350, 70}, {357, 68}}}, {350, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(std::string(c.keys) + "{Esc}");
    Canvas want;
    for (const Segment& s : c.lines) want.Line(s.from, s.to);
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
    EXPECT_EQ(d.st().cursor.SegmentEndX, c.anchor.x);
    EXPECT_EQ(d.st().cursor.SegmentEndY, c.anchor.y);
  }
  // In the background colour a commit erases.
  const StateRun erase = RunCad("{F4}-666 {Esc}");
  Canvas erased;
  erased.Fill();
  erased.Line({320, 100}, {350, 100}, 0);
  EXPECT_EQ(PictureDifferences(erase.st().pictures.PictureBuffer, erased.Picture()), "");
}

TEST(CadUndo, OnlyTheLastChangeSwapsBackAndForth) {
  // The pictures of the cases, by the letters of their parts: a (the first
  // line), b (the second), c (a circle), i (inverted).
  const auto picture = [](const std::string& parts) {
    Canvas c;
    if (parts.find('i') != std::string::npos) c.Fill();
    const double colour = parts.find('i') != std::string::npos ? 0 : 1;
    if (parts.find('a') != std::string::npos) c.Line({320, 100}, {350, 100}, colour);
    if (parts.find('b') != std::string::npos) c.Line({320, 100}, {380, 70}, colour);
    if (parts.find('c') != std::string::npos) c.sv.DrawCircle({380, 70}, 25, colour, 0.5);
    return c.Picture();
  };
  struct Case {
    const char* keys;
    const char* picture;
    const char* undoImage;
  };
  const Case cases[] = {
      {"666 .", "", "a"},
      {"666 ..", "a", ""},
      {"666 {Del}{Del}{Del}", "", "a"},
      // Only the second line is undone and redone; the first stays.
      {"666 999 .", "a", "ab"},
      {"666 999 ..", "ab", "a"},
      // The second commit of the same line replaced the undo's picture with
      // the line itself.
      {"666  .", "a", "a"},
      // Each start of the circle tool keeps the picture from before it, also
      // when the circle is cancelled: the undo then swaps two equal pictures.
      {"666 999 *{Esc}.", "ab", "ab"},
      {"666 999 * .", "ab", "abc"},
      // F4 leaves the undo's picture alone: undone, the picture from before
      // the last commit comes back, not inverted.
      {"666 {F4}.", "", "ai"},
      {"666 {F4}..", "ai", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(std::string(c.keys) + "{Esc}");
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, picture(c.picture)), "");
    EXPECT_EQ(PictureDifferences(d.st().pictures.UndoImage, picture(c.undoImage)), "");
    EXPECT_EQ(d.st().pictures.UndoState, pictures::UndoSource::kUndoImage);
    EXPECT_TRUE(d.run.Traced("tone 20000 1"));
  }
}

TEST(CadUndo, BeforeAnyChangeOnlyBuzzes) {
  for (const char* undo : {".", "{Del}"}) {
    SCOPED_TRACE(undo);
    const StateRun d = RunCad(std::string("666") + undo + "4{Esc}");
    const std::string key = std::string("key ") + undo;
    EXPECT_EQ(Between(d.run.trace, key, "key 4"), std::vector<std::string>{"tone 39 1"});
    EXPECT_EQ(d.st().pictures.UndoState, pictures::UndoSource::kNothing);
    Canvas blank;
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, blank.Picture()), "");
  }
}

struct CircleCase {
  const char* keys;  // after "*"
  Point centre;
  int radius;
  double aspect;
};

TEST(CircleTool, SpaceDrawsTheSizedCircleIntoThePicture) {
  const CircleCase cases[] = {
      {"", {320, 100}, 25, 0.5},
      {"4", {320, 100}, 15, 0.5},
      {"6{Right}", {320, 100}, 36, 0.5},
      {"{Left*3}", {320, 100}, 22, 0.5},
      {"8", {320, 100}, 25, 0.6},
      {"{Up}{Up}", {320, 100}, 25, 0.52},
      {"{Down}", {320, 100}, 25, 0.49},
      // Above 1 the vertical radius is the larger.
      {"{8*6}", {320, 100}, 25, 1.1},
      // Below 0 the aspect wraps round.
      {"{2*6}", {320, 100}, 25, -0.1},
      // Larger than the screen: what falls on it is drawn.
      {"{6*40}", {320, 100}, 425, 0.5},
      {"{6*40}{8*5}", {320, 100}, 425, 1.0},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(std::string("*") + c.keys + " {Esc}");
    Canvas want;
    want.sv.DrawCircle(c.centre, c.radius, 1, c.aspect);
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
    EXPECT_EQ(d.st().circleTool.CircleRadius, c.radius);
  }
  // Round the cursor, in the drawing colour.
  const StateRun moved = RunCad("{F4}-{6*5}{2*3}* {Esc}");
  Canvas erased;
  erased.Fill();
  erased.sv.DrawCircle({370, 130}, 25, 0, 0.5);
  EXPECT_EQ(PictureDifferences(moved.st().pictures.PictureBuffer, erased.Picture()), "");
}

// The run stops inside the tool's poll: the screen shows the preview circle
// over the picture.
TEST(CircleTool, ThePreviewShowsAtThePollAndTheRadiusNeverFallsBelowOne) {
  const CircleCase cases[] = {
      {"4", {320, 100}, 15, 0.5},        {"44", {320, 100}, 5, 0.5},
      {"444", {320, 100}, 1, 0.5},  // 5 - 10 = -5, raised to 1
      {"444{Left}", {320, 100}, 1, 0.5}, {"444{Right}", {320, 100}, 2, 0.5},
      {"{Left*30}", {320, 100}, 1, 0.5}, {"4444{6*3}", {320, 100}, 31, 0.5},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(std::string("666 *") + c.keys);
    EXPECT_EQ(d.st().circleTool.CircleRadius, c.radius);
    Canvas line;
    line.Line({320, 100}, {350, 100});
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, line.Picture()), "");
    line.sv.DrawCircle({350, 100}, c.radius, 1, c.aspect);
    EXPECT_EQ(ScreenDifferences(d.run.memory, line.Memory()), "");
  }
}

TEST(CircleTool, TheAspectIsSinglePrecisionAddedStepByStep) {
  struct Case {
    const char* keys;
    float aspect;
  };
  const Case cases[] = {
      // 0.5 - 0.1 five times in single precision: 2^-26 (about 1.5e-8), not 0.
      {"{2*5}", 0x1p-26f},
      {"{Down*50}", 0x1.ap-23f},
      {"{8*5}", 0x1.000002p+0f},
      {"{2*6}", -0x1.999996p-4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(std::string("*") + c.keys);
    EXPECT_EQ(d.st().circleTool.CircleAspect, c.aspect);
  }
  // Near 0 the ellipse is flat: its vertical radius is 0.
  const StateRun flat = RunCad("*{2*5}");
  Canvas want;
  want.Line({295, 100}, {345, 100});
  EXPECT_EQ(ScreenDifferences(flat.run.memory, want.Memory()), "");
}

TEST(CircleTool, HelpKeepsTheRadiusAndTheAspect) {
  for (const char* f1 : {";", "{F1}"}) {
    SCOPED_TRACE(f1);
    EXPECT_TRUE(ShowsResourceScreen(RunCad(std::string("*68") + f1).run, "zumb.006"));
    const StateRun d = RunCad(std::string("*68") + f1 + "x {Esc}");
    const std::string key = std::string(f1) == ";" ? "key ;" : "key {F1}";
    EXPECT_TRUE(InOrder(Between(d.run.trace, key, "key x"), {"tone 2500 1", "mode 0 80"}));
    Canvas want;
    want.sv.DrawCircle({320, 100}, 35, 1, 0.6);
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  }
}

TEST(CircleTool, NoOtherKeyActsInTheTool) {
  // Not the sound switch, the colours, the chooser, the inversion, the
  // cursor keys' other meanings, nor the commit and undo keys.
  const StateRun d = RunCad("*<{F2}={F3}>{F4}-+/0.{Del}{Ins}{Home}{PgDn}13579{Enter}a {Esc}");
  EXPECT_EQ(d.st().settings.SoundEffects, true);
  for (const auto& e : Between(d.run.trace, "key <", "key {Space}"))
    EXPECT_EQ(e.rfind("key", 0), 0u) << e;
  Canvas want;
  want.sv.DrawCircle({320, 100}, 25, 1, 0.5);
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  EXPECT_EQ(d.st().cursor.CursorX, 320);
  EXPECT_EQ(d.st().cursor.CursorY, 100);
}

TEST(CircleTool, EscCancelsWithTheScreenBlackWhileTheToneStarts) {
  StartedEditor e(StartedEditor::kGraphics);
  // The picture: a box, on the screen and in PictureBuffer, as CAD mode has
  // it when "*" is pressed.
  e.sv.DrawLine({100, 50}, {200, 120}, 1, std::nullopt, services::LineKind::kFilledBox);
  e.sv.GetBlock({0, 0}, {639, 199}, e.st().pictures.PictureBuffer);
  const services::FullScreenBlock before = e.st().pictures.PictureBuffer;
  e.st().cursor.CursorX = 150;
  e.st().cursor.CursorY = 80;
  e.st().settings.SoundEffects = true;
  bool black = false;
  e.host.onTrace = [&](std::string_view event) {
    if (event != "tone 10000 1") return;
    const Memory& shown = e.machine.adapter().memory;
    black = std::all_of(shown.begin(), shown.end(), [](std::uint8_t b) { return b == 0; });
  };
  e.host.keys = {"6", "\x1b"};
  cad::CircleTool(e.editor);
  EXPECT_TRUE(black);
  EXPECT_EQ(PictureDifferences(e.st().pictures.PictureBuffer, before), "");
  EXPECT_EQ(PictureDifferences(e.st().pictures.UndoImage, before), "");
  EXPECT_EQ(e.st().pictures.UndoState, pictures::UndoSource::kUndoImage);

  // Through the whole editor: the redraw shows the picture again.
  const StateRun d = RunCad("666 *6{Esc}{Esc}");
  Canvas line;
  line.Line({320, 100}, {350, 100});
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, line.Picture()), "");
  EXPECT_TRUE(InOrder(d.run.trace, {"key {Esc}", "tone 10000 1", "key {Esc}", "tone 2500 1"}));
}

}  // namespace
}  // namespace zumbrix::testing
