// Text entry: characters typed straight onto the picture in a grid of 80 x 25
// cells of 8 x 8 pixels. The screen is the working copy; PictureBuffer holds
// the picture from before typing until Esc takes the screen as the picture.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::text {

struct TextEntryState {
  int TextColumn = 0, TextRow = 0;  // the cursor's cell: 1-80 and 1-25 after every key
  bool InverseText = false;         // typed characters and blanked cells shown inverted

  bool operator==(const TextEntryState&) const = default;
};

inline constexpr int kTextColumns = 80, kTextRows = 25;

// The menu's "Enter some text"; returns to the menu on Esc.
void TextEntry(Editor& e);

// Backspace: the cell before the cursor blanked (solid while InverseText is
// on), the cursor left on it.
void TextBackspace(Editor& e);

}  // namespace zumbrix::text
