// Draw mode, run whole through the harness from the menu: entry and Esc, the
// pencil, brush and spray steps with the pen up and down, the screen edges,
// the tool keys, the function keys, the cursor shown at every poll, and the
// key table's rows in process.
#include "draw/draw_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/draw_run.h"
#include "tests/pixels.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using services::Point;

struct Step {
  char digit;
  int dx, dy;
};
constexpr Step kSteps[] = {{'1', -10, 10}, {'2', 0, 10},    {'3', 10, 10}, {'4', -10, 0},
                           {'6', 10, 0},   {'7', -10, -10}, {'8', 0, -10}, {'9', 10, -10}};

TEST(DrawMode, EnteringAndLeavingAtOnceKeepsTheBlankPictureButCountsAsAChange) {
  const DrawRun d = RunDraw("{Esc}");
  EXPECT_EQ(d.st().pictures.PictureSaved, false);
  EXPECT_EQ(d.st().pictures.UndoState, pictures::UndoSource::kNothing);
  Canvas blank;
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, blank.Picture()), "");
  EXPECT_TRUE(InOrder(d.run.trace, {"tone 50 1", "tone 5000 1", "mode 2 80", "colour 15",
                                    "tone 500 1", "key {Esc}", "tone 2500 1", "mode 0 80"}));
  EXPECT_EQ(d.run.Char(11, 8), '*');  // back on the menu, the star on its first item
}

TEST(DrawMode, KeysTypedWhileAKeyIsHandledAreDropped) {
  // The help page's wait takes "x"; "666q" were typed while F1 was handled
  // and must not move the pen-down pencil.
  const DrawRun d = RunDraw("{Space}{F1}{ahead x666}q");
  EXPECT_TRUE(d.run.Traced("key x"));
  EXPECT_EQ(d.run.Count("key 6"), 0);
  EXPECT_EQ(d.st().cursor.CursorX, 320);
  Canvas blank;
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, blank.Picture()), "");
}

TEST(DrawMode, EscKeepsThePictureForTheNextVisit) {
  // A line, out to the menu, back in and out again: the second visit's
  // screen showed the line, since Esc takes the screen as it is.
  const DrawRun d = RunDraw("{Space}66{Esc}" + kIntoDrawMode + "{Esc}");
  Canvas want;
  want.Line({320, 100}, {340, 100});
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  EXPECT_EQ(d.st().pictures.PictureSaved, false);
}

TEST(DrawMode, PencilDigitsDrawTenPixelSegmentsWithThePenDownAndOnlyMoveWithItUp) {
  for (const Step& s : kSteps) {
    SCOPED_TRACE(std::string(1, s.digit));
    const DrawRun down = RunDraw(std::string("{Space}") + s.digit + "{Esc}");
    Canvas want;
    want.Line({320, 100}, {320.0 + s.dx, 100.0 + s.dy});
    EXPECT_EQ(PictureDifferences(down.st().pictures.PictureBuffer, want.Picture()), "");
    EXPECT_EQ(down.st().cursor.CursorX, 320 + s.dx);
    EXPECT_EQ(down.st().cursor.CursorY, 100 + s.dy);

    const DrawRun up = RunDraw(std::string(1, s.digit) + "{Esc}");
    Canvas blank;
    EXPECT_EQ(PictureDifferences(up.st().pictures.PictureBuffer, blank.Picture()), "");
    EXPECT_EQ(up.st().cursor.CursorX, 320 + s.dx);
    EXPECT_EQ(up.st().cursor.CursorY, 100 + s.dy);
  }
}

