// Start-up: the initial state, the icon set, a blank picture, the title
// screen, then the main menu. A restart runs it again from the first step.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::shell {

// Ends by entering the main menu, or by ending the program at a fatal stop.
void StartUp(Editor& e);

// The fatal stops: the graphics mode cannot be set; the title screen is missing.
void AbortNoGraphics(Editor& e);
void AbortMissingFile(Editor& e);

}  // namespace zumbrix::shell
