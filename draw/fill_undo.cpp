/*
 * Keeps one undo step in two full-screen images, UndoState naming the one to bring back. A fill
 * saves the screen to PictureBuffer before it paints. A toggle saves the screen to the image not
 * named, shows the named one and flips the name.
 */
#include "draw/fill_undo.h"

#include "hub/editor.h"
#include "hub/screen.h"

namespace zumbrix::draw {

namespace {

using pictures::UndoSource;

// On a cleared screen XOR is a copy.
void ShowImage(Editor& e, const services::FullScreenBlock& image) {
  e.sv.SetForegroundColour(hub::AdapterColour(e.st.settings.ForegroundColour));
  // Without the clear, XOR would mix the image with the picture still showing.
  e.sv.ClearScreen();
  hub::PutScreen(e, image, services::kXor);
  e.sv.Sound(20000, e.st.settings.SoundDuration());
}

}  // namespace

void FillAtCursor(Editor& e) {
  const services::Point cursor{static_cast<double>(e.st.cursor.CursorX),
                               static_cast<double>(e.st.cursor.CursorY)};
  // The area of the colour under the cursor is bounded by the other colour.
  const double border = e.sv.ReadPixel(cursor) == 1 ? 0 : 1;
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
  e.sv.PatternFill(cursor, e.st.tiles.TilePattern, border);
  // Replaces kUndoImage too, so a fill after an undo gives up the redo.
  e.st.pictures.UndoState = UndoSource::kPictureBuffer;
}

void ToggleUndo(Editor& e) {
  pictures::PictureState& pictures = e.st.pictures;
  switch (pictures.UndoState) {
    case UndoSource::kUndoImage:
      // Must precede ShowImage, which wipes the screen.
      hub::TakeScreen(e, pictures.PictureBuffer);
      ShowImage(e, pictures.UndoImage);
      pictures.UndoState = UndoSource::kPictureBuffer;
      break;
    case UndoSource::kPictureBuffer:
      hub::TakeScreen(e, pictures.UndoImage);
      ShowImage(e, pictures.PictureBuffer);
      pictures.UndoState = UndoSource::kUndoImage;
      break;
    case UndoSource::kNothing:
      e.sv.Sound(39, e.st.settings.SoundDuration());
      break;
  }
}

}  // namespace zumbrix::draw