TEST(DrawMode, BrushAndSprayStepTwentyPixelsWithThePenUpAndTenWithItDown) {
  struct Case {
    const char* keys;
    int x, y;
  };
  const Case cases[] = {
      {"6", 330, 100},                // pencil, pen up
      {"{Tab}6", 340, 100},           // brush, pen up
      {"{Tab}7", 300, 80},            // brush, pen up, diagonally
      {"{S-Tab}6", 340, 100},         // spray, pen up
      {"{S-Tab}1", 300, 120},         // spray, pen up, diagonally
      {"{Tab}{Space}6", 330, 100},    // brush, pen down
      {"{S-Tab}{Space}6", 330, 100},  // spray, pen down
  };
  for (const Case& c : cases) {
    const DrawRun d = RunDraw(c.keys);
    EXPECT_EQ(d.st().cursor.CursorX, c.x) << c.keys;
    EXPECT_EQ(d.st().cursor.CursorY, c.y) << c.keys;
  }
}

TEST(DrawMode, TheBrushStampsASquareWhereverItArrivesWithThePenDown) {
  const DrawRun d = RunDraw("{Tab}{Space}6{Esc}");
  Canvas want;
  want.Box({320, 100}, {330, 110});
  want.Box({330, 100}, {340, 110});
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  // Erasing: the square is cleared out of a filled screen.
  const DrawRun erase = RunDraw("{F4}-{Tab}{Space}{Esc}");
  Canvas erased;
  erased.Box({0, 0}, {639, 199});
  erased.Box({320, 100}, {330, 110}, 0);
  EXPECT_EQ(PictureDifferences(erase.st().pictures.PictureBuffer, erased.Picture()), "");
}

TEST(DrawMode, TheBrushIsHeldAt629And189WithoutATone) {
  struct Case {
    std::string keys;
    int x, y;
    Point from, to;  // the two squares stamped
  };
  const Case cases[] = {
      // 320 + 15 x 20 = 620, five single steps to 625; the digit takes it to 635.
      {"{Tab}" + Times("6", 15) + "{Right*5}{Space}6{Esc}", 629, 100, {625, 100}, {629, 100}},
      // 100 + 4 x 20 = 180, then 185; the digit takes it to 195.
      {"{Tab}" + Times("2", 4) + "{Down*5}{Space}2{Esc}", 320, 189, {320, 185}, {320, 189}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const DrawRun d = RunDraw(c.keys);
    EXPECT_EQ(d.st().cursor.CursorX, c.x);
    EXPECT_EQ(d.st().cursor.CursorY, c.y);
    EXPECT_EQ(d.run.Count("tone 100 1"), 0);
    Canvas want;
    want.Box(c.from, {c.from.x + 10, c.from.y + 10});
    want.Box(c.to, {c.to.x + 10, c.to.y + 10});
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  }
}

TEST(DrawMode, PencilAtTheRightEdgeLimitsTheSegmentBeforeDrawingIt) {
  // 32 steps of 10 reach 640, brought back to 639 with a tone; the segment's
  // end is limited to 639 with another before the line is drawn.
  struct Case {
    char digit;
    Point end;  // the segment as drawn, from (639, 100); the cursor stays at its end
  };
  for (const Case c : {Case{'6', {639, 100}}, Case{'3', {639, 110}}, Case{'9', {639, 90}}}) {
    SCOPED_TRACE(std::string(1, c.digit));
    const DrawRun d = RunDraw(Times("6", 32) + "{Space}" + c.digit + "{Esc}");
    EXPECT_EQ(d.st().cursor.CursorX, c.end.x);
    EXPECT_EQ(d.st().cursor.CursorY, c.end.y);
    EXPECT_EQ(d.run.Count("tone 100 1"), 2);
    Canvas want;
    want.Line({639, 100}, c.end);
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  }
}

TEST(DrawMode, ACursorKeyWithThePenDownOffTheScreenDrawsNothing) {
  // To (0, 0) with the pen up, then Home with the pen down: (-1, -1) is off
  // the screen, so no pixel, and both coordinates come back with a tone each.
  const DrawRun d = RunDraw(Times("7", 10) + Times("4", 22) + "{Space}{Home}{Esc}");
  EXPECT_EQ(d.st().cursor.CursorX, 0);
  EXPECT_EQ(d.st().cursor.CursorY, 0);
  EXPECT_EQ(d.run.Count("tone 100 1"), 2);
  Canvas blank;
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, blank.Picture()), "");
}

