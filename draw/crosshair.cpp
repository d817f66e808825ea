#include "draw/crosshair.h"

#include <array>

#include "hub/editor.h"
#include "hub/icons.h"
#include "hub/screen.h"

namespace zumbrix::draw {

namespace {

using hub::CrosshairPiece;

// Indexed [column band][row band]: left, middle, right; top, middle, bottom.
constexpr std::array<std::array<CrosshairPiece, 3>, 3> kPieces{{
    {CrosshairPiece::kBottomRight, CrosshairPiece::kRightHalf, CrosshairPiece::kTopRight},
    {CrosshairPiece::kBottomHalf, CrosshairPiece::kWhole, CrosshairPiece::kTopHalf},
    {CrosshairPiece::kBottomLeft, CrosshairPiece::kLeftHalf, CrosshairPiece::kTopLeft},
}};

// The bands are wider than the arms strictly need: at y = 4 the whole cross
// would just fit, but the piece without the upper arm is used.
int ColumnBand(int x) {
  return x <= 6 ? 0 : x <= 632 ? 1 : 2;
}
int RowBand(int y) {
  return y <= 4 ? 0 : y <= 195 ? 1 : 2;
}

}  // namespace

void PutCrosshairPiece(Editor& e, CrosshairStyle style) {
  const int x = e.st.cursor.CursorX, y = e.st.cursor.CursorY;
  const CrosshairPiece piece = kPieces[ColumnBand(x)][RowBand(y)];
  // The piece's copy of the whole crosshair's centre goes on the cursor point.
  const hub::PieceRectangle r = hub::RectangleOf(piece);
  const hub::CrosshairIcons& icons =
      style == CrosshairStyle::kPen ? e.st.icons.PenCrosshair : e.st.icons.Crosshair;
  e.sv.PutBlock({static_cast<double>(x + r.left - hub::kCrosshairCentreColumn),
                 static_cast<double>(y + r.top - hub::kCrosshairCentreRow)},
                icons.Piece(piece), services::kXor);
}

std::string PollUnderCrosshair(Editor& e, CrosshairStyle style) {
  const hub::WhileShown crosshair([&] { PutCrosshairPiece(e, style); });
  return e.sv.PollKey();
}

}  // namespace zumbrix::draw
