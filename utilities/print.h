// Printing the picture through the print-screen service.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::utilities {

// The menu's "Print  picture".
void PrintPicture(Editor& e);

}  // namespace zumbrix::utilities
