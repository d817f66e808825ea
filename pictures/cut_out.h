// The cut-out: a rectangle of another picture file, marked with the block
// tool and carried over the user's own picture.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::pictures {

// Draw mode's "*"; returns to draw mode in every outcome.
void CutFromFile(Editor& e);

}  // namespace zumbrix::pictures
