// Draw mode: the freehand painting mode. The picture is on the graphics
// screen the whole time; the pencil, the brush and the spray paint at the
// cursor while the pen is down. Nothing but the cursor's shape and the tones
// tells the user what is going on.
#pragma once

#include "hub/key_loop.h"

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

// Draw mode's parts of the key loop: its key table, the tool's cursor shown at
// every poll, the cursor kept on the screen after every key.
const hub::KeyLoop<Editor>& DrawModeLoop();

// The side of the square the spray's dots fall in.
inline constexpr int kSpraySquare = 10;

// Five dots in the square under the cursor, seeded from the clock.
void Spray(Editor& e);

void TogglePen(Editor& e);

}  // namespace zumbrix::draw
