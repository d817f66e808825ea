// The block tool: boxes, copy, cut and paste through the whole editor from
// draw mode; and its loop in process, as draw mode and the cut-out run it:
// the lifted block's span and first outline, the push-back from the edges,
// the keys that do nothing, and what the cut-out relies on.
#include "draw/block_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hub/screen.h"
#include "tests/draw_run.h"
#include "tests/pixels.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

using pictures::UndoSource;
using services::Point;

// Draw mode's cursor starts at (320, 100); "/" makes that the anchor and two
// "3"s take the cursor to (340, 120).
const std::string kSelect = "/33";

// A pencil line (320, 100)-(340, 100), the cursor then moved to (330, 90):
// selecting from there with kSelect covers the line's right half.
const std::string kLineThenAbove = "{Space}66{Space}7";

void ExpectPicture(const DrawRun& d, Canvas& want) {
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
}

TEST(BlockTool, BoxesAreDrawnBetweenTheAnchorAndTheCursorAsTheyStand) {
  struct Case {
    std::string keys;
    bool white;      // the picture inverted first
    Point from, to;  // the box
    double colour;
    services::LineKind kind;
  };
  constexpr auto kBox = services::LineKind::kBox, kFilled = services::LineKind::kFilledBox;
  const Case cases[] = {
      {kSelect + "*", false, {320, 100}, {340, 120}, 1, kBox},
      {kSelect + "+", false, {320, 100}, {340, 120}, 1, kFilled},
      {"{F4}" + kSelect + "/", true, {320, 100}, {340, 120}, 0, kBox},
      {"{F4}" + kSelect + "-", true, {320, 100}, {340, 120}, 0, kFilled},
      // The cursor above and to the left of the anchor.
      {"/77*", false, {320, 100}, {300, 80}, 1, kBox},
      {"/71+", false, {320, 100}, {300, 100}, 1, kFilled},
      // Anchor and cursor on one pixel.
      {"/*", false, {320, 100}, {320, 100}, 1, kBox},
      {"{F4}/-", true, {320, 100}, {320, 100}, 0, kFilled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The box ends the tool: the "6" after it is the pencil's.
    const DrawRun d = RunDraw(c.keys + "6{Esc}");
    Canvas want;
    if (c.white) want.Box({0, 0}, {639, 199});
    want.sv.DrawLine(c.from, c.to, c.colour, std::nullopt, c.kind);
    ExpectPicture(d, want);
    EXPECT_EQ(d.st().cursor.CursorX, c.to.x + 10);
    EXPECT_EQ(d.st().pictures.UndoState, UndoSource::kNothing);
    EXPECT_TRUE(InOrder(d.run.trace, {"key /", "tone 50 1"}));
  }
}

TEST(BlockTool, ACopyIsPastedWithBothColoursAndTheUndoGoesBackToThePictureBefore) {
  // A black outline on white, selected, lifted and put down 40 pixels right
  // and 20 down: the block's black and white both replace the white there.
  const std::string copy = "{F4}" + kSelect + "/77" + kSelect + "{Enter}6666 ";
  Canvas before;
  before.Box({0, 0}, {639, 199});
  before.sv.DrawLine({320, 100}, {340, 120}, 0, std::nullopt, services::LineKind::kBox);
  Canvas after;
  after.Box({0, 0}, {639, 199});
  after.sv.DrawLine({320, 100}, {340, 120}, 0, std::nullopt, services::LineKind::kBox);
  after.sv.DrawLine({380, 120}, {400, 140}, 0, std::nullopt, services::LineKind::kBox);

  const DrawRun pasted = RunDraw(copy + "{Esc}");
  ExpectPicture(pasted, after);
  EXPECT_EQ(pasted.st().pictures.UndoState, UndoSource::kUndoImage);
  EXPECT_EQ(pasted.st().block.BlockHeld, true);
  EXPECT_EQ(pasted.st().cursor.CursorX, 380);
  EXPECT_EQ(pasted.st().cursor.CursorY, 120);
  const DrawRun undone = RunDraw(copy + "{Del}{Esc}");
  ExpectPicture(undone, before);
}

TEST(BlockTool, ACutFillsItsPlaceAndEscThenUndoBringsThePictureBack) {
  struct Case {
    const char* key;
    int fill;
  };
  const Case cases[] = {{"{Ins}", 1}, {"R", 1}, {"0", 1}, {"{Del}", 0}, {"S", 0}, {".", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The hole shows against the picture: white on black, black on white.
    const std::string base = c.fill == 0 ? "{F4}" : "";
    const std::string cut = base + kSelect + c.key + "{Esc}";
    Canvas picture;
    if (c.fill == 0) picture.Box({0, 0}, {639, 199});
    Canvas holed;
    if (c.fill == 0) holed.Box({0, 0}, {639, 199});
    holed.Box({320, 100}, {340, 120}, c.fill);

    const DrawRun left = RunDraw(cut + "{Esc}");
    ExpectPicture(left, holed);
    EXPECT_EQ(left.st().pictures.UndoState, UndoSource::kUndoImage);
    EXPECT_TRUE(left.st().block.BlockEscaped);
    for (const char* undo : {".", "{Del}"}) {
      const DrawRun back = RunDraw(cut + undo + "{Esc}");
      ExpectPicture(back, picture);
    }
  }
}

TEST(BlockTool, ACutBlockCarriesTheOldContentToWhereItIsPut) {
  // The right half of the line is cut out with a background fill and put
  // down 20 pixels lower: the line's half comes back at row 140.
  const DrawRun d = RunDraw(kLineThenAbove + kSelect + "{Del}22 {Esc}");
  Canvas want;
  want.Line({320, 100}, {329, 100});
  want.Line({350, 140}, {360, 140});
  ExpectPicture(d, want);
}

TEST(BlockTool, EscWhileSelectingLeavesThePictureAsItWas) {
  const DrawRun d = RunDraw(kLineThenAbove + kSelect + "{Esc}{Esc}");
  Canvas want;
  want.Line({320, 100}, {340, 100});
  ExpectPicture(d, want);
  EXPECT_TRUE(d.st().block.BlockEscaped);
  EXPECT_EQ(d.st().block.BlockHeld, false);
  EXPECT_EQ(d.st().pictures.UndoState, UndoSource::kNothing);
  EXPECT_EQ(Between(d.run.trace, "key {Esc}", "key {Esc}"),
            std::vector<std::string>{"tone 5000 1"});
}

// A run that stops while the tool waits ends inside its poll: what a frame
// taken there shows.
TEST(BlockTool, TheOutlineShowsWhileTheToolWaitsOverAnUnchangedPicture) {
  struct Case {
    std::string keys;
    Point from, to;
  };
  const Case cases[] = {
      {kLineThenAbove + kSelect, {330, 90}, {350, 110}},
      // A block just lifted hangs from its selection's bottom-right corner.
      {kLineThenAbove + kSelect + "{Enter}", {350, 110}, {370, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const DrawRun d = RunDraw(c.keys);
    Canvas want;
    want.Line({320, 100}, {340, 100});
    want.sv.DrawLine(c.from, c.to, 1, std::nullopt, services::LineKind::kBox);
    EXPECT_EQ(ScreenDifferences(d.run.memory, want.Memory()), "");
  }
}

TEST(BlockTool, TheFunctionKeysActWhileSelectingAndCarryingAndTheBlockIsKept) {
  struct Case {
    const char* keys;
    int colour;
    bool effects;
  };
  // "x" closes the help screen; "7" and Enter choose colour 7.
  const Case cases[] = {{"", 15, true},
                        {"{F1}x", 15, true},
                        {";x", 15, true},
                        {"{F2}", 15, false},
                        {"{F3}7{Enter}", 7, true}};
  for (const Case& c : cases) {
    for (const bool carrying : {false, true}) {
      SCOPED_TRACE(std::string(c.keys) + (carrying ? " carrying" : " selecting"));
      const std::string selecting = carrying ? "" : c.keys;
      const std::string held = carrying ? c.keys : "";
      const DrawRun d = RunDraw(kLineThenAbove + "/" + selecting + "33{Enter}" + held + "22 {Esc}");
      Canvas want;
      want.Line({320, 100}, {340, 100});
      want.Line({350, 140}, {360, 140});
      ExpectPicture(d, want);
      EXPECT_EQ(d.st().settings.ForegroundColour, c.colour);
      EXPECT_EQ(d.st().settings.SoundEffects, c.effects);
    }
  }
}

// The loop in process, on a started editor's graphics screen with a picture
// on it, as draw mode's "/" leaves it.
struct BlockScreen : StartedEditor {
  BlockScreen() : StartedEditor(kGraphics) {
    DrawScene(sv);
    hub::TakeScreen(editor, st().pictures.PictureBuffer);
  }
  static void DrawScene(services::Services& s) {
    s.DrawLine({0, 0}, {639, 199}, 1, std::nullopt, services::LineKind::kLine);
    s.DrawLine({100, 50}, {130, 70}, 1, std::nullopt, services::LineKind::kFilledBox);
    s.DrawLine({140, 60}, {160, 90}, 1, std::nullopt, services::LineKind::kBox);
  }
  void Select(Point anchor, Point cursor) {
    st().block.BlockAnchorX = static_cast<int>(anchor.x);
    st().block.BlockAnchorY = static_cast<int>(anchor.y);
    st().cursor.CursorX = static_cast<int>(cursor.x);
    st().cursor.CursorY = static_cast<int>(cursor.y);
  }
  // Runs the loop on the keys: true when a key ended it, false when the keys
  // ran out while it waited (the screen is then what the user saw).
  bool RunLoop(const std::vector<std::string>& keys) {
    host.keys.assign(keys.begin(), keys.end());
    try {
      draw::BlockToolLoop(editor);
      return true;
    } catch (const platform::RunStopped&) {
      return false;
    } catch (const services::Failure& failure) {
      ADD_FAILURE() << "failure " << failure.number;
      return false;
    }
  }
  int Tones(const std::string& tone) const {
    int n = 0;
    for (const auto& e : host.Trace()) n += e == tone;
    return n;
  }
  const Memory& Shown() const { return machine.adapter().memory; }
};

struct Scene : Canvas {
  Scene() { BlockScreen::DrawScene(sv); }
  services::FullScreenBlock Block(Point a, Point b) {
    services::FullScreenBlock block{};
    sv.GetBlock(a, b, block);
    return block;
  }
};

TEST(BlockToolLoop, EnterLiftsTheSelectionWithTheCursorOnItsBottomRightCorner) {
  struct Case {
    const char* what;
    Point anchor, cursor;
    Point topLeft, bottomRight;
  };
  const Case cases[] = {
      {"cursor below right", {100, 50}, {150, 80}, {100, 50}, {150, 80}},
      {"cursor above left", {150, 80}, {100, 50}, {100, 50}, {150, 80}},
      {"cursor above right", {100, 80}, {150, 50}, {100, 50}, {150, 80}},
      {"one pixel", {130, 70}, {130, 70}, {130, 70}, {130, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockScreen e;
    e.Select(c.anchor, c.cursor);
    EXPECT_FALSE(e.RunLoop({"\r"}));
    const draw::BlockToolState& b = e.st().block;
    EXPECT_TRUE(b.BlockHeld);
    EXPECT_EQ(b.BlockSpanX, c.bottomRight.x - c.topLeft.x);
    EXPECT_EQ(b.BlockSpanY, c.bottomRight.y - c.topLeft.y);
    EXPECT_EQ(e.st().cursor.CursorX, c.bottomRight.x);
    EXPECT_EQ(e.st().cursor.CursorY, c.bottomRight.y);
    EXPECT_EQ(e.st().cursor.SegmentEndX, c.topLeft.x);
    EXPECT_EQ(e.st().cursor.SegmentEndY, c.topLeft.y);
    Scene scene;
    EXPECT_EQ(b.BlockImage, scene.Block(c.topLeft, c.bottomRight));
    EXPECT_EQ(e.st().pictures.UndoState, UndoSource::kUndoImage);
    EXPECT_EQ(PictureDifferences(e.st().pictures.UndoImage, scene.Picture()), "");
    // The carried outline hangs from the cursor, the block's size.
    scene.sv.DrawLine(c.bottomRight,
                      {2 * c.bottomRight.x - c.topLeft.x, 2 * c.bottomRight.y - c.topLeft.y}, 1,
                      std::nullopt, services::LineKind::kBox);
    EXPECT_EQ(ScreenDifferences(e.Shown(), scene.Memory()), "");
  }
}

TEST(BlockToolLoop, ACarriedBlockIsPushedBackFromTheEdgesButNeverPastZero) {
  struct Case {
    const char* what;
    int spanX, spanY;
    Point cursor, rests;
    int tones;
  };
  const Case cases[] = {
      {"right edge", 50, 10, {600, 20}, {588, 20}, 1},
      {"bottom edge", 10, 30, {20, 180}, {20, 168}, 1},
      {"both edges", 50, 30, {600, 180}, {588, 168}, 2},
      {"just fits", 50, 30, {589, 169}, {589, 169}, 0},
      {"full width", 639, 20, {5, 20}, {0, 20}, 1},
      {"full height", 20, 199, {30, 1}, {30, 0}, 1},
      {"full screen in place", 639, 199, {0, 0}, {0, 0}, 0},
      {"full screen", 639, 199, {320, 100}, {0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    const services::FullScreenBlock block = scene.Block({0, 0}, {double(c.spanX), double(c.spanY)});
    for (const bool paste : {false, true}) {
      BlockScreen e;
      draw::BlockToolState& b = e.st().block;
      b.BlockHeld = true;
      b.BlockImage = block;
      b.BlockSpanX = c.spanX;
      b.BlockSpanY = c.spanY;
      e.Select({0, 0}, c.cursor);
      EXPECT_EQ(e.RunLoop(paste ? std::vector<std::string>{" "} : std::vector<std::string>{}),
                paste);
      EXPECT_EQ(e.st().cursor.CursorX, c.rests.x);
      EXPECT_EQ(e.st().cursor.CursorY, c.rests.y);
      EXPECT_EQ(e.Tones("tone 100 1"), c.tones);
      Scene want;
      if (paste) {
        want.sv.PutBlock(c.rests, block, services::kCopy);
      } else {
        want.sv.DrawLine(c.rests, {c.rests.x + c.spanX, c.rests.y + c.spanY}, 1, std::nullopt,
                         services::LineKind::kBox);
      }
      EXPECT_EQ(ScreenDifferences(e.Shown(), want.Memory()), "") << (paste ? "pasted" : "outline");
    }
  }
}

TEST(BlockToolLoop, KeysWithoutAnEffectLeaveTheToolWaitingAsItWas) {
  struct Case {
    const char* what;
    bool held;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Space while selecting", false, {" "}},
      {"Enter while carrying", true, {"\r"}},
      {"draw mode's keys while carrying",
       true,
       {"*", "+", std::string{'\0', 'R'}, "0", ".", "/", "-", "R"}},
      {"Tab, F4 and 5", false, {"\t", std::string{'\0', '>'}, "5", "h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockScreen e;
    e.Select({100, 50}, {150, 80});
    e.st().block.BlockHeld = c.held;
    e.st().block.BlockSpanX = 50;
    e.st().block.BlockSpanY = 30;
    const EditorState before = e.st();
    EXPECT_FALSE(e.RunLoop(c.keys));
    EXPECT_EQ(e.st().block, before.block);
    EXPECT_EQ(e.st().cursor, before.cursor);
    EXPECT_EQ(e.st().pictures, before.pictures);
    Scene want;
    want.sv.DrawLine(c.held ? Point{150, 80} : Point{100, 50},
                     c.held ? Point{200, 110} : Point{150, 80}, 1, std::nullopt,
                     services::LineKind::kBox);
    EXPECT_EQ(ScreenDifferences(e.Shown(), want.Memory()), "");
  }
}

// The cut-out marks its rectangle on another picture, held in ScratchImage
// and shown, with the tool's loop: only Enter and Esc end it, and nothing
// draws on or cuts the other picture.
TEST(BlockToolLoop, OnTheOtherPictureOnlyEnterAndEscEndTheSelection) {
  const std::vector<std::string> inert = {
      "+", "-", "*", "/", "0", ".", "R", "S", std::string{'\0', 'R'}, std::string{'\0', 'S'}, " "};
  struct Case {
    const char* what;
    std::string last;
    bool escapedBefore, escapedAfter;
  };
  const Case cases[] = {
      {"Enter", "\r", false, false},
      {"Enter leaves an earlier Esc's mark", "\r", true, true},
      {"Esc", "\x1b", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockScreen e;
    // The own picture is empty; the other is the scene, on the screen.
    Canvas blank;
    e.st().pictures.PictureBuffer = blank.Picture();
    hub::TakeScreen(e.editor, e.st().pictures.ScratchImage);
    e.st().block.CutSourceShown = true;
    e.st().block.BlockEscaped = c.escapedBefore;
    e.Select({150, 80}, {100, 50});
    std::vector<std::string> keys = inert;
    keys.push_back(c.last);
    EXPECT_TRUE(e.RunLoop(keys));
    const draw::BlockToolState& b = e.st().block;
    EXPECT_EQ(b.BlockEscaped, c.escapedAfter);
    EXPECT_FALSE(b.BlockHeld);
    EXPECT_TRUE(b.CutSourceShown);
    EXPECT_EQ(e.st().pictures.UndoState, UndoSource::kNothing);
    Scene scene;
    if (c.last == "\r") {
      EXPECT_EQ(b.BlockImage, scene.Block({100, 50}, {150, 80}));
      EXPECT_EQ(b.BlockSpanX, 50);
      EXPECT_EQ(b.BlockSpanY, 30);
      EXPECT_EQ(e.st().cursor.CursorX, 150);
      EXPECT_EQ(e.st().cursor.CursorY, 80);
      // The other picture shown as it was, without the outline.
      EXPECT_EQ(ScreenDifferences(e.Shown(), scene.Memory()), "");
    }
  }
}

}  // namespace
}  // namespace zumbrix::testing