TEST(DrawMode, CursorKeysWithThePenDownPlotAtTheNewPosition) {
  struct Arrow {
    const char* key;
    int dx, dy;
  };
  const Arrow arrows[] = {{"{Home}", -1, -1}, {"{Up}", 0, -1},   {"{PgUp}", 1, -1},
                          {"{Left}", -1, 0},  {"{Right}", 1, 0}, {"{End}", -1, 1},
                          {"{Down}", 0, 1},   {"{PgDn}", 1, 1}};
  for (const Arrow& a : arrows) {
    SCOPED_TRACE(a.key);
    const DrawRun down = RunDraw(std::string("{Space}") + a.key + "{Esc}");
    Canvas want;
    want.sv.SetPixel({320.0 + a.dx, 100.0 + a.dy});
    EXPECT_EQ(PictureDifferences(down.st().pictures.PictureBuffer, want.Picture()), "");
    EXPECT_EQ(down.st().cursor.CursorX, 320 + a.dx);
    EXPECT_EQ(down.st().cursor.CursorY, 100 + a.dy);
    const DrawRun up = RunDraw(std::string(a.key) + "{Esc}");
    Canvas blank;
    EXPECT_EQ(PictureDifferences(up.st().pictures.PictureBuffer, blank.Picture()), "");
  }
}

TEST(DrawMode, ToolKeysCycleAndLiftThePen) {
  struct Case {
    const char* keys;
    draw::Tool tool;
    bool pen;
  };
  using enum draw::Tool;
  const Case cases[] = {
      {"{Space}", kPencil, true},
      {"{Space}{Space}", kPencil, false},
      {"{S-Tab}", kSpray, false},
      {"{^O}", kSpray, false},  // Ctrl-O ends in character 15, like Shift-Tab
      {"{S-Tab}{Tab}", kPencil, false},
      {"{Tab}{Tab}{Tab}", kPencil, false},
      {"{Space}{Tab}", kBrush, false},
      {"{Tab}{Space}{S-Tab}", kPencil, false},
      {"{Tab}{Space}{^O}{^O}", kSpray, false},
  };
  for (const Case& c : cases) {
    const DrawRun d = RunDraw(c.keys);
    EXPECT_EQ(d.st().draw.DrawTool, c.tool) << c.keys;
    EXPECT_EQ(d.st().draw.PenDown, c.pen) << c.keys;
  }
}

TEST(DrawMode, FiveAndKeysWithoutARowDoNothingButTheAfterKeySteps) {
  const DrawRun d = RunDraw("{Space}5a={F6}{Esc}");
  // F6 is extended: with the pen down it plots at the cursor; the rest do nothing.
  Canvas want;
  want.sv.SetPixel({320, 100});
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  EXPECT_EQ(d.st().cursor.CursorX, 320);
  EXPECT_EQ(d.st().cursor.CursorY, 100);
  const auto during = Between(d.run.trace, "key 5", "key {Esc}");
  for (const auto& e : during) EXPECT_EQ(e.rfind("key", 0), 0u) << e;  // no tone, no mode switch
}

TEST(DrawMode, WithTheSprayAndThePenDownEveryKeySprays) {
  // The first spray (on Space) makes the count 1, "5" another; "a" another.
  const DrawRun d = RunDraw("{S-Tab}{Space}5a");
  EXPECT_EQ(d.st().draw.SprayCount, 3);
  const DrawRun up = RunDraw("{S-Tab}5a");
  EXPECT_EQ(up.st().draw.SprayCount, 0);
}

TEST(DrawMode, TheSprayCountIsKeptFromOneVisitToTheNext) {
  const DrawRun d = RunDraw("{S-Tab}{Space}5{Esc}" + kIntoDrawMode + "{S-Tab}{Space}");
  EXPECT_EQ(d.st().draw.SprayCount, 3);
}

