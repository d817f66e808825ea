// The command interpreter, run interactively until the user leaves it.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::utilities {

// The menu's "Enter a  SHELL".
void EnterShell(Editor& e);

}  // namespace zumbrix::utilities
