// The whole graphics screen taken into a full-screen image and shown again:
// how every mode moves the picture between the screen and its images.
#pragma once

#include <string_view>

#include "services/services.h"

namespace zumbrix {
class Editor;
}

namespace zumbrix::shell {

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

}  // namespace zumbrix::shell
