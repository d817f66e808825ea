// The block tool: a rectangle of the picture drawn as a box, or lifted as a
// block (copied, or cut out with its place filled) and put down elsewhere.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::draw {

// Draw mode's "/": the cursor becomes the fixed corner of the selection.
void BlockTool(Editor& e);

}  // namespace zumbrix::draw
