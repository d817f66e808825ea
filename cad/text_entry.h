// Text entry: characters typed straight onto the picture in a grid of 80 x 25
// cells of 8 x 8 pixels.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::cad {

// The menu's "Enter some text"; returns to the menu on Esc.
void TextEntry(Editor& e);

}  // namespace zumbrix::cad
