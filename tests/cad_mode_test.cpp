// CAD mode, run whole through the harness from the menu: the entry and Esc,
// the preview at every poll and its removal, the cursor kept on the screen,
// the key table's tests, the function keys, the keys typed ahead, and the
// tones.
#include "cad/cad_mode.h"

#include <gtest/gtest.h>

#include "tests/canvas.h"
#include "tests/draw_run.h"
#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

using services::Point;

// The dotted cross lines through a point, as the preview's second style
// shows them.
void CrossLines(Canvas& c, Point at) {
  c.sv.DrawLine({at.x, 0}, {at.x, 199}, 1, 0xAAAA, services::LineKind::kLine);
  c.sv.DrawLine({0, at.y}, {639, at.y}, 1, 0x9999, services::LineKind::kLine);
}

TEST(CadMode, EntryInItsOrderAndEscKeepingThePicture) {
  const StateRun d = RunCad("{Esc}");
  EXPECT_TRUE(InOrder(d.run.trace, {"tone 50 1", "tone 5000 1", "mode 2 80", "colour 15",
                                    "key {Esc}", "tone 2500 1", "mode 0 80"}));
  EXPECT_EQ(d.st().pictures.PictureSaved, false);
  EXPECT_EQ(d.st().pictures.UndoState, pictures::UndoSource::kNothing);
  EXPECT_EQ(d.run.Char(11, 8), '*');  // back on the menu, the star on its first item
  Canvas blank;
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, blank.Picture()), "");
}

TEST(CadMode, EveryEntryStartsAfreshButThePictureIsKept) {
  // A line, the cross lines, the erasing colour and a moved cursor; out to
  // the menu, in again and out at once.
  const StateRun d = RunCad("666 /-99{Esc}" + kIntoCadMode + "{Esc}");
  const EditorState& st = d.st();
  EXPECT_EQ(st.cad.CadCursorStyle, cad::CadCursor::kCrosshair);
  EXPECT_EQ(st.cursor.DrawColour, 1);
  EXPECT_EQ(std::make_pair(st.cursor.CursorX, st.cursor.CursorY), std::make_pair(320, 100));
  EXPECT_EQ(std::make_pair(st.cursor.SegmentEndX, st.cursor.SegmentEndY), std::make_pair(320, 100));
  EXPECT_EQ(st.pictures.UndoState, pictures::UndoSource::kNothing);
  Canvas want;
  want.Line({320, 100}, {350, 100});
  EXPECT_EQ(PictureDifferences(st.pictures.PictureBuffer, want.Picture()), "");
}

// A run that stops while CAD mode waits ends inside the poll, with the
// preview on the screen: what a frame taken at the poll shows. The picture
// proper never holds it.
TEST(CadMode, ThePreviewShowsAtEveryPollAndThePictureNeverKeepsIt) {
  struct Case {
    const char* keys;
    bool inverted;  // F4 made the picture white first
    int colour;     // of the committed line and the band
    bool crossLines;
    Point cursor, anchor;
  };
  const Case cases[] = {
      // A fan's first line, then the cursor away: the band from the anchor.
      {"666 999", false, 1, false, {380, 70}, {320, 100}},
      {"666 999/", false, 1, true, {380, 70}, {320, 100}},
      // Erasing on a white picture: the band in the background colour; the
      // cross lines, drawn in the foreground, vanish in the white.
      {"{F4}-666 999", true, 0, false, {380, 70}, {320, 100}},
      {"{F4}-666 999/", true, 0, true, {380, 70}, {320, 100}},
      // Anchor and cursor together: the band is the one pixel under the
      // crosshair's clear centre.
      {"666{Enter}", false, 1, false, {350, 100}, {350, 100}},
      // The crosshair at the edge is a piece of it.
      {"{7*10}{4*22}", false, 1, false, {0, 0}, {320, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(c.keys);
    ASSERT_EQ(d.run.memory.size(), static_cast<std::size_t>(platform::kDisplayBytes));
    Canvas picture;
    if (c.inverted) picture.Fill();
    if (std::string(c.keys).find(' ') != std::string::npos)
      picture.Line({350, 100}, {320, 100}, c.colour);
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, picture.Picture()), "");

    Canvas shown;
    shown.sv.PutBlock({0, 0}, picture.Picture(), services::kCopy);
    shown.Line(c.cursor, c.anchor, c.colour);
    if (c.crossLines) {
      CrossLines(shown, c.cursor);
    } else if (c.cursor.x == 0) {
      shown.sv.PutBlock({0, 0}, d.st().icons.Crosshair.BottomRight, services::kXor);
    } else {
      shown.sv.PutBlock({c.cursor.x - 7, c.cursor.y - 4}, d.st().icons.Crosshair.Whole,
                        services::kXor);
    }
    EXPECT_EQ(ScreenDifferences(d.run.memory, shown.Memory()), "");
  }
}

