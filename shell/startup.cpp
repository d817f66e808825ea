// Start-up: the initial state, the icon set, a blank picture, the title
// screen, then the main menu. A restart runs it again from the first step.
#include <array>
#include <string>

#include "shell/editor.h"

namespace zumbrix {

namespace {

using services::BlockSpan;
using services::Point;

// Takes the program from a reset to the main menu, drawing its icons on the graphics screen and
// lifting them into the editor state as blocks. The whole crosshair is made first, its parts are
// cut from it, and the pen versions are built from those parts, so the order of the steps matters.
// The blank picture is captured once the icons are cleared away, and the title screen follows in
// text mode. Two fatal stops print a message and end the program when the graphics mode or the
// title file is not available.
constexpr double kFilledBox = 2, kBoxOutline = 1, kLine = 0;

// The parts of the crosshairs, used near the screen edges: sub-rectangles
// of the whole 15 x 9 icon (columns and rows inside it).
struct CrosshairPart {
  // The bounds are inclusive and count from the icon's own top row; on the screen each row lies
  // one lower.
  int left, right, top, bottom;
  // These are functions rather than stored spans because the table is built without an
  // EditorState; the block is picked when the state is passed in.
  BlockSpan (*crosshair)(EditorState&);
  BlockSpan (*pen)(EditorState&);
};

// Pastes the name onto Crosshair and PenCrosshair and supplies the last two fields of a part, so
// EditorState needs a member under both names.
#define ZUMBRIX_PART(name)                                       \
  [](EditorState& s) -> BlockSpan { return s.Crosshair##name; }, \
      [](EditorState& s) -> BlockSpan { return s.PenCrosshair##name; }

// The parts overlap on the centre lines: column 7 belongs to left and right parts, row 4 to top
// and bottom ones. A corner is therefore 8 x 5 pixels.
const CrosshairPart kTopLeft{0, 7, 0, 4, ZUMBRIX_PART(TopLeft)};
const CrosshairPart kTopHalf{0, 14, 0, 4, ZUMBRIX_PART(TopHalf)};
const CrosshairPart kTopRight{7, 14, 0, 4, ZUMBRIX_PART(TopRight)};
const CrosshairPart kLeftHalf{0, 7, 0, 8, ZUMBRIX_PART(LeftHalf)};
const CrosshairPart kRightHalf{7, 14, 0, 8, ZUMBRIX_PART(RightHalf)};
const CrosshairPart kBottomLeft{0, 7, 4, 8, ZUMBRIX_PART(BottomLeft)};
const CrosshairPart kBottomHalf{0, 14, 4, 8, ZUMBRIX_PART(BottomHalf)};
const CrosshairPart kBottomRight{7, 14, 4, 8, ZUMBRIX_PART(BottomRight)};

#undef ZUMBRIX_PART

// The orders in which start-up cuts the parts.
const std::array<const CrosshairPart*, 7> kCrosshairPartOrder{
    &kBottomHalf, &kBottomLeft, &kRightHalf, &kLeftHalf, &kTopRight, &kTopHalf, &kTopLeft};
// Has eight entries against the seven above, because BuildIconSet cuts the plain bottom-right part
// by itself before it runs the first list.
const std::array<const CrosshairPart*, 8> kPenPartOrder{&kBottomRight, &kBottomHalf, &kBottomLeft,
                                                        &kRightHalf,   &kLeftHalf,   &kTopRight,
                                                        &kTopHalf,     &kTopLeft};

// The crosshair is drawn one row down, at (0, 1).
constexpr std::array<Point, 6> kCrosshairDots{{{0, 5}, {2, 5}, {4, 5}, {10, 5}, {12, 5}, {14, 5}}};
// Three pixels at each corner of the icon, given in screen rows 1 to 9 rather than icon rows 0 to
// 8.
constexpr std::array<Point, 12> kPenBrackets{{{0, 1},
                                              {2, 1},
                                              {0, 2},
                                              {12, 1},
                                              {14, 1},
                                              {14, 2},
                                              {14, 9},
                                              {12, 9},
                                              {14, 8},
                                              {0, 9},
                                              {2, 9},
                                              {0, 8}}};
constexpr std::array<Point, 16> kSprayMistDots{{{4, 3},
                                                {7, 3},
                                                {2, 5},
                                                {5, 6},
                                                {9, 5},
                                                {4, 6},
                                                {9, 6},
                                                {7, 8},
                                                {3, 7},
                                                {9, 8},
                                                {6, 7},
                                                {4, 8},
                                                {2, 8},
                                                {5, 9},
                                                {7, 10},
                                                {4, 10}}};
constexpr std::array<Point, 8> kBristles{
    {{2, 11}, {4, 11}, {6, 11}, {8, 11}, {2, 10}, {4, 10}, {6, 10}, {8, 10}}};

// Adds one to the part's rows because the point is in screen rows. For kBottomRight, columns 7 to
// 14 and rows 5 to 9 count as inside, so (14, 9) is in and (14, 2) is not.
bool Inside(const CrosshairPart& part, Point p) {
  return p.x >= part.left && p.x <= part.right && p.y >= part.top + 1 && p.y <= part.bottom + 1;
}

}  // namespace

// Does not come back in normal running, since it ends in MainMenu's endless loop.
void Editor::StartUp() {
  sv_.ResetProgram();
  sv_.ClearScreen();
  st_.TilePattern = std::string(1, static_cast<char>(255));
  st_.UndoState = 2;
  st_.ColourDigitCount = 0;
  st_.PictureSaved = 1;
  st_.ForegroundColour = 15;
  st_.SoundDuration = 1;

  // The first handler covers just the switch to graphics, where a failure means the mode cannot be
  // set. Once the switch has succeeded it is replaced, so later failures lead to the exit question
  // instead.
  sv_.SetErrorHandler([this] { AbortNoGraphics(); });
  sv_.SetScreenMode(2);
  sv_.SetErrorHandler([this] { ConfirmExitAfterFailure(); });

  sv_.MoveCursor(25, 24);
  sv_.PrintLine("-*- INITIALIZING - PLEASE WAIT -*-");
  // Icons are built above the message row, which stays on the screen.
  sv_.SetViewport({0, 0}, {639, 150});
  BuildIconSet();
  // The viewport is widened before the clear so that the message row is wiped too; otherwise the
  // waiting text would be captured into PictureBuffer as part of the blank picture.
  sv_.SetViewport({0, 0}, {639, 199});
  sv_.ClearScreen();
  sv_.GetBlock({0, 0}, {639, 199}, st_.PictureBuffer);
  sv_.ClearScreen();

  sv_.SetScreenMode(0);
  sv_.SetTextColour(1, 3, 3);
  sv_.MoveCursor(1, 1, 1, 31, 31);
  // Starts at zero, so a check that leaves it untouched counts as a missing file.
  int found = 0;
  sv_.FileExists(std::string("ZUMB.001") + '\0', found);
  // No return follows, so stopping here relies on EndProgram, the last call in AbortMissingFile,
  // not coming back.
  if (found == 0) AbortMissingFile();
  sv_.LoadScreenImage("zumb.001");
  // Keys typed during start-up do not skip the title.
  while (!sv_.PollKey().empty()) {
  }
  sv_.WaitKey();
  MainMenu();
}

// Works in rounds of draw, copy and clear; without the clear, leftovers of one icon would show up
// in the next block.
void Editor::BuildIconSet() {
  const auto point = [this](Point p, double colour = 1) { sv_.SetPixel(p, colour); };
  const auto line = [this](Point a, Point b, double colour = 1) {
    sv_.DrawLine(a, b, colour, std::nullopt, kLine);
  };
  // Leaves the centre open: the strokes cover rows 1 to 3 and 7 to 9 of column 7, and the dots on
  // row 5 skip columns 5 to 9.
  const auto drawCrosshair = [&] {
    line({7, 1}, {7, 3});
    line({7, 7}, {7, 9});
    for (const Point p : kCrosshairDots) point(p);
  };
  const auto copy = [this](Point a, Point b, BlockSpan block) { sv_.GetBlock(a, b, block); };
  // Turns a part's bounds into screen corners; kTopRight becomes (7, 1) to (14, 5).
  const auto partRectangle = [](const CrosshairPart& part) {
    return std::pair<Point, Point>{{static_cast<double>(part.left), part.top + 1.0},
                                   {static_cast<double>(part.right), part.bottom + 1.0}};
  };

  sv_.DrawLine({0, 0}, {10, 10}, 1, std::nullopt, kFilledBox);
  copy({0, 0}, {10, 10}, st_.BrushBlock);
  sv_.ClearScreen(1);

  drawCrosshair();
  copy({0, 1}, {14, 9}, st_.Crosshair);
  line({7, 1}, {7, 3}, 0);
  for (const Point p : {Point{2, 5}, Point{4, 5}, Point{0, 5}}) point(p, 0);
  // The same rectangle as kBottomRight moved down one row. The full crosshair was copied before
  // the erasing above, so that block stays whole.
  copy({7, 5}, {14, 9}, st_.CrosshairBottomRight);
  sv_.ClearScreen(1);

  for (const Point p : kSprayMistDots) point(p);
  copy({0, 1}, {10, 11}, st_.SprayMistIcon);
  sv_.ClearScreen(1);

  line({5, 2}, {5, 5});
  sv_.DrawLine({2, 6}, {8, 8}, 1, std::nullopt, kBoxOutline);
  for (const Point p : kBristles) point(p);
  copy({0, 1}, {10, 11}, st_.BrushIcon);
  sv_.ClearScreen(1);

  line({9, 2}, {9, 6});
  line({2, 4}, {8, 4});
  point({2, 5});
  line({5, 5}, {5, 7});
  line({4, 6}, {4, 7});
  line({6, 6}, {6, 7});
  sv_.DrawLine({2, 8}, {9, 11}, 1, std::nullopt, kBoxOutline);
  copy({0, 1}, {10, 11}, st_.SprayCanIcon);
  sv_.ClearScreen(1);

  for (const CrosshairPart* part : kCrosshairPartOrder) {
    // On a cleared screen XOR reproduces the block exactly.
    sv_.PutBlock({0, 1}, st_.Crosshair, services::kXor);
    // What lies outside the part is erased: whole columns and rows around it.
    const auto [a, b] = partRectangle(*part);
    // The tests skip a side where the part already reaches the icon's edge. For kTopRight, columns
    // 0 to 6 and rows 6 to 9 are erased, and the other two boxes are not drawn.
    if (a.x > 0) sv_.DrawLine({0, 1}, {a.x - 1, 9}, 0, std::nullopt, kFilledBox);
    if (b.x < 14) sv_.DrawLine({b.x + 1, 1}, {14, 9}, 0, std::nullopt, kFilledBox);
    if (a.y > 1) sv_.DrawLine({0, 1}, {14, a.y - 1}, 0, std::nullopt, kFilledBox);
    if (b.y < 9) sv_.DrawLine({0, b.y + 1}, {14, 9}, 0, std::nullopt, kFilledBox);
    copy(a, b, part->crosshair(st_));
    sv_.ClearScreen(1);
  }

  sv_.PutBlock({0, 1}, st_.Crosshair, services::kXor);
  for (const Point p : kPenBrackets) point(p);
  copy({0, 1}, {14, 9}, st_.PenCrosshair);
  sv_.ClearScreen(1);

  for (const CrosshairPart* part : kPenPartOrder) {
    const auto [a, b] = partRectangle(*part);
    // Starts from the plain part, so the loop above must have filled it. A corner then gains three
    // bracket pixels and a half gains six.
    sv_.PutBlock(a, part->crosshair(st_), services::kCopy);
    for (const Point p : kPenBrackets)
      if (Inside(*part, p)) point(p);
    copy(a, b, part->pen(st_));
    sv_.ClearScreen(1);
  }

  // The box is larger than the 8 x 8 pixels copied from it, so the cursor block is solid right to
  // its edges.
  sv_.DrawLine({0, 0}, {10, 10}, 1, std::nullopt, kFilledBox);
  copy({0, 0}, {7, 7}, st_.TextCursorBlock);
  sv_.ClearScreen(1);
}

// Runs as the error handler while StartUp sets the graphics mode, so it prints in whatever mode is
// in force and sets none itself.
void Editor::AbortNoGraphics() {
  sv_.ClearScreen();
  sv_.Beep();
  sv_.PrintLine("");
  sv_.PrintLine("  - ZUMBRIX ABORTED - CANNOT INITIALIZE  640 * 200 * 2  MODE -");
  sv_.PrintLine("");
  sv_.EndProgram();
}

void Editor::AbortMissingFile() {
  sv_.SetTextColour(7, 0, 0);
  sv_.ClearScreen();
  sv_.SetTextColour(0, 7);
  std::string version = "       Zumbrix Version 1.00";
  // Pads the 27-character title with blanks to 79, so the colours set for it form a bar across the
  // row, one column short of the 80-column width.
  version.resize(79, ' ');
  sv_.PrintLine(version);
  sv_.Beep();
  sv_.SetTextColour(7, 0);
  sv_.PrintLine("");
  sv_.PrintLine("  Program aborted - one of the files required for running was not found.");
  sv_.PrintLine("");
  sv_.PrintLine("");
  sv_.EndProgram();
}

}  // namespace zumbrix
