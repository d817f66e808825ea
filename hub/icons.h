// The icon set: small bit-image blocks built once at start-up and never
// changed afterwards. The drawing modes put them as cursors and brush heads.
#pragma once

#include <array>

#include "services/services.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::hub {

using services::Block;

// The crosshair and the pieces of it that stand in for it near the screen
// edges, so the block always lies on the screen.
enum class CrosshairPiece {
  kWhole,
  kTopLeft,
  kTopHalf,
  kTopRight,
  kLeftHalf,
  kRightHalf,
  kBottomLeft,
  kBottomHalf,
  kBottomRight,
};

// The whole crosshair is 15 x 9 with its centre, the pixel on the cursor
// point, at column 7, row 4; every piece holds the centre.
inline constexpr int kCrosshairCentreColumn = 7, kCrosshairCentreRow = 4;

// A piece as the columns and rows of the whole crosshair that it covers.
struct PieceRectangle {
  int left, right, top, bottom;
};

constexpr PieceRectangle RectangleOf(CrosshairPiece piece) {
  switch (piece) {
    case CrosshairPiece::kWhole:
      return {0, 14, 0, 8};
    case CrosshairPiece::kTopLeft:
      return {0, 7, 0, 4};
    case CrosshairPiece::kTopHalf:
      return {0, 14, 0, 4};
    case CrosshairPiece::kTopRight:
      return {7, 14, 0, 4};
    case CrosshairPiece::kLeftHalf:
      return {0, 7, 0, 8};
    case CrosshairPiece::kRightHalf:
      return {7, 14, 0, 8};
    case CrosshairPiece::kBottomLeft:
      return {0, 7, 4, 8};
    case CrosshairPiece::kBottomHalf:
      return {0, 14, 4, 8};
    case CrosshairPiece::kBottomRight:
      return {7, 14, 4, 8};
  }
  return {};
}

// One style of the crosshair, whole and in pieces: the plain Crosshair,
// CrosshairTopLeft, ... and the bracketed PenCrosshair, PenCrosshairTopLeft, ...
struct CrosshairIcons {
  Block<11> Whole{};
  Block<5> TopLeft{}, TopRight{}, BottomLeft{}, BottomRight{};
  Block<8> TopHalf{}, BottomHalf{}, LeftHalf{}, RightHalf{};

  services::BlockSpan Piece(CrosshairPiece piece);
  services::ConstBlockSpan Piece(CrosshairPiece piece) const;

  bool operator==(const CrosshairIcons&) const = default;
};

struct IconSet {
  Block<13> BrushBlock{};       // solid 11 x 11: the brush's stamp and pen-down cursor
  CrosshairIcons Crosshair;     // the pencil's cursor with the pen up, CAD's, the cut-out's
  CrosshairIcons PenCrosshair;  // the pencil's cursor with the pen down
  Block<13> SprayMistIcon{};    // the spray with the pen down
  Block<13> BrushIcon{};        // the brush with the pen up
  Block<13> SprayCanIcon{};     // the spray with the pen up
  Block<7> TextCursorBlock{};   // solid 8 x 8: text entry's cell cursor

  bool operator==(const IconSet&) const = default;
};

// Draws each icon near the top-left corner of the graphics screen and copies
// it into its block; the viewport in force is cleared between icons.
void BuildIconSet(Editor& e);

}  // namespace zumbrix::hub
