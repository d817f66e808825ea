// CAD mode: precise lines committed point by point from a rubber band, circles
// and ellipses of adjustable radius and aspect, and an undo that swaps back
// and forth. The screen shows the picture plus the preview (the cursor and
// the band); the preview is never part of PictureBuffer, which always holds
// the picture proper.
#pragma once

#include <string>

namespace zumbrix {
class Editor;
}

namespace zumbrix::cad {

// How the cursor is shown.
enum class CadCursor {
  kCrosshair = 1,   // the draw-mode crosshair at the cursor
  kCrossLines = 2,  // dotted lines through the cursor across the whole screen
};

struct CadState {
  CadCursor CadCursorStyle = CadCursor::kCrosshair;

  bool operator==(const CadState&) const = default;
};

// The menu's "Enter  CAD mode"; returns to the menu on Esc, with the picture
// in PictureBuffer.
void EnterCadMode(Editor& e);

// The polls until a key comes, the preview (the rubber band, and the
// crosshair or the cross lines) shown at every one; the preview is then
// removed, so the screen shows exactly the picture again. Returns the key.
std::string AwaitCadKey(Editor& e);

}  // namespace zumbrix::cad
