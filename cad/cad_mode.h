// CAD mode: precise lines committed point by point from a rubber band, circles
// and ellipses of adjustable radius and aspect, and an undo that swaps back
// and forth.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::cad {

// The menu's "Enter  CAD mode"; returns to the menu on Esc.
void EnterCadMode(Editor& e);

}  // namespace zumbrix::cad
