// The main menu: the program's hub. It draws itself, moves the blinking star
// and hands control to the chosen item; every item ends by coming back here.
#include <array>
#include <string>

#include "shell/editor.h"

namespace zumbrix {

namespace {

// Shows a grid of twelve items and runs the one the star rests on, in an endless cycle of drawing,
// polling keys and dispatching. The key loop leaves its result in shared state: MenuRow and
// MenuColumn hold the star's cell, and MenuChoice tells why the loop ended. The dispatcher then
// looks that cell up in a table. The limits here, the steps in kMoveKeys, the brackets in
// kItemLines and the cells in kMenuItems all describe one grid, so a change to one must be carried
// into the others.
constexpr int kFirstRow = 11, kLastRow = 17, kFirstColumn = 8, kLastColumn = 56;
// MenuKeyLoop runs while the value is kChoiceWaiting, so any other value ends it; kChoiceRedraw
// makes MainMenu draw again without running an item.
constexpr float kChoiceWaiting = 0, kChoiceMade = 1, kChoiceRedraw = 5;

// The count must not be negative, because the cast to size_t would turn it into a huge length;
// zero gives an empty string.
std::string Repeat(unsigned char code, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

// A key of the movement table: it applies when the key *is* `is`, or when
// its last character is `endsIn`.
struct MoveKey {
  std::string_view is;
  // Zero means there is no match by last character, so Space and Enter are matched by the whole
  // key alone.
  char endsIn;
  int rowStep;
  int columnStep;
  bool chooses;
};

constexpr std::array<MoveKey, 6> kMoveKeys{{
    {" ", 0, 0, 0, true},       // Space
    {"\r", 0, 0, 0, true},      // Enter
    {"8", 'H', -2, 0, false},   // Up
    {"4", 'K', 0, -24, false},  // Left
    {"6", 'M', 0, 24, false},   // Right
    {"2", 'P', 2, 0, false},    // Down
}};

constexpr std::array<std::string_view, 4> kItemLines{{
    "      [ ]  Enter some text    [ ]  Save a picture     [ ]  Load a picture",
    "      [ ]  Enter  CAD mode    [ ]  Re-start prog.     [ ]  Print  picture",
    "      [ ]  Enter draw mode    [ ]  View a picture     [ ]  Magnify a spot",
    "      [ ]  View  directory    [ ]  Enter a  SHELL     [ ]  Return to  DOS",
}};

}  // namespace

// The function keys of the menu, recognised by the last character of the key.
struct MenuFunctionKey {
  char endsIn;
  void (Editor::*action)();
};

// The twelve items at their star cells.
struct MenuItem {
  int row;
  int column;
  bool blockCursor;  // the text cursor becomes a block (lines 1-31) first
  void (Editor::*action)();
};

namespace {

constexpr std::array<MenuFunctionKey, 4> kFunctionKeys{{
    {'=', &Editor::MenuColourChooser},  // F3
    {';', &Editor::MenuHelp},           // F1
    {'<', &Editor::SoundSwitch},        // F2
    {'>', &Editor::InvertPicture},      // F4
}};

// The cells must be ones the star can reach: rows 11 to 17 in steps of 2, columns 8, 32 and 56. An
// item on any other cell could never be chosen.
constexpr std::array<MenuItem, 12> kMenuItems{{
    {11, 8, false, &Editor::EnterText},
    {11, 32, true, &Editor::SavePicture},
    {11, 56, true, &Editor::LoadPicture},
    {13, 8, false, &Editor::CadMode},
    {13, 32, false, &Editor::ConfirmRestart},
    {13, 56, false, &Editor::PrintPicture},
    {15, 8, false, &Editor::DrawMode},
    {15, 32, false, &Editor::ViewPicture},
    {15, 56, false, &Editor::MagnifySpot},
    {17, 8, false, &Editor::ViewDirectory},
    {17, 32, true, &Editor::EnterShell},
    {17, 56, true, &Editor::ConfirmExit},
}};

}  // namespace

void Editor::MainMenu() {
  for (;;) {
    DrawMainMenu();
    MenuKeyLoop();
    // The redraw case skips the dispatch, so the item under the star does not run. DrawMainMenu
    // then puts the star back on the first cell, as it does after an item.
    if (st_.MenuChoice == kChoiceRedraw) {
      st_.MenuChoice = kChoiceWaiting;
      continue;
    }
    st_.MenuChoice = kChoiceWaiting;
    st_.MenuLastKey.clear();
    st_.MenuLastCharacter.clear();
    DispatchMenuItem();
  }
}

void Editor::DrawMainMenu() {
  sv_.SetScreenMode(0);
  st_.MenuChoice = kChoiceWaiting;
  sv_.SetTextColour(2, 7, 7);
  sv_.ClearScreen();
  sv_.MoveCursor(std::nullopt, std::nullopt, 0, 14, 14);
  sv_.PrintLine("");
  sv_.PrintLine("   Zumbrix Version 1.00");
  sv_.PrintLine("   ====================");
  for (int i = 0; i < 3; ++i) sv_.PrintLine("");
  sv_.SetTextColour(2, 7);
  sv_.TabTo(31);
  sv_.PrintLine("-*- Main Menu -*-");
  sv_.PrintLine(std::string(79, '_'));
  sv_.PrintLine("");
  sv_.PrintLine("");
  sv_.SetTextColour(9, 7);
  // Ten lines are printed before these, so from a cursor on row 1 the items land on rows 11, 13,
  // 15 and 17, the rows the star uses. Adding or removing a line above shifts the brackets away
  // from the star.
  for (const auto line : kItemLines) {
    sv_.PrintLine(line);
    sv_.PrintLine("");
  }
  sv_.SetTextColour(1, 7);
  DrawFrame(1, 80, 1, 4);
  DrawFrame(1, 80, 5, 19);
  sv_.MoveCursor(18, 80, 0, 14, 14);
  for (int i = 0; i < 3; ++i) sv_.PrintLine("");
  sv_.SetTextColour(8, 7);
  sv_.PrintLine("     F1 - Show the on-line help screen     F3 - Change the foreground color");
  sv_.SetTextColour(2, 7);
  sv_.PrintLine(Repeat(196, 79));
  sv_.SetTextColour(8, 7);
  sv_.PrintLine("     F2 - Toggles ON/OFF sound effects     F4 - Inverse the picture's color");
  sv_.SetTextColour(2, 7);
  // Drawn after the help text because the 79-character rule starts in column 1, where the frame's
  // left side has to replace it.
  DrawFrame(1, 80, 20, 24);
  st_.MenuRow = kFirstRow;
  st_.MenuColumn = kFirstColumn;
  sv_.FlushKeyboard();
  sv_.SetTextColour(18, 7);
  sv_.MoveCursor(st_.MenuRow, st_.MenuColumn, 1, 31, 31);
  sv_.PrintLine("*");
}

// Polls without blocking: an empty key changes neither the star nor the choice. A choosing key
// still passes through the rest of the round, so the star is back on its cell when the loop ends.
void Editor::MenuKeyLoop() {
  while (st_.MenuChoice == kChoiceWaiting) {
    const std::string key = sv_.PollKey();
    st_.MenuLastKey = key;
    if (!key.empty()) {
      // The star is erased while MenuRow and MenuColumn still name its old cell; after the table
      // has moved them, that cell would no longer be known.
      sv_.MoveCursor(st_.MenuRow, st_.MenuColumn);
      sv_.PrintLine(" ");
    }
    st_.MenuLastCharacter = key.empty() ? std::string() : key.substr(key.size() - 1);
    const char last = key.empty() ? '\0' : key.back();
    for (const MoveKey& row : kMoveKeys) {
      if (key.empty() || !(key == row.is || (row.endsIn != 0 && last == row.endsIn))) continue;
      if (row.chooses) {
        sv_.Sound(50, st_.SoundDuration);
        st_.MenuChoice = kChoiceMade;
      }
      st_.MenuRow += static_cast<float>(row.rowStep);
      st_.MenuColumn += static_cast<float>(row.columnStep);
    }
    // Wraps the star round the grid. Left from column 8 gives -16 and so 56; right from 56 gives
    // 80 and so 8. Down from row 17 gives 19 and so 11.
    if (st_.MenuColumn < kFirstColumn) st_.MenuColumn = kLastColumn;
    if (st_.MenuColumn > kLastColumn) st_.MenuColumn = kFirstColumn;
    if (st_.MenuRow > kLastRow) st_.MenuRow = kFirstRow;
    if (st_.MenuRow < kFirstRow) st_.MenuRow = kLastRow;
    if (!key.empty()) {
      sv_.MoveCursor(st_.MenuRow, st_.MenuColumn);
      sv_.PrintLine("*");
    }
    // The actions run inside the loop, after the star is redrawn. One that leaves MenuChoice at
    // another value than kChoiceWaiting thereby ends the loop.
    for (const MenuFunctionKey& fk : kFunctionKeys)
      if (!key.empty() && last == fk.endsIn) (this->*fk.action)();
  }
}

void Editor::DispatchMenuItem() {
  for (const MenuItem& item : kMenuItems) {
    // The position is held in floats, but it moves in whole steps, so comparing for equality is
    // exact.
    if (item.row != st_.MenuRow || item.column != st_.MenuColumn) continue;
    if (item.blockCursor) sv_.MoveCursor(std::nullopt, std::nullopt, std::nullopt, 1, 31);
    (this->*item.action)();
    return;
  }
}

void Editor::ViewPicture() {
  sv_.RunCommand("view " + std::string(kViewerLaunchWord));
}

void Editor::DrawFrame(double left, double right, double top, double bottom) {
  sv_.MoveCursor(top, left);
  sv_.PrintLine(Repeat(201, 1));
  sv_.MoveCursor(top, right);
  sv_.PrintLine(Repeat(187, 1));
  sv_.MoveCursor(bottom, left);
  sv_.PrintText(Repeat(200, 1));
  sv_.MoveCursor(bottom, right);
  sv_.PrintText(Repeat(188, 1));
  for (double r = top + 1; r <= bottom - 1; ++r) {
    sv_.MoveCursor(r, left);
    sv_.PrintText(Repeat(186, 1));
    sv_.MoveCursor(r, right);
    sv_.PrintText(Repeat(186, 1));
  }
  // The edge fills the cells between the corners: for columns 1 to 80 it is 78 characters,
  // starting in column 2. The right side must lie beyond the left, or the count becomes negative.
  const std::string edge = Repeat(205, static_cast<int>(right - left - 1));
  sv_.MoveCursor(top, left + 1);
  sv_.PrintLine(edge);
  sv_.MoveCursor(bottom, left + 1);
  sv_.PrintText(edge);
}

}  // namespace zumbrix
