// The pattern fill at the cursor and the one-step undo. The undo swaps the
// screen with whichever full-screen image UndoState names, so pressing it
// again redoes what it undid.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::draw {

// Fills the area of the colour under the cursor, bounded by the other colour,
// with the tile pattern; the picture before the fill is kept for the undo.
void FillAtCursor(Editor& e);

// Exchanges the picture on the screen with the image UndoState names; with
// nothing to undo, only a low tone.
void ToggleUndo(Editor& e);

}  // namespace zumbrix::draw
