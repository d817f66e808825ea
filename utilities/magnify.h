// The magnifier: a frame placed on the picture, and the framed piece handed to
// the magnifier program.
#pragma once

#include <string_view>

namespace zumbrix {
class Editor;
}

namespace zumbrix::utilities {

// The frame covers (ZoomFrameX, ZoomFrameY)-(ZoomFrameX + 80, ZoomFrameY + 40),
// corners included, and always lies on the screen.
struct MagnifierState {
  int ZoomFrameX = 0;  // 0-559 after every key
  int ZoomFrameY = 0;  // 0-159 after every key

  bool operator==(const MagnifierState&) const = default;
};

inline constexpr int kZoomFrameWidth = 81, kZoomFrameHeight = 41;
inline constexpr int kZoomFrameStartX = 280, kZoomFrameStartY = 80;
inline constexpr int kZoomFrameLastX = 559, kZoomFrameLastY = 159;

// The single argument the magnifier program expects ("zoom magn"). The
// magnifier checks it on its side; a test runs the two together.
inline constexpr std::string_view kMagnifierLaunchWord = "magn";

// The menu's "Magnify a spot": the frame moves over the picture until Space
// hands the framed piece, alone at the top-left of the screen, to the
// magnifier, or Esc returns.
void MagnifySpot(Editor& e);

}  // namespace zumbrix::utilities