TEST(DrawMode, TheSoundSwitchIsHeardBothWaysAndSilencesTheEffects) {
  for (const char* f2 : {"<", "{F2}"}) {
    SCOPED_TRACE(f2);
    const std::string k = f2;
    const DrawRun d = RunDraw(k + "+" + k + "+");
    EXPECT_TRUE(
        InOrder(d.run.trace, {"tone 500 1", "tone 2500 1", "quiet", "tone 2500 1", "tone 9999 1"}));
    EXPECT_EQ(d.run.Count("tone 2500 1"), 2);  // one switch per key, not two
    EXPECT_EQ(d.st().settings.SoundEffects, true);
  }
  // The switch ends the handling: F2 with the pen down plots nothing.
  const DrawRun pen = RunDraw("{Space}{F2}{F2}{Esc}");
  Canvas blank;
  EXPECT_EQ(PictureDifferences(pen.st().pictures.PictureBuffer, blank.Picture()), "");
}

TEST(DrawMode, SemicolonActsAsF1AndShowsTheDrawHelp) {
  for (const char* f1 : {";", "{F1}"}) {
    SCOPED_TRACE(f1);
    // "x" is the key that closes the help page.
    EXPECT_TRUE(ShowsResourceScreen(RunDraw(std::string("{Space}6") + f1).run, "zumb.002"));
    const DrawRun d = RunDraw(std::string("{Space}6") + f1 + "x{Esc}");
    const std::string key = std::string(f1) == ";" ? "key ;" : "key {F1}";
    EXPECT_TRUE(InOrder(Between(d.run.trace, key, "key x"), {"tone 2500 1", "mode 0 80"}));
    EXPECT_TRUE(InOrder(Between(d.run.trace, "key x", "key {Esc}"), {"mode 2 80"}));
    // Draw mode goes on with its picture as it was.
    Canvas want;
    want.Line({320, 100}, {330, 100});
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  }
}

TEST(DrawMode, OnlyTheExtendedF3OpensTheColourChooser) {
  const DrawRun f3 = RunDraw("{F3}7{Enter}{Esc}");
  EXPECT_EQ(f3.st().settings.ForegroundColour, 7);
  EXPECT_TRUE(InOrder(Between(f3.run.trace, "key {F3}", "key {Esc}"),
                      {"mode 0 80", "mode 2 80", "colour 7"}));
  // Had "=" opened the chooser, it would still be waiting for Enter.
  const DrawRun plain = RunDraw("=7{Esc}");
  EXPECT_EQ(plain.st().settings.ForegroundColour, 15);
  EXPECT_FALSE(InOrder(Between(plain.run.trace, "key =", "key {Esc}"), {"mode 0 80"}));
}

TEST(DrawMode, F4InvertsThePictureInPlace) {
  const DrawRun up = RunDraw("{Space}6{Space}{F4}{Esc}");
  Canvas want;
  want.Box({0, 0}, {639, 199});
  want.Line({320, 100}, {330, 100}, 0);
  EXPECT_EQ(PictureDifferences(up.st().pictures.PictureBuffer, want.Picture()), "");
  EXPECT_EQ(up.st().pictures.UndoState, pictures::UndoSource::kNothing);
  // With the pen down F4 is still an extended key when it reaches the last
  // row: the cursor point is plotted into the inverted picture.
  const DrawRun down = RunDraw("{Space}6{F4}{Esc}");
  want.sv.SetPixel({330, 100});
  EXPECT_EQ(PictureDifferences(down.st().pictures.PictureBuffer, want.Picture()), "");
}

TEST(DrawMode, MinusErasesAndPlusDrawsAgain) {
  const DrawRun d = RunDraw("{F4}-{Space}6+{Space}{Space}6{Esc}");
  EXPECT_EQ(d.run.Count("tone 9999 1"), 2);
  Canvas want;
  want.Box({0, 0}, {639, 199});
  want.Line({320, 100}, {330, 100}, 0);
  want.Line({330, 100}, {340, 100});
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
}

