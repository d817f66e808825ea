// The main menu: the program's hub. It draws itself on the 80-column text
// screen, moves the blinking star and hands control to the chosen item;
// every item ends by coming back to it.
#pragma once

#include <string_view>

namespace zumbrix {
class Editor;
}

namespace zumbrix::hub {

// What the menu's key loop has chosen so far.
enum class Choice {
  kNone = 0,        // nothing yet: waiting for a key
  kItem = 1,        // the item under the star
  kRedrawMenu = 5,  // a function-key screen was shown: draw the menu again
};

// The star's cell; the menu's alone, so the dispatch acts on the user's choice.
struct MenuState {
  int MenuRow = 0;     // 11, 13, 15, 17
  int MenuColumn = 0;  // 8, 32, 56
  Choice MenuChoice = Choice::kNone;

  bool operator==(const MenuState&) const = default;
};

inline constexpr int kMenuFirstRow = 11, kMenuLastRow = 17;
inline constexpr int kMenuFirstColumn = 8, kMenuLastColumn = 56;

// The viewer's launch word: the single argument the viewer program expects
// ("view pixv"). The viewer checks it on its side; a test runs the two together.
inline constexpr std::string_view kViewerLaunchWord = "pixv";

// Draws the menu, runs its key loop and dispatches the chosen item, for ever.
[[noreturn]] void MainMenu(Editor& e);

// The item at the star's cell, with the text cursor made a block first for
// the items that read a line or ask a question.
void DispatchMenuItem(Editor& e);

// A double-line frame on the text screen in the colours in force; only the
// top row is printed with line ends, so a frame down to row 25 never scrolls.
void DrawFrame(Editor& e, int left, int right, int top, int bottom);

}  // namespace zumbrix::hub
