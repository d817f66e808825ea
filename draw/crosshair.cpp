// The crosshair cursor: a dotted cross centred on the cursor point, or the
// same with brackets at its corners while the pencil's pen is down. Near the
// screen edges a piece of it is put instead, so the block always lies on the
// screen and its copy of the centre still falls on the cursor point.
#include <array>

#include "shell/editor.h"

namespace zumbrix {

namespace {

using services::ConstBlockSpan;

// A piece of the crosshair in both styles and where its top-left corner goes,
// relative to the cursor point.
struct CrosshairPiece {
  ConstBlockSpan (*plain)(const EditorState&);
  ConstBlockSpan (*pen)(const EditorState&);
  int dx, dy;
};

#define ZUMBRIX_PIECE(name, dx, dy)                                                         \
  CrosshairPiece {                                                                          \
    [](const EditorState& s) -> ConstBlockSpan { return s.Crosshair##name; },               \
        [](const EditorState& s) -> ConstBlockSpan { return s.PenCrosshair##name; }, dx, dy \
  }

// Indexed [column band][row band]: left, middle, right; top, middle, bottom.
const std::array<std::array<CrosshairPiece, 3>, 3> kPieces{{
    {ZUMBRIX_PIECE(BottomRight, 0, 0), ZUMBRIX_PIECE(RightHalf, 0, -4),
     ZUMBRIX_PIECE(TopRight, 0, -4)},
    {ZUMBRIX_PIECE(BottomHalf, -7, 0), ZUMBRIX_PIECE(/* whole */, -7, -4),
     ZUMBRIX_PIECE(TopHalf, -7, -4)},
    {ZUMBRIX_PIECE(BottomLeft, -7, 0), ZUMBRIX_PIECE(LeftHalf, -7, -4),
     ZUMBRIX_PIECE(TopLeft, -7, -4)},
}};

#undef ZUMBRIX_PIECE

// The bands are wider than the arms strictly need: at y = 4 the whole cross
// would just fit, but the piece without the upper arm is used.
int ColumnBand(int x) {
  return x <= 6 ? 0 : x <= 632 ? 1 : 2;
}
int RowBand(int y) {
  return y <= 4 ? 0 : y <= 195 ? 1 : 2;
}

}  // namespace

void Editor::PutCrosshairPiece(bool pen) {
  const int x = sv_.Integer(st_.CursorX), y = sv_.Integer(st_.CursorY);
  const CrosshairPiece& piece = kPieces[ColumnBand(x)][RowBand(y)];
  sv_.PutBlock({static_cast<double>(x + piece.dx), static_cast<double>(y + piece.dy)},
               pen ? piece.pen(st_) : piece.plain(st_), services::kXor);
}

void Editor::FlashCrosshair() {
  PutCrosshairPiece(false);
  PutCrosshairPiece(false);
}

void Editor::FlashPenCrosshair() {
  PutCrosshairPiece(true);
  PutCrosshairPiece(true);
}

}  // namespace zumbrix