TEST(CadMode, RemovingThePreviewGivesEveryPixelBackWhateverTheColour) {
  // A white picture with a black line along y = 100 from 320 to 350; the
  // anchor then at (330, 90) and the cursor at (330, 110), so the band and
  // the vertical cross line run across the black line and the white.
  const std::string picture = "{F4}-666 +74{Enter}22";
  Canvas want;
  want.Fill();
  want.Line({350, 100}, {320, 100}, 0);
  for (const std::string ending : {"", "/", "-", "-/", "-//"}) {
    SCOPED_TRACE(ending);
    const StateRun d = RunCad(picture + ending + "{Esc}");
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  }
}

TEST(CadMode, TheCursorMovesByTenOrOneAndIsKeptOnTheScreenWithOneTonePerCoordinate) {
  struct Case {
    const char* keys;
    int x, y;
    int tones;  // of 100 Hz
  };
  const Case cases[] = {
      {"1", 310, 110, 0},
      {"2", 320, 110, 0},
      {"3", 330, 110, 0},
      {"4", 310, 100, 0},
      {"6", 330, 100, 0},
      {"7", 310, 90, 0},
      {"8", 320, 90, 0},
      {"9", 330, 90, 0},
      {"{Home}", 319, 99, 0},
      {"{Up}", 320, 99, 0},
      {"{PgUp}", 321, 99, 0},
      {"{Left}", 319, 100, 0},
      {"{Right}", 321, 100, 0},
      {"{End}", 319, 101, 0},
      {"{Down}", 320, 101, 0},
      {"{PgDn}", 321, 101, 0},
      // From 635, "6" gives 645: back to 639 with one tone.
      {"{6*31}{Right*5}6", 639, 100, 1},
      // At (0, 0), Home gives (-1, -1): two tones, and the cursor stays.
      {"{7*10}{4*22}{Home}", 0, 0, 2},
      {"{2*10}", 320, 199, 1},
      {"{9*11}", 430, 0, 1},
      {"{3*10}", 420, 199, 1},
      {"{2*10}{6*32}", 639, 199, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(c.keys);
    EXPECT_EQ(d.st().cursor.CursorX, c.x);
    EXPECT_EQ(d.st().cursor.CursorY, c.y);
    EXPECT_EQ(d.run.Count("tone 100 1"), c.tones);
  }
}

TEST(CadMode, KeysWithoutARowOnlyRedraw) {
  // "=" and ">" are not F3 and F4 here, nor "H" and "M" cursor keys, nor an
  // extended key whose scan code is a digit a digit key.
  const StateRun d = RunCad("5a=>HM{ext 49}{ext 54}{F6}{chr 200}{^A}{Esc}");
  for (const auto& e : Between(d.run.trace, "key 5", "key {Esc}"))
    EXPECT_EQ(e.rfind("key", 0), 0u) << e;  // no tone, no screen switch
  EXPECT_EQ(d.st().cursor.CursorX, 320);
  EXPECT_EQ(d.st().cursor.CursorY, 100);
  Canvas blank;
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, blank.Picture()), "");
}

