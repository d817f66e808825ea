// The graphics cursor that draw mode, the block tool, CAD mode and the
// cut-out move over the picture, the second point beside it, and the colours
// the tools draw with.
#pragma once

#include <array>

#include "services/services.h"
#include "hub/key_table.h"

namespace zumbrix {
class Editor;
}  // namespace zumbrix

namespace zumbrix::draw {

struct CursorState {
  int CursorX = 0, CursorY = 0;  // 0-639 and 0-199 after every key
  // A second screen point: the end of a pencil segment, the anchor of CAD's
  // rubber band.
  int SegmentEndX = 0, SegmentEndY = 0;
  int DrawColour = 0;   // 1 foreground, 0 background (erasing)
  int EraseColour = 0;  // what the spray clears the cursor point with

  bool operator==(const CursorState&) const = default;
};

// The cursor and the segment's end as the services take points.
services::Point CursorPoint(const Editor& e);
services::Point SegmentEndPoint(const Editor& e);

// Brings the cursor back onto the screen, x below 0, x above 639, y above
// 199, y below 0 in this order, each correction with a 100 Hz tone.
void ClampCursor(Editor& e);
// The same for the segment's end.
void ClampSegmentEnd(Editor& e);

// A key table row's move of the cursor by its step; not limited here: the
// steps after the key bring the cursor back onto the screen.
void StepCursor(Editor& e, const KeyHit& hit);

// The keypad digits' rows: ten pixels a key, "5" not among them.
inline constexpr std::array<KeyRow<Editor>, 8> kDigitStepRows{{
    {.key = Is("1"), .action = StepCursor, .step = kDownLeft * 10},
    {.key = Is("2"), .action = StepCursor, .step = kDown * 10},
    {.key = Is("3"), .action = StepCursor, .step = kDownRight * 10},
    {.key = Is("4"), .action = StepCursor, .step = kLeft * 10},
    {.key = Is("6"), .action = StepCursor, .step = kRight * 10},
    {.key = Is("7"), .action = StepCursor, .step = kUpLeft * 10},
    {.key = Is("8"), .action = StepCursor, .step = kUp * 10},
    {.key = Is("9"), .action = StepCursor, .step = kUpRight * 10},
}};

// The cursor keys' rows: one pixel for each extended key (not for the plain
// letters of their scan codes).
inline constexpr std::array<KeyRow<Editor>, 8> kCursorKeyRows{{
    {.key = Extended('G'), .action = StepCursor, .step = kUpLeft},     // Home
    {.key = Extended('H'), .action = StepCursor, .step = kUp},         // Up
    {.key = Extended('I'), .action = StepCursor, .step = kUpRight},    // PgUp
    {.key = Extended('K'), .action = StepCursor, .step = kLeft},       // Left
    {.key = Extended('M'), .action = StepCursor, .step = kRight},      // Right
    {.key = Extended('O'), .action = StepCursor, .step = kDownLeft},   // End
    {.key = Extended('P'), .action = StepCursor, .step = kDown},       // Down
    {.key = Extended('Q'), .action = StepCursor, .step = kDownRight},  // PgDn
}};

}  // namespace zumbrix::draw
