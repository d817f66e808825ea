// CAD mode: precise lines committed point by point from a rubber band, circles
// and ellipses of adjustable radius and aspect, and an undo that swaps back
// and forth. The screen shows the picture plus the preview (the cursor and
// the band); the preview is never part of PictureBuffer, which always holds
// the picture proper.
#pragma once

#include "hub/key_loop.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::cad {

// How the cursor is shown.
enum class CadCursor {
  kCrosshair = 1,   // the draw-mode crosshair at the cursor
  kCrossLines = 2,  // dotted lines through the cursor across the whole screen
};

// Where the next pass of the loop begins: its two entries.
enum class CadEntry {
  kRedraw,  // the picture put back on the screen, then the polls
  kPoll,    // straight to the polls: the screen already shows the picture
};

struct CadState {
  CadCursor CadCursorStyle = CadCursor::kCrosshair;
  CadEntry NextEntry = CadEntry::kRedraw;

  bool operator==(const CadState&) const = default;
};

// The menu's "Enter  CAD mode"; returns to the menu on Esc, with the picture
// in PictureBuffer.
void EnterCadMode(Editor& e);

// CAD mode's parts of the key loop: the preview (the rubber band, and the
// crosshair or the cross lines) shown at every poll and removed once a key
// came, so the screen shows exactly the picture again while the key acts.
const hub::KeyLoop<Editor>& CadModeLoop();

}  // namespace zumbrix::cad
