// The tile menu and the custom tiling editor: they choose the pattern that
// draw mode's fill paints with.
#pragma once

#include <string>

namespace zumbrix {
class Editor;
}

namespace zumbrix::pictures {

struct TileState {
  // One to eight pattern bytes, one per screen row modulo its length; the
  // top bit is the leftmost pixel of every eight.
  std::string TilePattern;

  bool operator==(const TileState&) const = default;
};

// Draw mode's Enter: the ready-made patterns, or the editor for one of the
// user's own; returns with the picture on the graphics screen.
void TileMenu(Editor& e);

}  // namespace zumbrix::pictures
