// Draw mode: the freehand painting mode. The picture is on the graphics
// screen the whole time; the pencil, the brush and the spray paint at the
// cursor while the pen is down. Nothing but the cursor's shape and the tones
// tells the user what is going on.
#pragma once

#include <string>

namespace zumbrix {
class Editor;
}

namespace zumbrix::draw {

enum class Tool { kPencil = 0, kBrush = 1, kSpray = 2 };
inline constexpr int kToolCount = 3;

struct DrawModeState {
  Tool DrawTool = Tool::kPencil;
  bool PenDown = false;  // up: the cursor only moves; down: the tool paints
  int SprayCount = 0;    // 1-4 once sprayed; kept from one visit to the next

  bool operator==(const DrawModeState&) const = default;
};

// The menu's "Enter draw mode"; returns to the menu on Esc, with the picture
// in PictureBuffer.
void DrawMode(Editor& e);

// The tool's waiting loop: polls until a key comes, the cursor shown around
// every poll; returns the key.
std::string AwaitDrawKey(Editor& e);

// Runs the key table on one key; true when the key leaves draw mode.
bool HandleDrawKey(Editor& e, const std::string& key);

// Five dots in the 10 x 10 square under the cursor, seeded from the clock.
void Spray(Editor& e);

void TogglePen(Editor& e);

}  // namespace zumbrix::draw
