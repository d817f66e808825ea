/*
 * Draws each cursor and brush shape with ordinary graphics calls in the top-left corner of the
 * screen and reads the pixels back into the blocks of the editor's state. The screen serves as the
 * workbench, so whatever was in that corner is lost, and a clear after each copy gives the next
 * shape a blank ground. Later shapes are built from earlier blocks: the plain whole crosshair
 * yields its pieces, and these in turn yield the bracketed ones, so the order of the stages
 * matters. The rectangles come from RectangleOf, shifted to where the crosshair is drawn.
 */
#include "hub/icons.h"

#include <type_traits>

#include "hub/editor.h"

namespace zumbrix::hub {

namespace {

using services::Point;

// One body serves the const and the non-const Piece: the constness of Icons picks the span type,
// and every return has that one type, as auto requires. The span refers to a member of icons, so
// BuildIconSet fills the member through it, and icons must outlive it.
template <typename Icons>
auto PieceOf(Icons& icons, CrosshairPiece piece) {
  using Span =
      std::conditional_t<std::is_const_v<Icons>, services::ConstBlockSpan, services::BlockSpan>;
  switch (piece) {
    case CrosshairPiece::kTopLeft:
      return Span(icons.TopLeft);
    case CrosshairPiece::kTopHalf:
      return Span(icons.TopHalf);
    case CrosshairPiece::kTopRight:
      return Span(icons.TopRight);
    case CrosshairPiece::kLeftHalf:
      return Span(icons.LeftHalf);
    case CrosshairPiece::kRightHalf:
      return Span(icons.RightHalf);
    case CrosshairPiece::kBottomLeft:
      return Span(icons.BottomLeft);
    case CrosshairPiece::kBottomHalf:
      return Span(icons.BottomHalf);
    case CrosshairPiece::kBottomRight:
      return Span(icons.BottomRight);
    // The whole crosshair, and a value outside the enumeration too, fall through to the return
    // below.
    case CrosshairPiece::kWhole:
      break;
  }
  return Span(icons.Whole);
}

// The orders in which the pieces are cut: the plain crosshair's bottom-right
// piece comes first, by its own steps.
constexpr std::array<CrosshairPiece, 7> kCrosshairPieceOrder{
    CrosshairPiece::kBottomHalf, CrosshairPiece::kBottomLeft, CrosshairPiece::kRightHalf,
    CrosshairPiece::kLeftHalf,   CrosshairPiece::kTopRight,   CrosshairPiece::kTopHalf,
    CrosshairPiece::kTopLeft};
constexpr std::array<CrosshairPiece, 8> kPenPieceOrder{
    CrosshairPiece::kBottomRight, CrosshairPiece::kBottomHalf, CrosshairPiece::kBottomLeft,
    CrosshairPiece::kRightHalf,   CrosshairPiece::kLeftHalf,   CrosshairPiece::kTopRight,
    CrosshairPiece::kTopHalf,     CrosshairPiece::kTopLeft};

// The crosshair is drawn one row down, at (0, 1).
constexpr std::array<Point, 6> kCrosshairDots{{{0, 5}, {2, 5}, {4, 5}, {10, 5}, {12, 5}, {14, 5}}};
// Three dots in each corner of the 15 x 9 area, in screen rows 1 to 9.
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

// A piece's rectangle on the screen, where the crosshair was drawn at (0, 1).
struct ScreenRectangle {
  Point topLeft, bottomRight;
  // Edges count as inside, matching the inclusive corners of the copied rectangles.
  bool Contains(Point p) const {
    return p.x >= topLeft.x && p.x <= bottomRight.x && p.y >= topLeft.y && p.y <= bottomRight.y;
  }
};

ScreenRectangle Drawn(CrosshairPiece piece) {
  const PieceRectangle r = RectangleOf(piece);
  // Only rows shift: kBottomRight, columns 7-14 and rows 4-8, becomes (7, 5) to (14, 9). The cast
  // is needed because braces refuse a narrowing from int to double.
  return {{static_cast<double>(r.left), r.top + 1.0},
          {static_cast<double>(r.right), r.bottom + 1.0}};
}

}  // namespace

services::BlockSpan CrosshairIcons::Piece(CrosshairPiece piece) {
  return PieceOf(*this, piece);
}

services::ConstBlockSpan CrosshairIcons::Piece(CrosshairPiece piece) const {
  return PieceOf(*this, piece);
}

void BuildIconSet(Editor& e) {
  services::Services& sv = e.sv;
  IconSet& icons = e.st.icons;
  const auto point = [&sv](Point p, double colour = 1) { sv.SetPixel(p, colour); };
  const auto line = [&sv](Point a, Point b, double colour = 1) {
    sv.DrawLine(a, b, colour, std::nullopt, services::LineKind::kLine);
  };
  // The arms stop at rows 3 and 7 and the dots at columns 4 and 10, so the centre (7, 5) stays
  // blank.
  const auto drawCrosshair = [&] {
    line({7, 1}, {7, 3});
    line({7, 7}, {7, 9});
    for (const Point p : kCrosshairDots) point(p);
  };
  const auto copy = [&sv](Point a, Point b, services::BlockSpan block) {
    sv.GetBlock(a, b, block);
  };

  // No clear is needed before this one: the box covers every pixel that is copied.
  sv.DrawLine({0, 0}, {10, 10}, 1, std::nullopt, services::LineKind::kFilledBox);
  copy({0, 0}, {10, 10}, icons.BrushBlock);
  sv.ClearScreen(1);

  drawCrosshair();
  copy({0, 1}, {14, 9}, icons.Crosshair.Whole);
  // Colour 0 erases the top arm and the left dots, leaving the bottom arm and the right dots for
  // this piece.
  line({7, 1}, {7, 3}, 0);
  for (const Point p : {Point{2, 5}, Point{4, 5}, Point{0, 5}}) point(p, 0);
  const ScreenRectangle bottomRight = Drawn(CrosshairPiece::kBottomRight);
  copy(bottomRight.topLeft, bottomRight.bottomRight, icons.Crosshair.BottomRight);
  sv.ClearScreen(1);

  for (const Point p : kSprayMistDots) point(p);
  copy({0, 1}, {10, 11}, icons.SprayMistIcon);
  sv.ClearScreen(1);

  line({5, 2}, {5, 5});
  sv.DrawLine({2, 6}, {8, 8}, 1, std::nullopt, services::LineKind::kBox);
  for (const Point p : kBristles) point(p);
  copy({0, 1}, {10, 11}, icons.BrushIcon);
  sv.ClearScreen(1);

  line({9, 2}, {9, 6});
  line({2, 4}, {8, 4});
  point({2, 5});
  line({5, 5}, {5, 7});
  line({4, 6}, {4, 7});
  line({6, 6}, {6, 7});
  sv.DrawLine({2, 8}, {9, 11}, 1, std::nullopt, services::LineKind::kBox);
  copy({0, 1}, {10, 11}, icons.SprayCanIcon);
  sv.ClearScreen(1);

  for (const CrosshairPiece piece : kCrosshairPieceOrder) {
    // On the cleared screen XOR reproduces the block as it is.
    sv.PutBlock({0, 1}, icons.Crosshair.Whole, services::kXor);
    // What lies outside the piece is erased: whole columns and rows around it.
    const auto [a, b] = Drawn(piece);
    // Each test skips a side the piece already reaches, where there is nothing to erase. For
    // kTopRight, (7, 1) to (14, 5), columns 0-6 and then rows 6-9 go.
    if (a.x > 0) sv.DrawLine({0, 1}, {a.x - 1, 9}, 0, std::nullopt, services::LineKind::kFilledBox);
    if (b.x < 14)
      sv.DrawLine({b.x + 1, 1}, {14, 9}, 0, std::nullopt, services::LineKind::kFilledBox);
    if (a.y > 1)
      sv.DrawLine({0, 1}, {14, a.y - 1}, 0, std::nullopt, services::LineKind::kFilledBox);
    if (b.y < 9)
      sv.DrawLine({0, b.y + 1}, {14, 9}, 0, std::nullopt, services::LineKind::kFilledBox);
    copy(a, b, icons.Crosshair.Piece(piece));
    sv.ClearScreen(1);
  }

  sv.PutBlock({0, 1}, icons.Crosshair.Whole, services::kXor);
  for (const Point p : kPenBrackets) point(p);
  copy({0, 1}, {14, 9}, icons.PenCrosshair.Whole);
  sv.ClearScreen(1);

  // Needs the plain pieces finished above, since each bracketed piece starts as a copy of its
  // plain one.
  for (const CrosshairPiece piece : kPenPieceOrder) {
    const ScreenRectangle at = Drawn(piece);
    sv.PutBlock(at.topLeft, icons.Crosshair.Piece(piece), services::kCopy);
    // Only brackets within the piece are added: kTopLeft, (0, 1) to (7, 5), gets (0, 1), (2, 1)
    // and (0, 2).
    for (const Point p : kPenBrackets)
      if (at.Contains(p)) point(p);
    copy(at.topLeft, at.bottomRight, icons.PenCrosshair.Piece(piece));
    sv.ClearScreen(1);
  }

  sv.DrawLine({0, 0}, {10, 10}, 1, std::nullopt, services::LineKind::kFilledBox);
  // The 8 x 8 block is cut from the larger solid box, so all its pixels are set.
  copy({0, 0}, {7, 7}, icons.TextCursorBlock);
  sv.ClearScreen(1);
}

}  // namespace zumbrix::hub