TEST(CadMode, HelpAndTheSoundSwitchByTheLastCharacterTheColourChooserOnlyAsF3) {
  for (const char* f1 : {";", "{F1}"}) {
    SCOPED_TRACE(f1);
    // "x" closes the help page; CAD mode goes on with its picture and band.
    EXPECT_TRUE(ShowsResourceScreen(RunCad(std::string("666 ") + f1).run, "zumb.005"));
    const StateRun d = RunCad(std::string("666 ") + f1 + "x{Esc}");
    const std::string key = std::string(f1) == ";" ? "key ;" : "key {F1}";
    EXPECT_TRUE(InOrder(Between(d.run.trace, key, "key x"), {"tone 2500 1", "mode 0 80"}));
    EXPECT_TRUE(InOrder(Between(d.run.trace, "key x", "key {Esc}"), {"mode 2 80"}));
    Canvas want;
    want.Line({350, 100}, {320, 100});
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  }
  for (const char* f2 : {"<", "{F2}"}) {
    SCOPED_TRACE(f2);
    const StateRun d = RunCad(f2);
    EXPECT_EQ(d.st().settings.SoundEffects, false);
    EXPECT_EQ(d.run.Count("tone 2500 1"), 1);  // one switch per key, not two
    const StateRun back = RunCad(std::string(f2) + f2);
    EXPECT_EQ(back.st().settings.SoundEffects, true);
    EXPECT_EQ(back.run.Count("tone 2500 1"), 2);
  }
  const StateRun f3 = RunCad("{F3}7{Enter}");
  EXPECT_EQ(f3.st().settings.ForegroundColour, 7);
  EXPECT_TRUE(InOrder(f3.run.trace, {"key {F3}", "mode 0 80", "mode 2 80", "colour 7"}));
}

TEST(CadMode, F4InvertsThePictureAndASecondF4RestoresIt) {
  const StateRun once = RunCad("666 {F4}{Esc}");
  Canvas inverted;
  inverted.Fill();
  inverted.Line({350, 100}, {320, 100}, 0);
  EXPECT_EQ(PictureDifferences(once.st().pictures.PictureBuffer, inverted.Picture()), "");
  const StateRun twice = RunCad("666 {F4}{F4}{Esc}");
  Canvas line;
  line.Line({350, 100}, {320, 100});
  EXPECT_EQ(PictureDifferences(twice.st().pictures.PictureBuffer, line.Picture()), "");
  // The undo's image is left alone: it still holds the picture from before
  // the commit.
  Canvas blank;
  EXPECT_EQ(PictureDifferences(twice.st().pictures.UndoImage, blank.Picture()), "");
}

TEST(CadMode, KeysTypedAheadAreDroppedAfterEveryKeyButTheUndoAndTheCircleTool) {
  struct Case {
    const char* keys;
    int x;
  };
  const Case cases[] = {
      {"{ahead 66}", 330},
      {"{ahead 6.}", 330},  // the "." typed ahead is dropped: no buzz
      // The undo goes straight back to the polls, and the circle tool to the
      // redraw: neither passes the loop end, so the "6" typed ahead is taken.
      {"{ahead .6}", 330},
      {"{ahead {Del}6}", 330},
      {"{ahead *{Esc}6}", 330},
      {"{ahead * 6}", 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunCad(c.keys);
    EXPECT_EQ(d.st().cursor.CursorX, c.x);
    EXPECT_EQ(d.run.Count("key 6"), 1);
  }
  EXPECT_EQ(RunCad("{ahead 6.}").run.Count("tone 39 1"), 0);
}

TEST(CadMode, EveryToneOfTheTable) {
  struct Case {
    const char* keys;
    const char* tone;
    int count;
  };
  const Case cases[] = {
      {"", "tone 5000 1", 1},
      {"{Esc}", "tone 2500 1", 1},
      {";x", "tone 2500 1", 1},
      // The switch's tick is heard both ways.
      {"<", "tone 2500 1", 1},
      {"<<", "tone 2500 1", 2},
      // Style 2 is chosen silently; back to style 1 with a tone.
      {"/", "tone 20000 1", 0},
      {"//", "tone 20000 1", 1},
      {"///", "tone 20000 1", 1},
      {"+", "tone 9999 1", 1},
      {"-", "tone 9999 1", 1},
      {"<+", "tone 9999 1", 0},
      {"*", "tone 25000 1", 1},
      // Moving the anchor and committing have fixed-length tones, heard with
      // the effects off too.
      {"{Enter}", "tone 30000 1", 1},
      {"<{Enter}", "tone 30000 1", 1},
      {" ", "tone 30000 1", 1},
      {"<0{Ins}", "tone 30000 1", 2},
      {"{6*32}", "tone 100 1", 1},
      {"<{6*32}", "tone 100 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(RunCad(c.keys).run.Count(c.tone), c.count) << c.tone;
  }
}

}  // namespace
}  // namespace zumbrix::testing
