// The crosshair cursor: which piece is put where near the screen edges, in
// both styles, and that flashing it never changes the picture.
#include "draw/crosshair.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// An editor started in process (its icons built), on the graphics screen.
struct CrosshairScreen : StartedEditor {
  CrosshairScreen() : StartedEditor(kGraphics) {}
  Pixels SetPixels() const {
    Pixels set;
    const auto& memory = machine.adapter().memory;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (memory[platform::Adapter::PixelByte(x, y)] & platform::Adapter::PixelMask(x))
          set.insert({x, y});
    return set;
  }
};

struct PieceCase {
  int x, y;
  // The piece as columns and rows of the whole crosshair, and where its
  // top-left corner lands on the screen.
  int left, right, top, bottom;
  int atX, atY;
};

TEST(Crosshair, EachBandPutsItsPieceWithTheCentreOnTheCursor) {
  const PieceCase cases[] = {
      {0, 0, 7, 14, 4, 8, 0, 0},          // corner: bottom right
      {639, 199, 0, 7, 0, 4, 632, 195},   // corner: top left
      {0, 199, 7, 14, 0, 4, 0, 195},      // corner: top right
      {639, 0, 0, 7, 4, 8, 632, 0},       // corner: bottom left
      {639, 4, 0, 7, 4, 8, 632, 4},       // right band, last row of the top band
      {639, 5, 0, 7, 0, 8, 632, 1},       // right band, first middle row: left half
      {6, 100, 7, 14, 0, 8, 6, 96},       // last column of the left band: right half
      {7, 100, 0, 14, 0, 8, 0, 96},       // first middle column: whole
      {632, 195, 0, 14, 0, 8, 625, 191},  // last middle column and row: whole
      {633, 195, 0, 7, 0, 8, 626, 191},   // first column of the right band: left half
      {320, 4, 0, 14, 4, 8, 313, 4},      // would fit, but the top band drops the upper arm
      {320, 5, 0, 14, 0, 8, 313, 1},      // whole
      {320, 196, 0, 14, 0, 4, 313, 192},  // bottom band: top half
      {6, 4, 7, 14, 4, 8, 6, 4},          // both bands at their inner edges
  };
  for (const auto style : {draw::CrosshairStyle::kPlain, draw::CrosshairStyle::kPen}) {
    const bool pen = style == draw::CrosshairStyle::kPen;
    const auto& grid = pen ? kPenCrosshairGrid : kCrosshairGrid;
    for (const PieceCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (pen ? " pen" : " plain"));
      CrosshairScreen e;
      e.st().cursor.CursorX = c.x;
      e.st().cursor.CursorY = c.y;
      Pixels expected;
      for (int r = c.top; r <= c.bottom; ++r)
        for (int col = c.left; col <= c.right; ++col)
          if (grid[r][col] == '#') expected.insert({c.atX + col - c.left, c.atY + r - c.top});
      // The piece's copy of the centre falls on the cursor point.
      ASSERT_EQ(c.atX + 7 - c.left, c.x);
      ASSERT_EQ(c.atY + 4 - c.top, c.y);
      draw::PutCrosshairPiece(e.editor, style);
      EXPECT_EQ(e.SetPixels(), expected);
      draw::PutCrosshairPiece(e.editor, style);
      EXPECT_TRUE(e.SetPixels().empty());
    }
  }
}

TEST(Crosshair, APollUnderItAnywhereLeavesThePictureAsItWas) {
  CrosshairScreen e;
  // A busy picture: a checkerboard with a few solid boxes over it.
  e.sv.PatternFill({0, 0}, "\x55\xAA", 1);
  e.sv.DrawLine({0, 0}, {20, 12}, 1, std::nullopt, services::LineKind::kFilledBox);
  e.sv.DrawLine({620, 185}, {639, 199}, 1, std::nullopt, services::LineKind::kFilledBox);
  e.sv.DrawLine({300, 90}, {340, 110}, 0, std::nullopt, services::LineKind::kFilledBox);
  const auto before = e.machine.adapter().memory;
  for (const int x : {0, 3, 6, 7, 8, 320, 631, 632, 633, 636, 639}) {
    for (const int y : {0, 2, 4, 5, 6, 100, 194, 195, 196, 198, 199}) {
      e.st().cursor.CursorX = x;
      e.st().cursor.CursorY = y;
      for (const auto style : {draw::CrosshairStyle::kPlain, draw::CrosshairStyle::kPen}) {
        draw::PollUnderCrosshair(e.editor, style);
        ASSERT_EQ(e.machine.adapter().memory, before) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zumbrix::testing
