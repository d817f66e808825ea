#include "cad/cad_tools.h"

#include <array>

#include "draw/cursor.h"
#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::cad {

namespace {

using pictures::UndoSource;

// The image put onto a cleared screen with XOR (a copy) and the screen taken
// into another.
void CopyThroughScreen(Editor& e, const services::FullScreenBlock& from,
                       services::FullScreenBlock& to) {
  e.sv.ClearScreen();
  hub::PutScreen(e, from, services::kXor);
  hub::TakeScreen(e, to);
}

void DrawToolCircle(Editor& e, double colour) {
  const CircleToolState& t = e.st.circleTool;
  e.sv.DrawCircle(draw::CursorPoint(e), t.CircleRadius, colour, t.CircleAspect);
}

template <int Pixels>
void ChangeRadius(Editor& e, const KeyHit&) {
  e.st.circleTool.CircleRadius += Pixels;
}

// The sum is taken in single precision, so the steps' rounding gathers.
template <int Hundredths>
void ChangeAspect(Editor& e, const KeyHit&) {
  CircleToolState& t = e.st.circleTool;
  const float step = static_cast<float>(Hundredths) / 100.0f;
  t.CircleAspect = t.CircleAspect + step;
}

void DrawIntoPicture(Editor& e, const KeyHit&) {
  DrawToolCircle(e, e.st.cursor.DrawColour);
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
}

void Help(Editor& e) {
  hub::ShowModeHelp(e, hub::HelpScreen::kCircleTool);
}

// The picture XORed with itself: the screen stays black while the tone
// starts; the redraw that follows shows the picture again.
void Cancel(Editor& e) {
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  e.sv.Sound(10000, e.st.settings.SoundDuration());
}

// The vertical keys change the aspect, the horizontal ones the radius; the
// digits step ten times as far as the cursor keys. Nothing else acts here.
constexpr std::array<KeyRow<Editor>, 11> kCircleKeys{{
    {.key = Is("2"), .action = ChangeAspect<-10>},
    {.key = Is("4"), .action = ChangeRadius<-10>},
    {.key = Is("6"), .action = ChangeRadius<10>},
    {.key = Is("8"), .action = ChangeAspect<10>},
    {.key = Is(kSpace), .action = DrawIntoPicture, .then = Then::kLeave},
    {.key = EndsIn(scan::kF1), .action = Calls<Help>},
    {.key = Is(kEsc), .action = Calls<Cancel>, .then = Then::kLeave},
    {.key = Extended(scan::kDown), .action = ChangeAspect<-1>},
    {.key = Extended(scan::kLeft), .action = ChangeRadius<-1>},
    {.key = Extended(scan::kRight), .action = ChangeRadius<1>},
    {.key = Extended(scan::kUp), .action = ChangeAspect<1>},
}};

// The preview goes on before the first poll and stays on until a key comes,
// so every frame taken at a poll shows it: drawn in the background colour
// and then in the foreground, the same pixels both times.
void ShowCirclePreview(Editor& e) {
  DrawToolCircle(e, 0);
  DrawToolCircle(e, 1);
}

void TakeOffCirclePreview(Editor& e) {
  hub::TakeOffPreview(e, e.st.pictures.PictureBuffer);
}

// The radius is at least 1 after every key.
void KeepRadius(Editor& e) {
  CircleToolState& t = e.st.circleTool;
  if (t.CircleRadius < 1) t.CircleRadius = 1;
}

constexpr hub::KeyLoop<Editor> kCircleLoop{.keys = kCircleKeys,
                                           .beginPass = ShowCirclePreview,
                                           .takeOff = TakeOffCirclePreview,
                                           .endPass = KeepRadius};

}  // namespace

void CommitLine(Editor& e) {
  // A fixed length, heard with the sound effects off too.
  e.sv.Sound(30000, 1);
  pictures::PictureState& p = e.st.pictures;
  p.UndoState = UndoSource::kUndoImage;
  // The screen shows the picture alone when it is kept for the undo.
  hub::PutScreen(e, p.PictureBuffer, services::kCopy);
  hub::TakeScreen(e, p.UndoImage);
  e.sv.DrawLine(draw::CursorPoint(e), draw::SegmentEndPoint(e), e.st.cursor.DrawColour);
  hub::TakeScreen(e, p.PictureBuffer);
}

void CadUndo(Editor& e) {
  pictures::PictureState& p = e.st.pictures;
  if (p.UndoState == UndoSource::kNothing) {
    e.sv.Sound(39, e.st.settings.SoundDuration());
    return;
  }
  e.sv.Sound(20000, e.st.settings.SoundDuration());
  // The screen shows exactly the picture now. The two images exchange their
  // contents through ScratchImage; the undo stays available, so the same key
  // brings the change back.
  hub::TakeScreen(e, p.ScratchImage);
  CopyThroughScreen(e, p.UndoImage, p.PictureBuffer);
  CopyThroughScreen(e, p.ScratchImage, p.UndoImage);
  e.sv.ClearScreen();
  hub::PutScreen(e, p.PictureBuffer, services::kXor);
}

const hub::KeyLoop<Editor>& CircleToolLoop() {
  return kCircleLoop;
}

void CircleTool(Editor& e) {
  CircleToolState& t = e.st.circleTool;
  pictures::PictureState& p = e.st.pictures;
  t.CircleAspect = kCircleStartAspect;
  t.CircleRadius = kCircleStartRadius;
  // The picture from before the circle is kept on every start, also when the
  // circle is then cancelled.
  p.UndoState = UndoSource::kUndoImage;
  hub::PutScreen(e, p.PictureBuffer, services::kCopy);
  hub::TakeScreen(e, p.UndoImage);
  hub::RunKeyLoop(e, kCircleLoop);
}

}  // namespace zumbrix::cad
