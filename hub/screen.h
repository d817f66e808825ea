// The whole graphics screen taken into a full-screen image and shown again:
// how every mode moves the picture between the screen and its images.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "services/services.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::hub {

// GetBlock of (0, 0)-(639, 199) into the image.
void TakeScreen(Editor& e, services::FullScreenBlock& image);
// PutBlock of the image at (0, 0).
void PutScreen(Editor& e, const services::FullScreenBlock& image, services::BlockAction action);

// SetScreenMode 2, SetForegroundColour with the foreground colour (0 sent as
// 1), ClearScreen: the graphics screen ready for the picture.
void SetUpGraphicsScreen(Editor& e);
// The graphics screen set up, then the image put on it: with XOR or COPY the
// image is shown exactly.
void ShowOnGraphicsScreen(Editor& e, const services::FullScreenBlock& image,
                          services::BlockAction action);

// One of the program's resource screens loaded onto the text screen when the
// file is there (looked for as `lookFor`, loaded as `load`); else the version
// line, an empty line and `missing`, in the colours in force.
void ShowResourceScreen(Editor& e, std::string_view lookFor, std::string_view load,
                        std::string_view missing);
// Esc of a drawing mode: the 2500 Hz tone, and the screen taken into
// PictureBuffer as the picture.
void LeaveWithPicture(Editor& e);

// When a failure abandons the work in progress: the picture the person last
// saw, wherever it was held (the screen a mode worked on, the image under a
// help page or the colour chooser), becomes PictureBuffer, where the menu and
// the recovery of an unsaved picture find it.
void TakeSeenPicture(Editor& e);

// A preview drawn over the picture (an outline, a rubber band, a circle)
// whose last pixels are all in colour 1 comes off by putting the image of the
// picture under it back with AND: every pixel is the picture's again.
void TakeOffPreview(Editor& e, const services::FullScreenBlock& under);

// Something put on the screen with XOR for as long as the object lives:
// `put` runs once now and once more when it goes, whatever ends its scope.
class WhileShown {
 public:
  template <typename Put>
  explicit WhileShown(Put put) : put_(std::move(put)) {
    put_();
  }
  ~WhileShown() {
    // The same put at the same place as before: it cannot fail, and nothing
    // may be thrown while an exception is on its way.
    try {
      put_();
    } catch (...) {
    }
  }
  WhileShown(const WhileShown&) = delete;
  WhileShown& operator=(const WhileShown&) = delete;

 private:
  std::function<void()> put_;
};

// A drawing mode's cursor shown steadily: the icon put at `at` with XOR, the
// keyboard polled while it shows (the window and the harness take their
// frames and dumps at keyboard reads), and the icon taken off again, so the
// picture keeps nothing; with `shown` false (the hidden half of a blink) the
// keyboard is only polled. Returns the key, empty when none was waiting.
std::string PollUnderIcon(Editor& e, services::Point at, services::ConstBlockSpan icon,
                          bool shown = true);

}  // namespace zumbrix::hub
