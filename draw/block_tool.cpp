#include "draw/block_tool.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "draw/cursor.h"
#include "hub/editor.h"
#include "hub/function_keys.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::draw {

namespace {

using services::Point;

using services::LineKind;
// A carried block pushed against the right or bottom edge comes to rest one
// pixel short of it; an arrow key can still take it to the edge itself.
constexpr int kPushedRight = services::kLastX - 1, kPushedBottom = services::kLastY - 1;

Point At(int x, int y) {
  return {static_cast<double>(x), static_cast<double>(y)};
}

// The full-screen image that holds the picture under the outline.
const services::FullScreenBlock& RestoreImage(const Editor& e) {
  return e.st.block.CutSourceShown ? e.st.pictures.ScratchImage : e.st.pictures.PictureBuffer;
}

// The outline's corners; a carried block is first pushed back from the right
// and the bottom edge. A block as wide or as high as the screen would be
// pushed to -1, where it cannot be put: it stops at 0.
struct Outline {
  int x1, y1, x2, y2;
};

Outline PlaceOutline(Editor& e) {
  CursorState& c = e.st.cursor;
  const BlockToolState& b = e.st.block;
  for (;;) {
    if (!b.BlockHeld) return {b.BlockAnchorX, b.BlockAnchorY, c.CursorX, c.CursorY};
    const Outline o{c.CursorX, c.CursorY, c.CursorX + b.BlockSpanX, c.CursorY + b.BlockSpanY};
    if (o.x2 > services::kLastX) {
      c.CursorX = std::max(0, kPushedRight - b.BlockSpanX);
    } else if (o.y2 > services::kLastY) {
      c.CursorY = std::max(0, kPushedBottom - b.BlockSpanY);
    } else {
      return o;
    }
    e.sv.Sound(100, e.st.settings.SoundDuration());
  }
}

void DrawBetweenAnchorAndCursor(Editor& e, double colour, LineKind kind) {
  e.sv.DrawLine(At(e.st.block.BlockAnchorX, e.st.block.BlockAnchorY), CursorPoint(e), colour,
                std::nullopt, kind);
}

// The picture is put back on a cleared screen: the screen blinks, as it
// does between the two pictures a lift works with.
void ShowAgain(Editor& e, const services::FullScreenBlock& image) {
  e.sv.ClearScreen();
  hub::PutScreen(e, image, services::kXor);
}

// The rectangle is lifted from the picture as it was, and the tool carries
// it on. A cut fills its place first: UndoImage keeps the picture before,
// PictureBuffer the picture after, and the block the old content.
void LiftBlock(Editor& e, std::optional<int> fill) {
  pictures::PictureState& p = e.st.pictures;
  hub::TakeScreen(e, p.UndoImage);
  if (fill) DrawBetweenAnchorAndCursor(e, *fill, LineKind::kFilledBox);
  hub::TakeScreen(e, p.PictureBuffer);
  ShowAgain(e, p.UndoImage);
  CaptureBlock(e);
  ShowAgain(e, p.PictureBuffer);
  e.st.block.BlockHeld = true;
  p.UndoState = pictures::UndoSource::kUndoImage;
}

// Enter: the picture stays as it was.
void CopyBlock(Editor& e, const KeyHit&) {
  LiftBlock(e, std::nullopt);
}

// Ins, Del, "0", ".": the place is filled with the colour.
template <int Colour>
void CutBlock(Editor& e, const KeyHit&) {
  LiftBlock(e, Colour);
}

template <LineKind Kind, int Colour>
void DrawBox(Editor& e, const KeyHit&) {
  DrawBetweenAnchorAndCursor(e, Colour, Kind);
}

// Space while carrying: the block replaces what is under it, both colours.
// PictureBuffer keeps the picture without it.
void PasteBlock(Editor& e, const KeyHit&) {
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kCopy);
  e.sv.PutBlock(CursorPoint(e), e.st.block.BlockImage, services::kCopy);
}

void ShowBlockHelp(Editor& e, const KeyHit&) {
  hub::ShowModeHelp(e, hub::HelpScreen::kBlockTool);
}

void Escape(Editor& e, const KeyHit&) {
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kAnd);
  e.st.block.BlockEscaped = true;
}

bool SelectingOnOtherPicture(const Editor& e) {
  return !e.st.block.BlockHeld && e.st.block.CutSourceShown;
}
bool Selecting(const Editor& e) {
  return !e.st.block.BlockHeld;
}
// The commands that change the picture work only on the user's own.
bool SelectingOwnPicture(const Editor& e) {
  return !e.st.block.BlockHeld && !e.st.block.CutSourceShown;
}
bool Carrying(const Editor& e) {
  return e.st.block.BlockHeld;
}