TEST(DrawMode, FillAndUndoByTheirKeys) {
  // A closed outline drawn with the pencil, then the cursor inside it.
  const std::string outline = "{Space}666222444888{Space}3";
  Canvas drawn;
  drawn.sv.DrawLine({320, 100}, {350, 130}, 1, std::nullopt, services::LineKind::kBox);
  Canvas filled;
  filled.Box({320, 100}, {350, 130});
  struct Case {
    const char* keys;
    Canvas* picture;
    pictures::UndoSource undo;
  };
  using enum pictures::UndoSource;
  const Case cases[] = {
      {"0", &filled, kPictureBuffer},
      {"0.", &drawn, kUndoImage},
      {"0..", &filled, kPictureBuffer},
      {"{Ins}{Del}", &drawn, kUndoImage},
      {"{Ins}{Del}{Del}", &filled, kPictureBuffer},
  };
  for (const Case& c : cases) {
    const DrawRun d = RunDraw(outline + c.keys + "{Esc}");
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, c.picture->Picture()), "")
        << c.keys;
    EXPECT_EQ(d.st().pictures.UndoState, c.undo) << c.keys;
  }
  // Undo as the first key: only the low tone.
  const DrawRun first = RunDraw("{Del}{Esc}");
  EXPECT_EQ(Between(first.run.trace, "key {Del}", "key {Esc}"),
            std::vector<std::string>{"tone 39 1"});
}

