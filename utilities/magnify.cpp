#include "utilities/magnify.h"

#include <array>
#include <string>

#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::utilities {

namespace {

using services::Point;

void MoveFrame(Editor& e, const KeyHit& hit) {
  e.st.magnifier.ZoomFrameX += hit.step.dx;
  e.st.magnifier.ZoomFrameY += hit.step.dy;
}

Point FrameTopLeft(const MagnifierState& m) {
  return {static_cast<double>(m.ZoomFrameX), static_cast<double>(m.ZoomFrameY)};
}
Point FrameBottomRight(const MagnifierState& m) {
  return {static_cast<double>(m.ZoomFrameX + kZoomFrameWidth - 1),
          static_cast<double>(m.ZoomFrameY + kZoomFrameHeight - 1)};
}

// The framed piece alone at the top-left of the screen, for the magnifier.
void HandOverThePiece(Editor& e) {
  services::FullScreenBlock& piece = e.st.pictures.ScratchImage;
  e.sv.GetBlock(FrameTopLeft(e.st.magnifier), FrameBottomRight(e.st.magnifier), piece);
  e.sv.ClearScreen();
  e.sv.PutBlock({0, 0}, piece, services::kXor);
  e.sv.RunCommand("zoom " + std::string(kMagnifierLaunchWord));
}

// By the key's last character, so the digits and the arrow keys move it as
// the extended keys do, and so do the plain capitals H, K, M and P.
constexpr std::array<KeyRow<Editor>, 10> kFrameKeys{{
    {.key = EndsIn('8'), .action = MoveFrame, .step = kUp * 20},
    {.key = EndsIn('4'), .action = MoveFrame, .step = kLeft * 40},
    {.key = EndsIn('6'), .action = MoveFrame, .step = kRight * 40},
    {.key = EndsIn('2'), .action = MoveFrame, .step = kDown * 20},
    {.key = EndsIn(scan::kUp), .action = MoveFrame, .step = kUp},
    {.key = EndsIn(scan::kLeft), .action = MoveFrame, .step = kLeft},
    {.key = EndsIn(scan::kRight), .action = MoveFrame, .step = kRight},
    {.key = EndsIn(scan::kDown), .action = MoveFrame, .step = kDown},
    {.key = Is(kSpace), .action = Calls<HandOverThePiece>, .then = Then::kLeave},
    {.key = Is(kEsc), .then = Then::kLeave},
}};

// The frame is on while the keyboard is polled, and comes off once a key
// came: the picture put back leaves no trace of it.
void ShowFrame(Editor& e) {
  const MagnifierState& m = e.st.magnifier;
  e.sv.DrawLine(FrameTopLeft(m), FrameBottomRight(m), 1, std::nullopt, services::LineKind::kBox);
}

void TakeOffFrame(Editor& e) {
  hub::TakeOffPreview(e, e.st.pictures.PictureBuffer);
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

// The keys typed ahead are dropped as soon as a key came, before it moves the
// frame.
constexpr hub::KeyLoop<Editor> kFrameLoop{.keys = kFrameKeys,
                                          .beginPass = ShowFrame,
                                          .takeOff = TakeOffFrame,
                                          .endPass = LimitFrame,
                                          .flush = hub::Flush::kBeforeKey};

}  // namespace

void MagnifySpot(Editor& e) {
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  hub::SetUpGraphicsScreen(e);
  e.st.magnifier.ZoomFrameX = kZoomFrameStartX;
  e.st.magnifier.ZoomFrameY = kZoomFrameStartY;
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kCopy);
  hub::RunKeyLoop(e, kFrameLoop);
}

}  // namespace zumbrix::utilities
