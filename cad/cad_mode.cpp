#include "cad/cad_mode.h"

#include <array>

#include "cad/cad_tools.h"
#include "draw/crosshair.h"
#include "draw/cursor.h"
#include "hub/editor.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::cad {

namespace {

using draw::CursorPoint;
using services::Point;

constexpr int kDigitStep = 10;
// The cross lines are dotted: every second pixel down the screen, two of
// every four across it.
constexpr double kVerticalCrossLine = 0xAAAA, kHorizontalCrossLine = 0x9999;
constexpr int kLastX = 639, kLastY = 199;

// From the cursor to the anchor: when the two coincide, the single pixel under
// the cursor.
void DrawBand(Editor& e, double colour) {
  e.sv.DrawLine(CursorPoint(e), draw::SegmentEndPoint(e), colour, std::nullopt,
                services::LineKind::kLine);
}

void DrawCrossLines(Editor& e, double colour) {
  const Point at = CursorPoint(e);
  e.sv.DrawLine({at.x, 0}, {at.x, kLastY}, colour, kVerticalCrossLine, services::LineKind::kLine);
  e.sv.DrawLine({0, at.y}, {kLastX, at.y}, colour, kHorizontalCrossLine, services::LineKind::kLine);
}

// The band once more in the foreground: every pixel of the band and of the
// cross lines is then 1, and the AND gives each the picture's own pixel back,
// whatever the drawing colour.
void RemovePreview(Editor& e) {
  DrawBand(e, 1);
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kAnd);
}

// Where the loop goes on after a key.
enum class CadNext {
  kLoopEnd,    // the cursor kept on the screen, the keyboard flushed, then a redraw
  kCadPoll,    // straight back to the polls: the screen already shows the picture
  kCadRedraw,  // the picture put back on the screen, then the polls
  kLeave,      // CAD mode is left
};

// What a key's actions are given: the editor, and where the loop goes on.
struct CadKey {
  Editor& e;
  CadNext next = CadNext::kLoopEnd;
};

template <void (*Routine)(Editor&)>
void Runs(CadKey& k, const KeyHit&) {
  Routine(k.e);
}

// Not limited here: the loop end brings the cursor back onto the screen.
void Move(CadKey& k, const KeyHit& hit) {
  k.e.st.cursor.CursorX += hit.step.dx;
  k.e.st.cursor.CursorY += hit.step.dy;
}

void AnchorAtCursor(Editor& e) {
  e.st.cursor.SegmentEndX = e.st.cursor.CursorX;
  e.st.cursor.SegmentEndY = e.st.cursor.CursorY;
}

// "/": crosshair, cross lines, and back to the crosshair with a tone.
void NextCursorStyle(CadKey& k, const KeyHit&) {
  CadCursor& style = k.e.st.cad.CadCursorStyle;
  if (style == CadCursor::kCrosshair) {
    style = CadCursor::kCrossLines;
    return;
  }
  style = CadCursor::kCrosshair;
  k.e.sv.Sound(20000, 1);
}

void SetDrawColour(CadKey& k, const KeyHit& hit) {
  k.e.st.cursor.DrawColour = hit.value;
  k.e.sv.Sound(9999, k.e.st.settings.SoundDuration());
}

// The circle tool comes back to have the picture put on the screen afresh,
// without the loop end.
void StartCircleTool(CadKey& k, const KeyHit&) {
  k.e.sv.Sound(25000, k.e.st.settings.SoundDuration());
  CircleTool(k.e);
  k.next = CadNext::kCadRedraw;
}

// A chain: the line drawn, and its end the next line's anchor.
void CommitChained(CadKey& k, const KeyHit&) {
  CommitLine(k.e);
  AnchorAtCursor(k.e);
}

// The undo leaves the new picture on the screen: straight back to the polls.
void Undo(CadKey& k, const KeyHit&) {
  CadUndo(k.e);
  k.next = CadNext::kCadPoll;
}

void MoveAnchor(CadKey& k, const KeyHit&) {
  AnchorAtCursor(k.e);
  k.e.sv.Sound(30000, 1);
}

void Help(CadKey& k, const KeyHit&) {
  hub::ShowModeHelp(k.e, hub::HelpScreen::kCadMode);
}

// The picture on the screen is already exactly PictureBuffer's.
void Leave(CadKey& k, const KeyHit&) {
  hub::LeaveWithPicture(k.e);
  k.next = CadNext::kLeave;
}

bool EffectsOff(const CadKey& k) {
  return !k.e.st.settings.SoundEffects;
}
bool EffectsOn(const CadKey& k) {
  return k.e.st.settings.SoundEffects;
}

