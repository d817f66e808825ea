#include "draw/draw_mode.h"

#include <array>
#include <cmath>

#include "draw/block_tool.h"
#include "draw/crosshair.h"
#include "draw/cursor.h"
#include "draw/fill_undo.h"
#include "hub/editor.h"
#include "hub/key_table.h"
#include "hub/screen.h"
#include "pictures/cut_out.h"
#include "pictures/tiles.h"

namespace zumbrix::draw {

namespace {

constexpr int kDigitStep = 10;
// The brush and spray icons are 11 x 11 with their top-left on the cursor;
// holding the cursor here keeps them on the screen.
constexpr int kIconRightmost = 629, kIconLowest = 189;

void HoldIconOnScreen(CursorState& cursor) {
  if (cursor.CursorY > kIconLowest) cursor.CursorY = kIconLowest;
  if (cursor.CursorX > kIconRightmost) cursor.CursorX = kIconRightmost;
}

// Tab and Shift-Tab: the next or the previous tool, round the three; the pen
// goes up.
void CycleTool(Editor& e, const KeyHit& hit) {
  const int tool = (static_cast<int>(e.st.draw.DrawTool) + hit.value + kToolCount) % kToolCount;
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
    e.sv.DrawLine(CursorPoint(e), SegmentEndPoint(e), c.DrawColour, std::nullopt,
                  services::LineKind::kLine);
    c.CursorX = c.SegmentEndX;
    c.CursorY = c.SegmentEndY;
  } else if (d.DrawTool == Tool::kBrush || d.DrawTool == Tool::kSpray) {
    c.CursorX += hit.step.dx;
    c.CursorY += hit.step.dy;
    ClampCursor(e);
  }
  if (!d.PenDown) {
    c.CursorX += hit.step.dx;
    c.CursorY += hit.step.dy;
  }
}

void SetDrawColour(Editor& e, const KeyHit& hit) {
  e.st.cursor.DrawColour = hit.value;
  e.sv.Sound(9999, e.st.settings.SoundDuration());
}

// A tool that begins by taking the screen into PictureBuffer and ends with
// the picture on the screen again: while it runs the picture is there.
template <auto Tool>
void OverThePicture(Editor& e, const KeyHit&) {
  e.st.pictures.PictureAt = pictures::PicturePlace::kPictureBuffer;
  Tool(e);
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
    {.key = Is("\t"), .action = CycleTool, .value = 1},
    // Shift-Tab, and Ctrl-O typed alone.
    {.key = EndsIn('\x0f'), .action = CycleTool, .value = -1},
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
    {.key = Is("+"), .action = SetDrawColour, .value = 1},
    {.key = Is("-"), .action = SetDrawColour, .value = 0},
    {.key = Is("\r"), .action = OverThePicture<ShowTileMenu>, .then = Then::kEnd},
    {.key = Is("0"), .action = Calls<FillAtCursor>},
    {.key = Is("."), .action = Calls<ToggleUndo>},
    {.key = Is(" "), .action = Calls<TogglePen>},
    // F1, and ";" typed alone.
    {.key = EndsIn(';'), .action = ShowDrawHelp},
}};

constexpr std::array<KeyRow<Editor>, 1> kEscKey{{
    {.key = Is("\x1b"), .action = Calls<hub::LeaveWithPicture>, .then = Then::kLeave},
}};

constexpr std::array<KeyRow<Editor>, 5> kKeysAfterCursorKeys{{
    {.key = Extended('R'), .action = Calls<FillAtCursor>},                 // Ins
    {.key = Extended('S'), .action = Calls<ToggleUndo>},                   // Del
    {.key = Extended('='), .action = Calls<hub::ChooseForegroundColour>},  // F3
    // F4: the picture inverted in place; the new picture is the snapshot.
    {.key = Extended('>'), .action = Calls<hub::InvertInPlace>},
    {.key = AnyExtended(), .when = PenIsDown, .action = PlotAtCursor},
}};

constexpr auto kDrawKeys = JoinRows(kKeysBeforeSoundSwitch, hub::kSoundSwitchRows, kEscKey,
                                    kCursorKeyRows, kKeysAfterCursorKeys);

}  // namespace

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
  c.CursorX = 320;
  c.CursorY = 100;
  c.SegmentEndX = c.CursorX;
  c.SegmentEndY = c.CursorY;
  c.DrawColour = 1;
  c.EraseColour = 0;
  // On the cleared screen XOR shows the picture unchanged; from now on the
  // screen is the picture.
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  e.st.pictures.PictureAt = pictures::PicturePlace::kScreen;
  for (;;) {
    const std::string key = AwaitDrawKey(e);
    if (HandleDrawKey(e, key)) return;
    ClampCursor(e);
    // Keys typed ahead or repeated while this one was handled are dropped.
    e.sv.FlushKeyboard();
  }
}

std::string AwaitDrawKey(Editor& e) {
  // The cursor goes on, the keyboard is polled while it shows, and it comes
  // off again: a frame taken at the poll shows it, the picture keeps nothing.
  const hub::IconSet& icons = e.st.icons;
  const Tool tool = e.st.draw.DrawTool;
  if (tool == Tool::kSpray && e.st.draw.PenDown) Spray(e);
  for (;;) {
    const bool pen = e.st.draw.PenDown;
    std::string key;
    if (tool == Tool::kBrush || tool == Tool::kSpray) {
      HoldIconOnScreen(e.st.cursor);
      // With the pen down the icon blinks over what the tool has painted, so
      // both the paint and the tool's place can be seen.
      const bool shown = !pen || e.sv.CursorBlinkShown();
      const bool brush = tool == Tool::kBrush;
      const services::ConstBlockSpan icon =
          brush ? (pen ? services::ConstBlockSpan(icons.BrushBlock)
                       : services::ConstBlockSpan(icons.BrushIcon))
                : (pen ? services::ConstBlockSpan(icons.SprayMistIcon)
                       : services::ConstBlockSpan(icons.SprayCanIcon));
      key = hub::PollUnderIcon(e, CursorPoint(e), icon, shown);
      // The brush's stamp goes down on every poll, so the square is painted
      // as soon as the brush arrives.
      if (brush && pen)
        e.sv.PutBlock(CursorPoint(e), icons.BrushBlock,
                      e.st.cursor.DrawColour == 1 ? services::kOr : services::kInvert);
    } else {
      key = PollUnderCrosshair(e, pen ? CrosshairStyle::kPen : CrosshairStyle::kPlain);
    }
    if (!key.empty()) return key;
  }
}

bool HandleDrawKey(Editor& e, const std::string& key) {
  return HandleKey(kDrawKeys, e, key) == Then::kLeave;
}

void Spray(Editor& e) {
  CursorState& c = e.st.cursor;
  e.sv.SeedRandom(e.sv.TimeOfDay());
  // The dots fall in the 10 x 10 square whose top-left is the cursor.
  for (int i = 0; i < 5; ++i) {
    const double x = c.CursorX + std::floor(e.sv.Random() * 10);
    const double y = c.CursorY + std::floor(e.sv.Random() * 10);
    e.sv.SetPixel({x, y}, c.DrawColour);
  }
  int& count = e.st.draw.SprayCount;
  count = count + 1 == 5 ? 1 : count + 1;
  // Of every four sprays the first leaves the cursor point as the dots left
  // it; the other three clear it.
  if (count != 1) e.sv.SetPixel(CursorPoint(e), c.EraseColour);
}

void TogglePen(Editor& e) {
  e.st.draw.PenDown = !e.st.draw.PenDown;
}

}  // namespace zumbrix::draw
