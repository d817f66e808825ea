/*
 * Runs the menu as a star moving over a grid of four rows and three columns, where the cell it
 * stands on decides which item runs. MainMenu repeats three steps: draw, key loop, dispatch. They
 * share only e.st.menu: the drawing resets it, the key loop changes it until MenuChoice is no
 * longer kNone, and the dispatch looks up the star's cell in kMenuItems. The printed item lines,
 * the star's steps and limits, and the table's cells must therefore agree.
 */
#include "hub/main_menu.h"

#include <array>
#include <string>

#include "cad/cad_mode.h"
#include "draw/draw_mode.h"
#include "hub/editor.h"
#include "hub/function_keys.h"
#include "hub/key_table.h"
#include "hub/restart_exit.h"
#include "hub/version.h"
#include "pictures/picture_files.h"
#include "text/text_entry.h"
#include "utilities/directory.h"
#include "utilities/magnify.h"
#include "utilities/print.h"
#include "utilities/shell.h"

namespace zumbrix::hub {

namespace {

// The count must not be negative: the cast to size_t would turn -1 into a huge length, and the
// string constructor would throw.
std::string Repeat(unsigned char code, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

// The blank inside each pair of brackets is a star cell: six spaces and a bracket put the first in
// column 8, and the padding puts the others in 32 and 56. A label that changes length needs its
// padding adjusted.
constexpr std::array<std::string_view, 4> kItemLines{{
    "      [ ]  Enter some text    [ ]  Save a picture     [ ]  Load a picture",
    "      [ ]  Enter  CAD mode    [ ]  Re-start prog.     [ ]  Print  picture",
    "      [ ]  Enter draw mode    [ ]  View a picture     [ ]  Magnify a spot",
    "      [ ]  View  directory    [ ]  Enter a  SHELL     [ ]  Return to  DOS",
}};

void Choose(Editor& e, const KeyHit&) {
  e.sv.Sound(50, e.st.settings.SoundDuration());
  e.st.menu.MenuChoice = Choice::kItem;
}

// A step of the star: dx columns, dy rows.
void MoveStar(Editor& e, const KeyHit& hit) {
  // The result may lie outside the grid for a moment; MenuKeyLoop wraps it before the star is
  // printed.
  e.st.menu.MenuRow += hit.step.dy;
  e.st.menu.MenuColumn += hit.step.dx;
}

// One item over: 24 columns, or 2 rows.
constexpr Step kItemUp{0, -2}, kItemLeft{-24, 0}, kItemRight{24, 0}, kItemDown{0, 2};

// Movement and selection: every row whose test holds applies.
constexpr std::array<KeyRow<Editor>, 6> kMoveKeys{{
    {.key = Is(kSpace), .action = Choose},
    {.key = Is(kEnter), .action = Choose},
    {.key = Is("8").OrEndsIn(scan::kUp), .action = MoveStar, .step = kItemUp},
    {.key = Is("4").OrEndsIn(scan::kLeft), .action = MoveStar, .step = kItemLeft},
    {.key = Is("6").OrEndsIn(scan::kRight), .action = MoveStar, .step = kItemRight},
    {.key = Is("2").OrEndsIn(scan::kDown), .action = MoveStar, .step = kItemDown},
}};

// The function keys, by the key's last character, so the plain characters
// act as the keys too.
constexpr std::array<KeyRow<Editor>, 4> kFunctionKeys{{
    {.key = EndsIn(scan::kF3), .action = Calls<MenuColourChooser>},
    {.key = EndsIn(scan::kF1), .action = Calls<MenuHelp>},
    {.key = EndsIn(scan::kF2), .action = Calls<SoundSwitch>},
    {.key = EndsIn(scan::kF4), .action = Calls<InvertPicture>},
}};

// The twelve items at their star cells.
struct MenuItem {
  int row;
  int column;
  bool blockCursor;  // the text cursor becomes a block (lines 1-31) first
  void (*action)(Editor&);
};

void ViewPicture(Editor& e) {
  e.sv.RunCommand("view " + std::string(kViewerLaunchWord));
}

// Every cell the star can rest on has one entry, so a choice finds its item whatever the order of
// the entries.
constexpr std::array<MenuItem, 12> kMenuItems{{
    {11, 8, false, text::TextEntry},
    {11, 32, true, pictures::SavePicture},
    {11, 56, true, pictures::LoadPicture},
    {13, 8, false, cad::EnterCadMode},
    {13, 32, false, ConfirmRestart},
    {13, 56, false, utilities::PrintPicture},
    {15, 8, false, draw::DrawMode},
    {15, 32, false, ViewPicture},
    {15, 56, false, utilities::MagnifySpot},
    {17, 8, false, utilities::ViewDirectory},
    {17, 32, true, utilities::EnterShell},
    {17, 56, true, ConfirmExit},
}};

// Rows follow from counting printed lines: the title lands on row 7 and the item lines on 11, 13,
// 15 and 17, the rows the star uses. A line added above them moves the text but not the star.
void DrawMainMenu(Editor& e) {
  services::Services& sv = e.sv;
  sv.SetScreenMode(0);
  e.st.menu.MenuChoice = Choice::kNone;
  sv.SetTextColour(2, 7, 7);
  sv.ClearScreen();
  sv.MoveCursor(std::nullopt, std::nullopt, 0, 14, 14);
  sv.PrintLine("");
  sv.PrintLine("   " + VersionLine());
  sv.PrintLine("   ====================");
  for (int i = 0; i < 3; ++i) sv.PrintLine("");
  sv.SetTextColour(2, 7);
  sv.TabTo(31);
  sv.PrintLine("-*- Main Menu -*-");
  sv.PrintLine(std::string(79, '_'));
  sv.PrintLine("");
  sv.PrintLine("");
  sv.SetTextColour(9, 7);
  for (const auto line : kItemLines) {
    sv.PrintLine(line);
    sv.PrintLine("");
  }
  sv.SetTextColour(1, 7);
  DrawFrame(e, 1, 80, 1, 4);
  DrawFrame(e, 1, 80, 5, 19);
  // Three line ends from row 18 lead to row 21, so the key help fills rows 21 to 23 inside the
  // frame of rows 20 to 24.
  sv.MoveCursor(18, 80, 0, 14, 14);
  for (int i = 0; i < 3; ++i) sv.PrintLine("");
  sv.SetTextColour(8, 7);
  sv.PrintLine("     F1 - Show the on-line help screen     F3 - Change the foreground color");
  sv.SetTextColour(2, 7);
  sv.PrintLine(Repeat(196, 79));
  sv.SetTextColour(8, 7);
  sv.PrintLine("     F2 - Toggles ON/OFF sound effects     F4 - Inverse the picture's color");
  sv.SetTextColour(2, 7);
  DrawFrame(e, 1, 80, 20, 24);
  e.st.menu.MenuRow = kMenuFirstRow;
  e.st.menu.MenuColumn = kMenuFirstColumn;
  sv.FlushKeyboard();
  // MenuKeyLoop sets no text colour itself and counts on this one when it prints the star again.
  sv.SetTextColour(18, 7);
  sv.MoveCursor(e.st.menu.MenuRow, e.st.menu.MenuColumn, 1, 31, 31);
  sv.PrintLine("*");
}

void MenuKeyLoop(Editor& e) {
  MenuState& menu = e.st.menu;
  while (menu.MenuChoice == Choice::kNone) {
    const std::string key = e.sv.PollKey();
    if (!key.empty()) {
      // The old star is wiped before the move rows change the cell; afterwards its place would be
      // lost and a second star would stay on the screen.
      e.sv.MoveCursor(menu.MenuRow, menu.MenuColumn);
      e.sv.PrintLine(" ");
    }
    HandleKey(kMoveKeys, e, key);
    // Leaving one side enters at the other, in the same row or column: 56 + 24 = 80 becomes 8, 8 -
    // 24 = -16 becomes 56, and row 17 + 2 = 19 becomes 11.
    if (menu.MenuColumn < kMenuFirstColumn) menu.MenuColumn = kMenuLastColumn;
    if (menu.MenuColumn > kMenuLastColumn) menu.MenuColumn = kMenuFirstColumn;
    if (menu.MenuRow > kMenuLastRow) menu.MenuRow = kMenuFirstRow;
    if (menu.MenuRow < kMenuFirstRow) menu.MenuRow = kMenuLastRow;
    if (!key.empty()) {
      e.sv.MoveCursor(menu.MenuRow, menu.MenuColumn);
      e.sv.PrintLine("*");
    }
    // Tested last, so the star is back on the screen before a function key's action runs.
    HandleKey(kFunctionKeys, e, key);
  }
}

}  // namespace

void MainMenu(Editor& e) {
  for (;;) {
    DrawMainMenu(e);
    MenuKeyLoop(e);
    // A redraw skips the dispatch, since no item was chosen; the star starts again at the first
    // cell.
    if (e.st.menu.MenuChoice == Choice::kRedrawMenu) {
      e.st.menu.MenuChoice = Choice::kNone;
      continue;
    }
    e.st.menu.MenuChoice = Choice::kNone;
    DispatchMenuItem(e);
  }
}

void DispatchMenuItem(Editor& e) {
  for (const MenuItem& item : kMenuItems) {
    if (item.row != e.st.menu.MenuRow || item.column != e.st.menu.MenuColumn) continue;
    if (item.blockCursor) e.sv.MoveCursor(std::nullopt, std::nullopt, std::nullopt, 1, 31);
    item.action(e);
    return;
  }
}

void DrawFrame(Editor& e, int left, int right, int top, int bottom) {
  services::Services& sv = e.sv;
  sv.MoveCursor(top, left);
  sv.PrintLine(Repeat(201, 1));
  sv.MoveCursor(top, right);
  sv.PrintLine(Repeat(187, 1));
  sv.MoveCursor(bottom, left);
  sv.PrintText(Repeat(200, 1));
  sv.MoveCursor(bottom, right);
  sv.PrintText(Repeat(188, 1));
  // The sides leave out the corner rows: a frame from row 1 to 4 gets them on rows 2 and 3.
  for (int r = top + 1; r <= bottom - 1; ++r) {
    sv.MoveCursor(r, left);
    sv.PrintText(Repeat(186, 1));
    sv.MoveCursor(r, right);
    sv.PrintText(Repeat(186, 1));
  }
  // For columns 1 to 80 this is 78 characters, filling 2 to 79 between the corners.
  const std::string edge = Repeat(205, right - left - 1);
  sv.MoveCursor(top, left + 1);
  sv.PrintLine(edge);
  sv.MoveCursor(bottom, left + 1);
  sv.PrintText(edge);
}

}  // namespace zumbrix::hub
