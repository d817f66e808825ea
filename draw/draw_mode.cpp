#include "draw/draw_mode.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "draw/block_tool.h"
#include "draw/crosshair.h"
#include "draw/cursor.h"
#include "draw/fill_undo.h"
#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/screen.h"
#include "pictures/cut_out.h"
#include "pictures/tiles.h"

namespace zumbrix::draw {

namespace {

// The brush and spray icons are 11 x 11 with their top-left on the cursor;
// holding the cursor this far from the right and bottom edges keeps them on
// the screen.
constexpr int kIconReach = 10;

void HoldIconOnScreen(CursorState& cursor) {
  cursor.CursorY = std::min(cursor.CursorY, services::kLastY - kIconReach);
  cursor.CursorX = std::min(cursor.CursorX, services::kLastX - kIconReach);
}

// Tab and Shift-Tab: the next or the previous tool, round the three; the pen
// goes up.
template <int Direction>
void CycleTool(Editor& e, const KeyHit&) {
  const int tool = (static_cast<int>(e.st.draw.DrawTool) + Direction + kToolCount) % kToolCount;
  e.st.draw.DrawTool = static_cast<Tool>(tool);
  e.st.draw.PenDown = false;
}

// A keypad digit acts in two phases for the same key: the tool's step, then
// the pen-up move of every tool. So with the pen up the brush and the spray
// step twice as far as the pencil.
void DigitKey(Editor& e, const KeyHit& hit) {
  CursorState& c = e.st.cursor;
  const DrawModeState& d = e.st.draw;
  if (d.DrawTool == Tool::kPencil && d.PenDown) {
    c.SegmentEndX = c.CursorX + hit.step.dx;
    c.SegmentEndY = c.CursorY + hit.step.dy;
    ClampSegmentEnd(e);
    e.sv.DrawLine(CursorPoint(e), SegmentEndPoint(e), c.DrawColour);
    c.CursorX = c.SegmentEndX;
    c.CursorY = c.SegmentEndY;
  } else if (d.DrawTool == Tool::kBrush || d.DrawTool == Tool::kSpray) {
    StepCursor(e, hit);
    ClampCursor(e);
  }
  if (!d.PenDown) StepCursor(e, hit);
}

template <int Colour>
void SetDrawColour(Editor& e, const KeyHit&) {
  e.st.cursor.DrawColour = Colour;
  e.sv.Sound(9999, e.st.settings.SoundDuration());
}

// A routine that begins by taking the screen into PictureBuffer and ends with
// the picture on the screen again: while it runs the picture is there.
template <auto Routine>
void OverThePicture(Editor& e, const KeyHit&) {
  e.st.pictures.PictureAt = pictures::PicturePlace::kPictureBuffer;
  Routine(e);
  e.st.pictures.PictureAt = pictures::PicturePlace::kScreen;
}

void ShowTileMenu(Editor& e) {
  e.sv.Sound(25000, e.st.settings.SoundDuration());
  pictures::TileMenu(e);
}

void ShowDrawHelp(Editor& e, const KeyHit&) {
  hub::ShowModeHelp(e, hub::HelpScreen::kDrawMode);
}

// Any extended key still being handled plots at the cursor, before the
// cursor is limited: off the screen nothing is drawn.
void PlotAtCursor(Editor& e, const KeyHit&) {
  e.sv.SetPixel(CursorPoint(e), e.st.cursor.DrawColour);
}

bool PenIsDown(const Editor& e) {
  return e.st.draw.PenDown;
}

// Every row is tested in this order with the same key.
constexpr std::array<KeyRow<Editor>, 19> kKeysBeforeSoundSwitch{{
    {.key = Is(kTab), .action = CycleTool<1>},
    // Shift-Tab, and Ctrl-O typed alone.
    {.key = EndsIn(scan::kShiftTab), .action = CycleTool<-1>},
    {.key = Is("1"), .action = DigitKey, .step = kDownLeft * kDigitStep},
    {.key = Is("2"), .action = DigitKey, .step = kDown * kDigitStep},
    {.key = Is("3"), .action = DigitKey, .step = kDownRight * kDigitStep},
    {.key = Is("4"), .action = DigitKey, .step = kLeft * kDigitStep},
    {.key = Is("6"), .action = DigitKey, .step = kRight * kDigitStep},
    {.key = Is("7"), .action = DigitKey, .step = kUpLeft * kDigitStep},
    {.key = Is("8"), .action = DigitKey, .step = kUp * kDigitStep},
    {.key = Is("9"), .action = DigitKey, .step = kUpRight * kDigitStep},
    {.key = Is("/"), .action = OverThePicture<BlockTool>, .then = Then::kEnd},
    {.key = Is("*"), .action = OverThePicture<pictures::CutFromFile>, .then = Then::kEnd},
    {.key = Is("+"), .action = SetDrawColour<1>},
    {.key = Is("-"), .action = SetDrawColour<0>},
    {.key = Is(kEnter), .action = OverThePicture<ShowTileMenu>, .then = Then::kEnd},
    {.key = Is("0"), .action = Calls<FillAtCursor>},
    {.key = Is("."), .action = Calls<ToggleUndo>},
    {.key = Is(kSpace), .action = Calls<TogglePen>},
    {.key = EndsIn(scan::kF1), .action = ShowDrawHelp},
}};

constexpr std::array<KeyRow<Editor>, 1> kEscKey{{
    {.key = Is(kEsc), .action = Calls<hub::LeaveWithPicture>, .then = Then::kLeave},
}};

constexpr std::array<KeyRow<Editor>, 5> kKeysAfterCursorKeys{{
    {.key = Extended(scan::kIns), .action = Calls<FillAtCursor>},
    {.key = Extended(scan::kDel), .action = Calls<ToggleUndo>},
    {.key = Extended(scan::kF3), .action = Calls<hub::ChooseForegroundColour>},
    // F4: the picture inverted in place; the new picture is the snapshot.
    {.key = Extended(scan::kF4), .action = Calls<hub::InvertInPlace>},
    {.key = AnyExtended(), .when = PenIsDown, .action = PlotAtCursor},
}};

constexpr auto kDrawKeys = JoinRows(kKeysBeforeSoundSwitch, hub::kSoundSwitchRows, kEscKey,
                                    kCursorKeyRows, kKeysAfterCursorKeys);

// With the spray's pen down every pass sprays once, before the polls.
void BeginDrawPass(Editor& e) {
  if (e.st.draw.DrawTool == Tool::kSpray && e.st.draw.PenDown) Spray(e);
}

// One poll with the tool's cursor on: the crosshair for the pencil, the
// brush's or the spray's icon for them. With the pen down the icon blinks
// over what the tool has painted, so both the paint and the tool's place can
// be seen; the brush's stamp goes down on every poll, so the square is
// painted as soon as the brush arrives.
std::string PollUnderTool(Editor& e) {
  const hub::IconSet& icons = e.st.icons;
  const Tool tool = e.st.draw.DrawTool;
  const bool pen = e.st.draw.PenDown;
  if (tool == Tool::kPencil)
    return PollUnderCrosshair(e, pen ? CrosshairStyle::kPen : CrosshairStyle::kPlain);
  HoldIconOnScreen(e.st.cursor);
  const bool shown = !pen || e.sv.CursorBlinkShown();
  const bool brush = tool == Tool::kBrush;
  const services::ConstBlockSpan icon = brush
                                            ? (pen ? services::ConstBlockSpan(icons.BrushBlock)
                                                   : services::ConstBlockSpan(icons.BrushIcon))
                                            : (pen ? services::ConstBlockSpan(icons.SprayMistIcon)
                                                   : services::ConstBlockSpan(icons.SprayCanIcon));
  std::string key = hub::PollUnderIcon(e, CursorPoint(e), icon, shown);
  if (brush && pen)
    e.sv.PutBlock(CursorPoint(e), icons.BrushBlock,
                  e.st.cursor.DrawColour == 1 ? services::kOr : services::kInvert);
  return key;
}

constexpr hub::KeyLoop<Editor> kDrawLoop{
    .keys = kDrawKeys, .beginPass = BeginDrawPass, .poll = PollUnderTool, .endPass = ClampCursor};

}  // namespace

const hub::KeyLoop<Editor>& DrawModeLoop() {
  return kDrawLoop;
}

void DrawMode(Editor& e) {
  // Entering counts as a change of the picture, even if nothing is drawn.
  e.st.pictures.UndoState = pictures::UndoSource::kNothing;
  e.st.draw.DrawTool = Tool::kPencil;
  e.st.draw.PenDown = false;
  e.st.pictures.PictureSaved = false;
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  hub::SetUpGraphicsScreen(e);
  e.sv.Sound(500, e.st.settings.SoundDuration());
  CursorState& c = e.st.cursor;
  c.CursorX = kCursorStartX;
  c.CursorY = kCursorStartY;
  c.SegmentEndX = c.CursorX;
  c.SegmentEndY = c.CursorY;
  c.DrawColour = 1;
  // On the cleared screen XOR shows the picture unchanged; from now on the
  // screen is the picture.
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  e.st.pictures.PictureAt = pictures::PicturePlace::kScreen;
  hub::RunKeyLoop(e, kDrawLoop);
}

void Spray(Editor& e) {
  CursorState& c = e.st.cursor;
  e.sv.SeedRandom(e.sv.TimeOfDay());
  // The dots fall in the square whose top-left is the cursor.
  for (int i = 0; i < 5; ++i) {
    const double x = c.CursorX + std::floor(e.sv.Random() * kSpraySquare);
    const double y = c.CursorY + std::floor(e.sv.Random() * kSpraySquare);
    e.sv.SetPixel({x, y}, c.DrawColour);
  }
  int& count = e.st.draw.SprayCount;
  count = count + 1 == 5 ? 1 : count + 1;
  // Of every four sprays the first leaves the cursor point as the dots left
  // it; the other three clear it to the background.
  if (count != 1) e.sv.SetPixel(CursorPoint(e), 0);
}

void TogglePen(Editor& e) {
  e.st.draw.PenDown = !e.st.draw.PenDown;
}

}  // namespace zumbrix::draw
