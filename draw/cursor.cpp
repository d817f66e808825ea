/*
 * Moves the shared cursor state and limits it in separate steps: StepCursor may leave the point
 * off the screen, so ClampCursor has to run before anything that needs a screen point.
 */
#include "draw/cursor.h"

#include "hub/editor.h"
#include "hub/key_table.h"

namespace zumbrix::draw {

namespace {

// The references let one routine correct either point in place. Each axis is tested on its own, so
// (-3, -2) becomes (0, 0) and sounds two tones.
void Clamp(Editor& e, int& x, int& y) {
  const double duration = e.st.settings.SoundDuration();
  if (x < 0) {
    x = 0;
    e.sv.Sound(100, duration);
  }
  if (x > services::kLastX) {
    x = services::kLastX;
    e.sv.Sound(100, duration);
  }
  if (y > services::kLastY) {
    y = services::kLastY;
    e.sv.Sound(100, duration);
  }
  if (y < 0) {
    y = 0;
    e.sv.Sound(100, duration);
  }
}

}  // namespace

services::Point CursorPoint(const Editor& e) {
  return {static_cast<double>(e.st.cursor.CursorX), static_cast<double>(e.st.cursor.CursorY)};
}

services::Point SegmentEndPoint(const Editor& e) {
  return {static_cast<double>(e.st.cursor.SegmentEndX),
          static_cast<double>(e.st.cursor.SegmentEndY)};
}

void ClampCursor(Editor& e) {
  Clamp(e, e.st.cursor.CursorX, e.st.cursor.CursorY);
}

void ClampSegmentEnd(Editor& e) {
  Clamp(e, e.st.cursor.SegmentEndX, e.st.cursor.SegmentEndY);
}

void StepCursor(Editor& e, const KeyHit& hit) {
  e.st.cursor.CursorX += hit.step.dx;
  e.st.cursor.CursorY += hit.step.dy;
}

}  // namespace zumbrix::draw
