// The magnifier: a frame placed on the picture, and the framed piece handed to
// the outside magnifier program.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::utilities {

// The menu's "Magnify a spot".
void MagnifySpot(Editor& e);

}  // namespace zumbrix::utilities
