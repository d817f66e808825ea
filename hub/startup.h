// Start-up: the initial state, the icon set, a blank picture, the title
// screen, then the main menu. A restart runs it again from the first step.
#pragma once

#include <string_view>

namespace zumbrix {
class Editor;
}

namespace zumbrix::hub {

// Ends by entering the main menu, or by ending the program at a fatal stop.
// With `picture`, a picture file of the drive, the picture begins as that
// file's instead of blank, as if it had been loaded from the menu.
void StartUp(Editor& e, std::string_view picture = {});

// The fatal stops: the graphics mode cannot be set; the title screen is missing.
// Each leaves its message on the screen and ends the program with this status.
inline constexpr int kAbortedStatus = 1;
void AbortNoGraphics(Editor& e);
void AbortMissingFile(Editor& e);

}  // namespace zumbrix::hub
