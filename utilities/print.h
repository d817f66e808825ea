// Printing the picture through the print-screen service.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::utilities {

// The menu's "Print  picture": the picture with two prompt lines over it;
// Esc prints it between five empty lines before and after, Space gives up.
void PrintPicture(Editor& e);

}  // namespace zumbrix::utilities