// Tested in this order; a row that does not end the handling lets the
// following rows test the same key (none of them can match it) and the
// handling ends at the loop end.
constexpr std::array<KeyRow<CadKey>, 33> kCadKeys{{
    // F2, and "<" typed alone.
    {.key = EndsIn('<'), .when = EffectsOff, .action = Runs<hub::SoundSwitch>, .then = Then::kEnd},
    {.key = EndsIn('<'), .when = EffectsOn, .action = Runs<hub::SoundSwitch>, .then = Then::kEnd},
    {.key = Is("1"), .action = Move, .step = kDownLeft * kDigitStep, .then = Then::kEnd},
    {.key = Is("2"), .action = Move, .step = kDown * kDigitStep, .then = Then::kEnd},
    {.key = Is("3"), .action = Move, .step = kDownRight * kDigitStep, .then = Then::kEnd},
    {.key = Is("4"), .action = Move, .step = kLeft * kDigitStep, .then = Then::kEnd},
    {.key = Is("6"), .action = Move, .step = kRight * kDigitStep, .then = Then::kEnd},
    {.key = Is("7"), .action = Move, .step = kUpLeft * kDigitStep, .then = Then::kEnd},
    {.key = Is("8"), .action = Move, .step = kUp * kDigitStep, .then = Then::kEnd},
    {.key = Is("9"), .action = Move, .step = kUpRight * kDigitStep, .then = Then::kEnd},
    {.key = Is("/"), .action = NextCursorStyle},
    {.key = Is("+"), .action = SetDrawColour, .value = 1},
    {.key = Is("-"), .action = SetDrawColour, .value = 0},
    {.key = Is("*"), .action = StartCircleTool, .then = Then::kEnd},
    {.key = Is("0"), .action = CommitChained},
    {.key = Is("."), .action = Undo, .then = Then::kEnd},
    {.key = Is("\r"), .action = MoveAnchor},
    // A fan: the line drawn, the anchor left where it is.
    {.key = Is(" "), .action = Runs<CommitLine>},
    // F1, and ";" typed alone.
    {.key = EndsIn(';'), .action = Help},
    {.key = Is("\x1b"), .action = Leave, .then = Then::kEnd},
    // Only extended keys go on: F3 and F4 act only as themselves.
    {.key = NotExtended(), .then = Then::kEnd},
    {.key = Extended('G'), .action = Move, .step = kUpLeft},              // Home
    {.key = Extended('H'), .action = Move, .step = kUp},                  // Up
    {.key = Extended('I'), .action = Move, .step = kUpRight},             // PgUp
    {.key = Extended('K'), .action = Move, .step = kLeft},                // Left
    {.key = Extended('M'), .action = Move, .step = kRight},               // Right
    {.key = Extended('O'), .action = Move, .step = kDownLeft},            // End
    {.key = Extended('P'), .action = Move, .step = kDown},                // Down
    {.key = Extended('Q'), .action = Move, .step = kDownRight},           // PgDn
    {.key = Extended('R'), .action = CommitChained},                      // Ins
    {.key = Extended('S'), .action = Undo},                               // Del
    {.key = Extended('='), .action = Runs<hub::ChooseForegroundColour>},  // F3
    // F4: the picture inverted; the undo's images are left alone.
    {.key = Extended('>'), .action = Runs<hub::InvertInPlace>},
}};

// Runs the key table on one key, the screen showing exactly the picture.
CadNext HandleCadKey(Editor& e, const std::string& key) {
  CadKey k{e};
  HandleKey(kCadKeys, k, key);
  return k.next;
}

}  // namespace

void EnterCadMode(Editor& e) {
  // Entering counts as a change of the picture.
  e.st.cad.CadCursorStyle = CadCursor::kCrosshair;
  e.st.pictures.PictureSaved = false;
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  hub::SetUpGraphicsScreen(e);
  draw::CursorState& c = e.st.cursor;
  c.CursorX = 320;
  c.CursorY = 100;
  AnchorAtCursor(e);
  c.DrawColour = 1;
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kCopy);
  e.st.pictures.UndoState = pictures::UndoSource::kNothing;
  // One loop with two entries at its top: the redraw, and the polls. Entry
  // goes to the polls, the screen already showing the picture.
  CadNext next = CadNext::kCadPoll;
  for (;;) {
    if (next == CadNext::kCadRedraw)
      hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kCopy);
    next = HandleCadKey(e, AwaitCadKey(e));
    if (next == CadNext::kLeave) return;
    if (next == CadNext::kLoopEnd) {
      draw::ClampCursor(e);
      // Keys typed ahead or repeated while this one was handled are dropped.
      e.sv.FlushKeyboard();
      next = CadNext::kCadRedraw;
    }
  }
}

std::string AwaitCadKey(Editor& e) {
  // The preview goes on before the first poll and stays on until a key
  // comes, so every frame taken at a poll shows it; drawing it again on
  // every pass would give the same pixels. The cross lines are drawn in the
  // background colour and then in the foreground; the crosshair goes on
  // over the band for each poll and comes off after it.
  DrawBand(e, e.st.cursor.DrawColour);
  const bool crosshair = e.st.cad.CadCursorStyle == CadCursor::kCrosshair;
  if (!crosshair) {
    DrawCrossLines(e, 0);
    DrawCrossLines(e, 1);
  }
  for (;;) {
    std::string key =
        crosshair ? draw::PollUnderCrosshair(e, draw::CrosshairStyle::kPlain) : e.sv.PollKey();
    if (key.empty()) continue;
    RemovePreview(e);
    return key;
  }
}

}  // namespace zumbrix::cad
