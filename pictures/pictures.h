// The picture and the full-screen images that hold it between and beside the
// screens: the state every mode shares.
#pragma once

#include "services/services.h"

namespace zumbrix::pictures {

// Which image the one-step undo brings back.
enum class UndoSource {
  kPictureBuffer = 0,  // PictureBuffer holds the picture to go back to
  kUndoImage = 1,      // UndoImage holds it
  kNothing = 2,        // there is nothing to go back to
};

// Where the picture a person sees is held: in PictureBuffer (the menu and
// the modes that keep it there), on the screen (draw mode and text entry
// work on the screen itself), or in ScratchImage (the help or the colour
// chooser is over such a screen).
enum class PicturePlace {
  kPictureBuffer = 0,
  kScreen = 1,
  kScratchImage = 2,
};

struct PictureState {
  // The picture, whenever no drawing mode is running.
  services::FullScreenBlock PictureBuffer{};
  // The picture an undo goes back to (and the block tool's picture before).
  services::FullScreenBlock UndoImage{};
  // The screen while the help or the colour chooser is shown; the other
  // images of the cut-out, CAD's undo and the magnifier.
  services::FullScreenBlock ScratchImage{};
  UndoSource UndoState = UndoSource::kPictureBuffer;
  bool PictureSaved = false;  // the picture has no unsaved change
  PicturePlace PictureAt = PicturePlace::kPictureBuffer;

  bool operator==(const PictureState&) const = default;
};

}  // namespace zumbrix::pictures
