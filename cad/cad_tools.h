// The operations of CAD mode that change the picture: committing the rubber
// band, the one-step undo that swaps back and forth, and the circle tool.
// Each keeps the picture from before the change in UndoImage.
#pragma once

#include "hub/key_loop.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::cad {

// The circle tool's size, set afresh at each start.
struct CircleToolState {
  // In pixels, changed by whole steps; at least 1 after every key, and no
  // upper bound of its own (DrawCircle refuses one above 32767).
  int CircleRadius = 0;
  // The ratio of the vertical to the horizontal radius, handed to DrawCircle
  // as it is: no bounds, so it can reach 0 and go below. Single precision and
  // changed by adding steps, so repeated steps of 0.1 or 0.01 gather the
  // rounding of single precision (five steps of -0.1 from 0.5 leave about
  // 1.5e-8, not 0).
  float CircleAspect = 0;

  bool operator==(const CircleToolState&) const = default;
};

inline constexpr int kCircleStartRadius = 25;
inline constexpr float kCircleStartAspect = 0.5f;

// The rubber band drawn into the picture; the picture before it is kept for
// the undo.
void CommitLine(Editor& e);

// Exchanges the picture and UndoImage, through ScratchImage, and leaves the
// new picture on the screen; with nothing to undo, only a low buzz.
void CadUndo(Editor& e);

// The circle tool's parts of the key loop: the preview circle shown at every
// poll and removed once a key came, so the screen shows exactly the picture
// again while the key acts.
const hub::KeyLoop<Editor>& CircleToolLoop();

// Sizes a circle or ellipse around the cursor with its own keys and draws it
// on Space, or cancels on Esc; either way the screen is to show the picture
// afresh afterwards.
void CircleTool(Editor& e);

}  // namespace zumbrix::cad
