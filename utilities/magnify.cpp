#include "utilities/magnify.h"

#include <array>
#include <string>

#include "hub/editor.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::utilities {

namespace {

using services::Point;

void MoveFrame(Editor& e, const KeyHit& hit) {
  e.st.magnifier.ZoomFrameX += hit.step.dx;
  e.st.magnifier.ZoomFrameY += hit.step.dy;
}

// By the key's last character, so the digits and the arrow keys move it as
// the extended keys do, and so do the plain capitals H, K, M and P.
constexpr std::array<KeyRow<Editor>, 9> kFrameKeys{{
    {.key = EndsIn('8'), .action = MoveFrame, .step = kUp * 20},
    {.key = EndsIn('4'), .action = MoveFrame, .step = kLeft * 40},
    {.key = EndsIn('6'), .action = MoveFrame, .step = kRight * 40},
    {.key = EndsIn('2'), .action = MoveFrame, .step = kDown * 20},
    {.key = EndsIn('H'), .action = MoveFrame, .step = kUp},     // Up
    {.key = EndsIn('K'), .action = MoveFrame, .step = kLeft},   // Left
    {.key = EndsIn('M'), .action = MoveFrame, .step = kRight},  // Right
    {.key = EndsIn('P'), .action = MoveFrame, .step = kDown},   // Down
    {.key = Is(" \x1b"), .then = Then::kLeave},
}};

Point FrameTopLeft(const MagnifierState& m) {
  return {static_cast<double>(m.ZoomFrameX), static_cast<double>(m.ZoomFrameY)};
}
Point FrameBottomRight(const MagnifierState& m) {
  return {static_cast<double>(m.ZoomFrameX + kZoomFrameWidth - 1),
          static_cast<double>(m.ZoomFrameY + kZoomFrameHeight - 1)};
}

void DrawZoomFrame(Editor& e, int colour) {
  const MagnifierState& m = e.st.magnifier;
  e.sv.DrawLine(FrameTopLeft(m), FrameBottomRight(m), colour, std::nullopt,
                services::LineKind::kBox);
}

// The frame goes on, the keyboard is polled while it shows, and it comes off
// in colour 0; the picture put back after the key leaves no trace of it.
std::string AwaitFrameKey(Editor& e) {
  for (;;) {
    DrawZoomFrame(e, 1);
    std::string key = e.sv.PollKey();
    DrawZoomFrame(e, 0);
    if (!key.empty()) return key;
  }
}

// The frame back on the screen, in this order, a tone for each correction.
void LimitFrame(Editor& e) {
  MagnifierState& m = e.st.magnifier;
  const auto correct = [&e](int& edge, bool beyond, int limit) {
    if (!beyond) return;
    edge = limit;
    e.sv.Sound(5000, e.st.settings.SoundDuration());
  };
  correct(m.ZoomFrameX, m.ZoomFrameX < 0, 0);
  correct(m.ZoomFrameY, m.ZoomFrameY < 0, 0);
  correct(m.ZoomFrameY, m.ZoomFrameY > kZoomFrameLastY, kZoomFrameLastY);
  correct(m.ZoomFrameX, m.ZoomFrameX > kZoomFrameLastX, kZoomFrameLastX);
}

// The framed piece alone at the top-left of the screen, for the magnifier.
void HandOverThePiece(Editor& e) {
  services::FullScreenBlock& piece = e.st.pictures.ScratchImage;
  e.sv.GetBlock(FrameTopLeft(e.st.magnifier), FrameBottomRight(e.st.magnifier), piece);
  e.sv.ClearScreen();
  e.sv.PutBlock({0, 0}, piece, services::kXor);
  e.sv.RunCommand("zoom " + std::string(kMagnifierLaunchWord));
}

}  // namespace

void MagnifySpot(Editor& e) {
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  hub::SetUpGraphicsScreen(e);
  e.st.magnifier.ZoomFrameX = kZoomFrameStartX;
  e.st.magnifier.ZoomFrameY = kZoomFrameStartY;
  const services::FullScreenBlock& picture = e.st.pictures.PictureBuffer;
  hub::PutScreen(e, picture, services::kCopy);
  std::string key;
  Then then;
  do {
    key = AwaitFrameKey(e);
    e.sv.FlushKeyboard();
    then = HandleKey(kFrameKeys, e, key);
    LimitFrame(e);
    hub::PutScreen(e, picture, services::kCopy);
  } while (then != Then::kLeave);
  if (key == " ") HandOverThePiece(e);
}

}  // namespace zumbrix::utilities