// A run that stops while draw mode waits ends inside the poll, with the
// cursor on the screen: that is what a frame taken at the poll shows.
TEST(DrawMode, TheCursorShowsAtEveryPollOverAnUnchangedPicture) {
  using Icon = services::ConstBlockSpan (*)(const hub::IconSet&);
  struct Case {
    const char* keys;
    Icon icon;
    Point at;
  };
  const Case cases[] = {
      {"",
       [](const hub::IconSet& i) -> services::ConstBlockSpan { return i.Crosshair.Whole; },
       {313, 96}},
      {"{Space}",
       [](const hub::IconSet& i) -> services::ConstBlockSpan { return i.PenCrosshair.Whole; },
       {313, 96}},
      {"{Tab}",
       [](const hub::IconSet& i) -> services::ConstBlockSpan { return i.BrushIcon; },
       {320, 100}},
      {"{S-Tab}",
       [](const hub::IconSet& i) -> services::ConstBlockSpan { return i.SprayCanIcon; },
       {320, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A line under the cursor, and the cursor back at (320, 100): the dots of
    // the crosshair's arm fall on the line and clear it where they meet.
    const DrawRun d = RunDraw(std::string("{Space}6{Space}4") + c.keys);
    ASSERT_EQ(d.run.memory.size(), static_cast<std::size_t>(platform::kDisplayBytes));
    Canvas want;
    want.Line({320, 100}, {330, 100});
    want.sv.PutBlock(c.at, c.icon(d.st().icons), services::kXor);
    EXPECT_EQ(ScreenDifferences(d.run.memory, want.Memory()), "");
  }
}

// Headless screens show the hidden half of a pen-down icon's blink: what the
// brush and the spray have painted, and nothing over it.
TEST(DrawMode, WithThePenDownTheBrushAndTheSprayShowWhatTheyPaint) {
  const DrawRun brush = RunDraw("{Tab}{Space}6");
  Canvas stamped;
  stamped.Box({320, 100}, {330, 110});
  stamped.Box({330, 100}, {340, 110});
  EXPECT_EQ(ScreenDifferences(brush.run.memory, stamped.Memory()), "");

  // The same keys left with Esc: PictureBuffer holds the dots alone.
  const DrawRun spray = RunDraw("{S-Tab}{Space}6"), left = RunDraw("{S-Tab}{Space}6{Esc}");
  Canvas sprayed, blank;
  sprayed.sv.PutBlock({0, 0}, left.st().pictures.PictureBuffer, services::kCopy);
  EXPECT_NE(ScreenDifferences(sprayed.Memory(), blank.Memory()), "");
  EXPECT_EQ(ScreenDifferences(spray.run.memory, sprayed.Memory()), "");
}

// The brush's stamp goes down after the poll that shows the brush where it
// arrived: a screen taken at that poll lacks it, one taken after the program
// has run on for a tick has it.
TEST(DrawMode, AWaitLetsTheBrushStampWhereItArrived) {
  TempFolder dumps;
  const fs::path early = dumps.path() / "early.bin", waited = dumps.path() / "waited.bin";
  RunDraw("{Tab}{Space}6{mem " + early.string() + "}{wait 1}{mem " + waited.string() + "}");
  Canvas first, both;
  first.Box({320, 100}, {330, 110});
  both.Box({320, 100}, {330, 110});
  both.Box({330, 100}, {340, 110});
  EXPECT_EQ(ScreenDifferences(Slurp(early), first.Memory()), "");
  EXPECT_EQ(ScreenDifferences(Slurp(waited), both.Memory()), "");
}

// The key table in process, on a started editor's graphics screen.
struct DrawScreen : StartedEditor {
  DrawScreen() : StartedEditor(kGraphics) {}
  int Pixel(int x, int y) const { return MemoryPixel(machine.adapter().memory, x, y); }
};

Then HandleDrawKey(DrawScreen& e, const std::string& key) {
  return HandleKey(draw::DrawModeLoop().keys, e.editor, key);
}

TEST(DrawKeyTable, EveryToolPlotsOnACursorKeyWithThePenDown) {
  const std::pair<char, Point> arrows[] = {{'G', {-1, -1}}, {'H', {0, -1}}, {'I', {1, -1}},
                                           {'K', {-1, 0}},  {'M', {1, 0}},  {'O', {-1, 1}},
                                           {'P', {0, 1}},   {'Q', {1, 1}}};
  for (const draw::Tool tool : {draw::Tool::kPencil, draw::Tool::kBrush, draw::Tool::kSpray}) {
    for (const auto& [scan, step] : arrows) {
      SCOPED_TRACE(std::to_string(static_cast<int>(tool)) + " " + scan);
      DrawScreen e;
      e.st().draw.DrawTool = tool;
      e.st().draw.PenDown = true;
      e.st().cursor.DrawColour = 1;
      e.st().cursor.CursorX = 100;
      e.st().cursor.CursorY = 50;
      EXPECT_NE(HandleDrawKey(e, std::string{'\0', scan}), Then::kLeave);
      EXPECT_EQ(e.st().cursor.CursorX, 100 + step.x);
      EXPECT_EQ(e.st().cursor.CursorY, 50 + step.y);
      EXPECT_EQ(e.Pixel(static_cast<int>(100 + step.x), static_cast<int>(50 + step.y)), 1);
      // The same key typed plainly is no cursor key.
      HandleDrawKey(e, std::string{scan});
      EXPECT_EQ(e.st().cursor.CursorX, 100 + step.x);
      EXPECT_EQ(e.st().cursor.CursorY, 50 + step.y);
    }
  }
}

TEST(DrawKeyTable, OnlyEscLeaves) {
  DrawScreen e;
  for (const std::string& key : {std::string("\t"), std::string{'\0', '\x0f'}, std::string("6"),
                                 std::string(" "), std::string("<"), std::string("5")})
    EXPECT_NE(HandleDrawKey(e, key), Then::kLeave);
  EXPECT_EQ(HandleDrawKey(e, "\x1b"), Then::kLeave);
}

// The icon as the user sees it while draw mode waits: with the pen up always
// on; with the brush's or the spray's pen down only in the shown half of its
// blink, over what the tool has painted.
TEST(DrawCursor, ThePenDownIconBlinksOverThePaint) {
  using Icon = services::ConstBlockSpan (*)(const hub::IconSet&);
  const Icon brushBlock = [](const hub::IconSet& i) -> services::ConstBlockSpan {
    return i.BrushBlock;
  };
  const Icon mist = [](const hub::IconSet& i) -> services::ConstBlockSpan {
    return i.SprayMistIcon;
  };
  const Icon brushIcon = [](const hub::IconSet& i) -> services::ConstBlockSpan {
    return i.BrushIcon;
  };
  struct Case {
    draw::Tool tool;
    bool pen, shown;
    Icon icon;  // what shows over the picture, or nothing
  };
  using enum draw::Tool;
  const Case cases[] = {
      {kBrush, true, true, brushBlock},  {kBrush, true, false, nullptr},
      {kSpray, true, true, mist},        {kSpray, true, false, nullptr},
      {kBrush, false, false, brushIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.tool)) + " " + std::to_string(c.pen) + " " +
                 std::to_string(c.shown));
    DrawScreen e;
    e.st().draw.DrawTool = c.tool;
    e.st().draw.PenDown = c.pen;
    e.st().cursor.DrawColour = 1;
    e.st().cursor.CursorX = 100;
    e.st().cursor.CursorY = 50;
    e.host.blinkShown = c.shown;
    e.host.keepScreens = true;
    // The first wait paints (the brush stamps after its first poll); the
    // screen of the second is the one looked at.
    for (const char* key : {"x", "y"}) {
      e.host.keys.push_back(key);
      EXPECT_EQ(hub::AwaitKey(e.editor, draw::DrawModeLoop()), key);
    }
    ASSERT_EQ(e.host.screensAtWait.size(), 2u);
    Canvas want;
    want.machine.adapter().memory = e.machine.adapter().memory;  // the picture, painted
    if (c.pen) {
      EXPECT_NE(ScreenDifferences(want.Memory(), Canvas().Memory()), "") << "no paint";
    }
    if (c.icon) want.sv.PutBlock({100, 50}, c.icon(e.st().icons), services::kXor);
    EXPECT_EQ(ScreenDifferences(e.host.screensAtWait[1], want.Memory()), "");
  }
}