// Every row is tested in this order with the same key; kEnd goes on with the
// next pass, kLeave ends the tool. Plain "R" and "S" cut like Ins and Del.
// Moves are limited at the start of the next pass.
constexpr std::array<KeyRow<Editor>, 11> kKeysBeforeCursorKeys{{
    {.key = Is(kEnter),
     .when = SelectingOnOtherPicture,
     .action = Calls<CaptureBlock>,
     .then = Then::kLeave},
    {.key = Is(kEnter), .when = Selecting, .action = CopyBlock},
    // "0" or Ins cuts leaving colour 1, "." or Del colour 0.
    {.key = Is("0").OrEndsIn(scan::kIns), .when = SelectingOwnPicture, .action = CutBlock<1>},
    {.key = Is(".").OrEndsIn(scan::kDel), .when = SelectingOwnPicture, .action = CutBlock<0>},
    {.key = Is("*"),
     .when = SelectingOwnPicture,
     .action = DrawBox<LineKind::kBox, 1>,
     .then = Then::kLeave},
    {.key = Is("/"),
     .when = SelectingOwnPicture,
     .action = DrawBox<LineKind::kBox, 0>,
     .then = Then::kLeave},
    {.key = Is("+"),
     .when = SelectingOwnPicture,
     .action = DrawBox<LineKind::kFilledBox, 1>,
     .then = Then::kLeave},
    {.key = Is("-"),
     .when = SelectingOwnPicture,
     .action = DrawBox<LineKind::kFilledBox, 0>,
     .then = Then::kLeave},
    {.key = Is(kSpace), .when = Carrying, .action = PasteBlock, .then = Then::kLeave},
    {.key = EndsIn(scan::kF1), .action = ShowBlockHelp},
    {.key = Is(kEsc), .action = Escape, .then = Then::kLeave},
}};

constexpr std::array<KeyRow<Editor>, 1> kKeysAfterCursorKeys{{
    {.key = Extended(scan::kF3), .action = Calls<hub::ChooseForegroundColour>},
}};

constexpr auto kBlockKeys = JoinRows(hub::kSoundSwitchRows, kDigitStepRows, kKeysBeforeCursorKeys,
                                     kCursorKeyRows, kKeysAfterCursorKeys);

// The cursor kept on the screen and the outline put on before the polls; it
// comes off before the key acts, so the picture never keeps it.
void BeginBlockPass(Editor& e) {
  ClampCursor(e);
  PutBlockOutline(e);
}

constexpr hub::KeyLoop<Editor> kBlockLoop{
    .keys = kBlockKeys, .beginPass = BeginBlockPass, .takeOff = TakeBlockOutlineOff};

}  // namespace

void BlockTool(Editor& e) {
  e.st.block.BlockHeld = false;
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
  e.sv.Sound(50, e.st.settings.SoundDuration());
  e.st.block.BlockAnchorX = e.st.cursor.CursorX;
  e.st.block.BlockAnchorY = e.st.cursor.CursorY;
  BlockToolLoop(e);
}

void BlockToolLoop(Editor& e) {
  hub::RunKeyLoop(e, kBlockLoop);
}

void CaptureBlock(Editor& e) {
  CursorState& c = e.st.cursor;
  BlockToolState& b = e.st.block;
  if (c.CursorX < b.BlockAnchorX) {
    c.SegmentEndX = c.CursorX;
    c.CursorX = b.BlockAnchorX;
  } else {
    c.SegmentEndX = b.BlockAnchorX;
  }
  if (c.CursorY < b.BlockAnchorY) {
    c.SegmentEndY = c.CursorY;
    c.CursorY = b.BlockAnchorY;
  } else {
    c.SegmentEndY = b.BlockAnchorY;
  }
  b.BlockSpanX = c.CursorX - c.SegmentEndX;
  b.BlockSpanY = c.CursorY - c.SegmentEndY;
  // Both corners belong to the block.
  e.sv.GetBlock(CursorPoint(e), SegmentEndPoint(e), b.BlockImage);
}

void PutBlockOutline(Editor& e) {
  const Outline o = PlaceOutline(e);
  e.sv.DrawLine(At(o.x1, o.y1), At(o.x2, o.y2), 1, std::nullopt, services::LineKind::kBox);
}

void TakeBlockOutlineOff(Editor& e) {
  hub::TakeOffPreview(e, RestoreImage(e));
}

}  // namespace zumbrix::draw
