#include "cad/cad_mode.h"

#include <array>

#include "cad/cad_tools.h"
#include "draw/crosshair.h"
#include "draw/cursor.h"
#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::cad {

namespace {

using draw::CursorPoint;
using services::Point;

// The cross lines are dotted: every second pixel down the screen, two of
// every four across it.
constexpr double kVerticalCrossLine = 0xAAAA, kHorizontalCrossLine = 0x9999;

// From the cursor to the anchor: when the two coincide, the single pixel under
// the cursor.
void DrawBand(Editor& e, double colour) {
  e.sv.DrawLine(CursorPoint(e), draw::SegmentEndPoint(e), colour);
}

void DrawCrossLines(Editor& e, double colour) {
  const Point at = CursorPoint(e);
  e.sv.DrawLine({at.x, 0}, {at.x, services::kLastY}, colour, kVerticalCrossLine);
  e.sv.DrawLine({0, at.y}, {services::kLastX, at.y}, colour, kHorizontalCrossLine);
}

void AnchorAtCursor(Editor& e) {
  e.st.cursor.SegmentEndX = e.st.cursor.CursorX;
  e.st.cursor.SegmentEndY = e.st.cursor.CursorY;
}

// "/": crosshair, cross lines, and back to the crosshair with a tone.
void NextCursorStyle(Editor& e) {
  CadCursor& style = e.st.cad.CadCursorStyle;
  if (style == CadCursor::kCrosshair) {
    style = CadCursor::kCrossLines;
    return;
  }
  style = CadCursor::kCrosshair;
  e.sv.Sound(20000, 1);
}

template <int Colour>
void SetDrawColour(Editor& e, const KeyHit&) {
  e.st.cursor.DrawColour = Colour;
  e.sv.Sound(9999, e.st.settings.SoundDuration());
}

// The circle tool comes back to have the picture put on the screen afresh,
// without the pass end.
void StartCircleTool(Editor& e) {
  e.sv.Sound(25000, e.st.settings.SoundDuration());
  CircleTool(e);
}

// A chain: the line drawn, and its end the next line's anchor.
void CommitChained(Editor& e) {
  CommitLine(e);
  AnchorAtCursor(e);
}

// The undo leaves the new picture on the screen: straight back to the polls.
void Undo(Editor& e) {
  CadUndo(e);
  e.st.cad.NextEntry = CadEntry::kPoll;
}

void MoveAnchor(Editor& e) {
  AnchorAtCursor(e);
  e.sv.Sound(30000, 1);
}

void Help(Editor& e) {
  hub::ShowModeHelp(e, hub::HelpScreen::kCadMode);
}

// Tested in this order with the same key; the handling of a key that no row
// ends stops at "not extended" or after the last row, and the pass end keeps
// the cursor on the screen.
constexpr std::array<KeyRow<Editor>, 12> kKeysBeforeCursorKeys{{
    {.key = Is("/"), .action = Calls<NextCursorStyle>},
    {.key = Is("+"), .action = SetDrawColour<1>},
    {.key = Is("-"), .action = SetDrawColour<0>},
    {.key = Is("*"), .action = Calls<StartCircleTool>, .then = Then::kNextPass},
    {.key = Is("0"), .action = Calls<CommitChained>},
    {.key = Is("."), .action = Calls<Undo>, .then = Then::kNextPass},
    {.key = Is(kEnter), .action = Calls<MoveAnchor>},
    // A fan: the line drawn, the anchor left where it is.
    {.key = Is(kSpace), .action = Calls<CommitLine>},
    {.key = EndsIn(scan::kF1), .action = Calls<Help>},
    // The picture on the screen is already exactly PictureBuffer's.
    {.key = Is(kEsc), .action = Calls<hub::LeaveWithPicture>, .then = Then::kLeave},
    // Only extended keys go on: F3 and F4 act only as themselves.
    {.key = NotExtended(), .then = Then::kEnd},
}};

constexpr std::array<KeyRow<Editor>, 4> kKeysAfterCursorKeys{{
    {.key = Extended(scan::kIns), .action = Calls<CommitChained>},
    {.key = Extended(scan::kDel), .action = Calls<Undo>, .then = Then::kNextPass},
    {.key = Extended(scan::kF3), .action = Calls<hub::ChooseForegroundColour>},
    // F4: the picture inverted; the undo's images are left alone.
    {.key = Extended(scan::kF4), .action = Calls<hub::InvertInPlace>},
}};

constexpr auto kCadKeys =
    JoinRows(hub::kSoundSwitchRows, draw::kDigitStepRows, kKeysBeforeCursorKeys,
             draw::kCursorKeyRows, kKeysAfterCursorKeys);

// The loop's two entries at its top: after the pass end (and the circle
// tool) the picture is put back on the screen; after the undo, and on entry,
// the screen already shows it. Then the preview goes on before the first
// poll and stays on until a key comes; drawing it again on every poll would
// give the same pixels. The cross lines are drawn in the background colour
// and then in the foreground.
void BeginCadPass(Editor& e) {
  if (e.st.cad.NextEntry == CadEntry::kRedraw)
    hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kCopy);
  e.st.cad.NextEntry = CadEntry::kRedraw;
  DrawBand(e, e.st.cursor.DrawColour);
  if (e.st.cad.CadCursorStyle == CadCursor::kCrossLines) {
    DrawCrossLines(e, 0);
    DrawCrossLines(e, 1);
  }
}

// The crosshair goes on over the band for each poll and comes off after it.
std::string PollUnderCadCursor(Editor& e) {
  if (e.st.cad.CadCursorStyle == CadCursor::kCrossLines) return e.sv.PollKey();
  return draw::PollUnderCrosshair(e, draw::CrosshairStyle::kPlain);
}

// The band once more in the foreground: every pixel of the band and of the
// cross lines is then 1, and the picture put back with AND gives each its own
// pixel again, whatever the drawing colour.
void TakeOffCadPreview(Editor& e) {
  DrawBand(e, 1);
  hub::TakeOffPreview(e, e.st.pictures.PictureBuffer);
}

constexpr hub::KeyLoop<Editor> kCadLoop{.keys = kCadKeys,
                                        .beginPass = BeginCadPass,
                                        .poll = PollUnderCadCursor,
                                        .takeOff = TakeOffCadPreview,
                                        .endPass = draw::ClampCursor};

}  // namespace

const hub::KeyLoop<Editor>& CadModeLoop() {
  return kCadLoop;
}

void EnterCadMode(Editor& e) {
  // Entering counts as a change of the picture.
  e.st.cad.CadCursorStyle = CadCursor::kCrosshair;
  e.st.pictures.PictureSaved = false;
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  hub::SetUpGraphicsScreen(e);
  draw::CursorState& c = e.st.cursor;
  c.CursorX = draw::kCursorStartX;
  c.CursorY = draw::kCursorStartY;
  AnchorAtCursor(e);
  c.DrawColour = 1;
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kCopy);
  e.st.pictures.UndoState = pictures::UndoSource::kNothing;
  // The loop is entered at the polls, the screen already showing the picture.
  e.st.cad.NextEntry = CadEntry::kPoll;
  hub::RunKeyLoop(e, kCadLoop);
}

}  // namespace zumbrix::cad