TEST(Spray, FiveDotsInTheSquareUnderTheCursorAndTheCursorPointClearedThreeTimesInFour) {
  DrawScreen e;
  e.st().cursor.DrawColour = 1;
  e.st().cursor.CursorX = 200;
  e.st().cursor.CursorY = 80;
  for (const int count : {1, 2, 3, 4, 1, 2, 3, 4}) {
    e.sv.ClearScreen();
    e.sv.SetPixel({200, 80});
    e.host.clockMs += 1234;  // another time, other dots
    draw::Spray(e.editor);
    EXPECT_EQ(e.st().draw.SprayCount, count);
    EXPECT_EQ(e.Pixel(200, 80), count == 1 ? 1 : 0) << count;
    int dots = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (e.Pixel(x, y) && !(x == 200 && y == 80)) {
          ++dots;
          EXPECT_TRUE(x >= 200 && x <= 209 && y >= 80 && y <= 89) << x << "," << y;
        }
    EXPECT_GE(dots, 1);
    EXPECT_LE(dots, 5);
  }
}

// The dots come from the time of day: the same moment sprays the same dots,
// on any machine; other moments spray others.
TEST(Spray, TheSameTimeOfDayGivesTheSameDots) {
  const auto sprayAt = [](double clockMs) {
    DrawScreen e;
    e.st().cursor.DrawColour = 1;
    e.st().draw.SprayCount = 4;  // the next spray leaves the cursor point alone
    e.st().cursor.CursorX = 50;
    e.st().cursor.CursorY = 60;
    e.host.clockMs = clockMs;
    draw::Spray(e.editor);
    return e.machine.adapter().memory;
  };
  const double noon = 45296789;  // 12:34:56.789
  EXPECT_EQ(sprayAt(noon), sprayAt(noon));
  int others = 0;
  for (int second = 1; second <= 5; ++second)
    others += sprayAt(noon + 1000 * second) != sprayAt(noon);
  EXPECT_GE(others, 4);
}

}  // namespace
}  // namespace zumbrix::testing
