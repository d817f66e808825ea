// The block tool: a rectangle of the picture drawn as a box, or lifted as a
// block (copied, or cut out with its place filled) and put down elsewhere.
// While the user selects, an outline runs from the fixed corner to the
// cursor; while a block is carried, an outline of its size hangs from the
// cursor. The outline is on the screen whenever the tool waits for a key and
// never in the picture under it.
#pragma once

#include "services/services.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::draw {

struct BlockToolState {
  int BlockAnchorX = 0, BlockAnchorY = 0;  // the fixed corner of the selection
  bool BlockHeld = false;                  // carrying a lifted block, not selecting
  // The lifted block: a store of its own, so the help screen and the colour
  // chooser, which keep the screen in ScratchImage, leave it intact.
  services::FullScreenBlock BlockImage{};
  int BlockSpanX = 0, BlockSpanY = 0;  // width - 1 and height - 1 of the block
  bool CutSourceShown = false;         // the cut-out shows its other picture
  bool BlockEscaped = false;           // Esc ended the tool; only the cut-out clears it

  bool operator==(const BlockToolState&) const = default;
};

// Draw mode's "/": the cursor becomes the fixed corner of the selection.
void BlockTool(Editor& e);

// The tool's loop, for draw mode and the cut-out. The screen must be the
// restore image (ScratchImage while CutSourceShown, else PictureBuffer), and
// either a block is held with its image and span set, or the anchor is set.
// Returns when a key ends the tool. With CutSourceShown and no block held,
// only Enter and Esc end it; after Enter the selection is in BlockImage and
// the cursor on its bottom-right corner, and BlockEscaped is left as it was.
void BlockToolLoop(Editor& e);

// The rectangle between the anchor and the cursor into BlockImage; the cursor
// goes to its bottom-right corner, SegmentEnd to its top-left.
void CaptureBlock(Editor& e);

// One pass of the loop's outline: limited to the screen (a carried block is
// pushed back from the right and bottom edges), then drawn over the picture;
// and taken off again by putting the restore image back with AND.
void PutBlockOutline(Editor& e);
void TakeBlockOutlineOff(Editor& e);

}  // namespace zumbrix::draw
