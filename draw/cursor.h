// The graphics cursor that draw mode, the block tool, CAD mode and the
// cut-out move over the picture, the second point beside it, and the colours
// the tools draw with.
#pragma once

#include <array>

#include "hub/key_table.h"
#include "services/services.h"

namespace zumbrix {
class Editor;
}  // namespace zumbrix

namespace zumbrix::draw {

struct CursorState {
  int CursorX = 0, CursorY = 0;  // on the screen after every key
  // A second screen point: the end of a pencil segment, the anchor of CAD's
  // rubber band.
  int SegmentEndX = 0, SegmentEndY = 0;
  int DrawColour = 0;  // 1 foreground, 0 background (erasing)

  bool operator==(const CursorState&) const = default;
};

// The cursor and the segment's end as the services take points.
services::Point CursorPoint(const Editor& e);
services::Point SegmentEndPoint(const Editor& e);

// Where draw mode and CAD mode start the cursor: the middle of the screen.
inline constexpr int kCursorStartX = 320, kCursorStartY = 100;

// A keypad digit's move: ten pixels.
inline constexpr int kDigitStep = 10;

// Brings the cursor back onto the screen, x below 0, x past the last
// column, y past the last row, y below 0 in this order, each correction with
// a 100 Hz tone.
void ClampCursor(Editor& e);
// The same for the segment's end.
void ClampSegmentEnd(Editor& e);

// A key table row's move of the cursor by its step; not limited here: the
// steps after the key bring the cursor back onto the screen.
void StepCursor(Editor& e, const KeyHit& hit);

// The keypad digits' rows: a digit step a key, "5" not among them; a digit
// does nothing else.
inline constexpr std::array<KeyRow<Editor>, 8> kDigitStepRows{{
    {.key = Is("1"), .action = StepCursor, .step = kDownLeft * kDigitStep, .then = Then::kEnd},
    {.key = Is("2"), .action = StepCursor, .step = kDown * kDigitStep, .then = Then::kEnd},
    {.key = Is("3"), .action = StepCursor, .step = kDownRight * kDigitStep, .then = Then::kEnd},
    {.key = Is("4"), .action = StepCursor, .step = kLeft * kDigitStep, .then = Then::kEnd},
    {.key = Is("6"), .action = StepCursor, .step = kRight * kDigitStep, .then = Then::kEnd},
    {.key = Is("7"), .action = StepCursor, .step = kUpLeft * kDigitStep, .then = Then::kEnd},
    {.key = Is("8"), .action = StepCursor, .step = kUp * kDigitStep, .then = Then::kEnd},
    {.key = Is("9"), .action = StepCursor, .step = kUpRight * kDigitStep, .then = Then::kEnd},
}};

// The cursor keys' rows: one pixel for each extended key (not for the plain
// letters of their scan codes).
inline constexpr std::array<KeyRow<Editor>, 8> kCursorKeyRows{{
    {.key = Extended(scan::kHome), .action = StepCursor, .step = kUpLeft},
    {.key = Extended(scan::kUp), .action = StepCursor, .step = kUp},
    {.key = Extended(scan::kPgUp), .action = StepCursor, .step = kUpRight},
    {.key = Extended(scan::kLeft), .action = StepCursor, .step = kLeft},
    {.key = Extended(scan::kRight), .action = StepCursor, .step = kRight},
    {.key = Extended(scan::kEnd), .action = StepCursor, .step = kDownLeft},
    {.key = Extended(scan::kDown), .action = StepCursor, .step = kDown},
    {.key = Extended(scan::kPgDn), .action = StepCursor, .step = kDownRight},
}};

}  // namespace zumbrix::draw
