// The crosshair cursor: a dotted cross centred on the cursor point, or the
// same with brackets at its corners while the pencil's pen is down. Near the
// screen edges a piece of it is put instead, so the block always lies on the
// screen and its copy of the centre still falls on the cursor point.
#pragma once

#include <string>

namespace zumbrix {
class Editor;
}

namespace zumbrix::draw {

enum class CrosshairStyle { kPlain, kPen };

// The piece for the cursor put once with XOR: a second call takes it off.
void PutCrosshairPiece(Editor& e, CrosshairStyle style);

// The piece put on, the keyboard polled while it shows, and the piece taken
// off: the cursor shows steadily and the picture keeps nothing. Returns the
// key, empty when none was waiting.
std::string PollUnderCrosshair(Editor& e, CrosshairStyle style);

}  // namespace zumbrix::draw
