// The tile menu and the custom tiling editor: they choose the pattern that
// draw mode's fill paints with.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// The tile menu's patterns, for its digits 1 to 9.
inline constexpr std::array<std::string_view, 9> kReadyMadePatterns{{
    "\xFF",                              // solid foreground
    "\xFE\xFD\xFB\xF7\xEF\xDF\xBF\x7F",  // foreground, background lines rising to the right
    "\xFD",                              // foreground, a background line every eighth column
    "\xEE\xBB",                          // dense foreground, scattered background dots
    "\x55\xAA",                          // checkerboard
    "\x11\x44",                          // sparse foreground dots
    "\x02",                              // background, a foreground line every eighth column
    "\x01\x02\x04\x08\x10\x20\x40\x80",  // background, foreground lines rising to the right
    std::string_view("\x00", 1),         // solid background
}};
// The pattern after start-up.
inline constexpr std::string_view kSolidPattern = kReadyMadePatterns[0];

// Draw mode's Enter: the ready-made patterns, or the editor for one of the
// user's own; returns with the picture on the graphics screen.
void TileMenu(Editor& e);

// The editor of an 8 x 8 pattern on the 40-column text screen; Enter takes
// the pattern drawn, Esc keeps the one there was. Ends on the picture.
void CustomTiling(Editor& e);

// The pattern read back off the editor's grid: eight bytes, grid row 1 for
// screen rows 0, 8, 16, ..., grid column 1 the top bit.
void BuildCustomPattern(Editor& e);

// The graphics screen set up again with the picture from PictureBuffer.
void ReturnToPicture(Editor& e);

}  // namespace zumbrix::pictures
