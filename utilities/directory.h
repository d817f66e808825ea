// The directory listing of the drive, through the command interpreter.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::utilities {

// The menu's "View  directory".
void ViewDirectory(Editor& e);

}  // namespace zumbrix::utilities
