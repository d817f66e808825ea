// The pattern fill at the cursor and the one-step undo. The undo swaps the
// screen with whichever full-screen image UndoState names, so pressing it
// again redoes what it undid.
#include "shell/editor.h"

namespace zumbrix {

namespace {

constexpr float kUndoFromPictureBuffer = 0, kUndoFromUndoImage = 1, kNothingToUndo = 2;

}  // namespace

void Editor::FillAtCursor() {
  const services::Point cursor{st_.CursorX, st_.CursorY};
  // The area of the colour under the cursor is bounded by the other colour.
  const double border = sv_.ReadPixel(cursor) == 1 ? 0 : 1;
  sv_.GetBlock({0, 0}, {639, 199}, st_.PictureBuffer);
  sv_.PatternFill(cursor, st_.TilePattern, border);
  st_.UndoState = kUndoFromPictureBuffer;
}

void Editor::ToggleUndo() {
  const auto show = [this](const FullScreenBlock& image) {
    sv_.SetForegroundColour(st_.ForegroundColour == 0 ? 1 : st_.ForegroundColour);
    sv_.ClearScreen();
    // On the cleared screen XOR is a copy.
    sv_.PutBlock({0, 0}, image, services::kXor);
    sv_.Sound(20000, st_.SoundDuration);
  };
  if (st_.UndoState == kUndoFromUndoImage) {
    sv_.GetBlock({0, 0}, {639, 199}, st_.PictureBuffer);
    show(st_.UndoImage);
    st_.UndoState = kUndoFromPictureBuffer;
  } else if (st_.UndoState == kUndoFromPictureBuffer) {
    sv_.GetBlock({0, 0}, {639, 199}, st_.UndoImage);
    show(st_.PictureBuffer);
    st_.UndoState = kUndoFromUndoImage;
  } else if (st_.UndoState == kNothingToUndo) {
    sv_.Sound(39, st_.SoundDuration);
  }
}

}  // namespace zumbrix
