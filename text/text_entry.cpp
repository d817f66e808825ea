#include "text/text_entry.h"

#include <array>
#include <string>
#include <string_view>

#include "draw/fill_undo.h"
#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::text {

namespace {

constexpr int kCell = 8;
constexpr int kTabStep = 5;

// The characters typed onto the picture: codes 32 to 126.
constexpr auto kPrintableCodes = [] {
  std::array<char, 126 - 32 + 1> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<char>(32 + i);
  return codes;
}();
constexpr std::string_view kPrintable{kPrintableCodes.data(), kPrintableCodes.size()};

// The top-left pixel of a cell.
services::Point CellCorner(int column, int row) {
  return {static_cast<double>(column * kCell - kCell), static_cast<double>(row * kCell - kCell)};
}

void InvertCell(Editor& e, int column, int row) {
  e.sv.PutBlock(CellCorner(column, row), e.st.icons.TextCursorBlock, services::kXor);
}

void Tone(Editor& e) {
  e.sv.Sound(1000, e.st.settings.SoundDuration());
}

void Move(Editor& e, const KeyHit& hit) {
  e.st.textEntry.TextColumn += hit.step.dx;
  e.st.textEntry.TextRow += hit.step.dy;
}
template <int Column>
void SetColumn(Editor& e, const KeyHit&) {
  e.st.textEntry.TextColumn = Column;
}
template <int Row>
void SetRow(Editor& e, const KeyHit&) {
  e.st.textEntry.TextRow = Row;
}

void NewLine(Editor& e, const KeyHit&) {
  ++e.st.textEntry.TextRow;
  e.st.textEntry.TextColumn = 1;
}

// The glyph replaces the whole cell, at the text position of the pass.
void Type(Editor& e, const KeyHit& hit) {
  e.sv.PrintText(hit.key);
  ++e.st.textEntry.TextColumn;
}

// The cell just written, behind the cursor.
void InvertTyped(Editor& e, const KeyHit&) {
  InvertCell(e, e.st.textEntry.TextColumn - 1, e.st.textEntry.TextRow);
}

// Tab and Shift-Tab: five columns on or back, held at the row's ends with a
// tone.
void Tab(Editor& e, const KeyHit& hit) {
  int& column = e.st.textEntry.TextColumn;
  column += hit.step.dx;
  if (column > kTextColumns) {
    column = kTextColumns;
    Tone(e);
  }
  if (column < 1) {
    column = 1;
    Tone(e);
  }
}

void ToggleInverse(Editor& e) {
  e.st.textEntry.InverseText = !e.st.textEntry.InverseText;
}

// The picture from before typing and the typed one are exchanged; the
// cursor goes home.
void Undo(Editor& e, const KeyHit&) {
  draw::ToggleUndo(e);
  e.st.textEntry.TextColumn = 1;
  e.st.textEntry.TextRow = 1;
}

void Help(Editor& e) {
  hub::ShowModeHelp(e, hub::HelpScreen::kTextEntry);
}

bool Inverse(const Editor& e) {
  return e.st.textEntry.InverseText;
}

// Tested in this order. The function keys act only as extended keys, so
// ";" "<" "=" ">" are typed like any other character.
constexpr std::array<KeyRow<Editor>, 22> kTextKeys{{
    {.key = Extended(scan::kF2), .action = Calls<hub::SoundSwitch>, .then = Then::kEnd},
    {.key = Is(kEnter), .action = NewLine},
    {.key = Is(kBackspace), .action = Calls<TextBackspace>},
    {.key = Is(kPrintable), .action = Type},
    {.key = Is(kPrintable), .when = Inverse, .action = InvertTyped},
    {.key = Is(kEsc), .action = Calls<hub::LeaveWithPicture>, .then = Then::kLeave},
    {.key = Is(kTab), .action = Tab, .step = kRight * kTabStep},
    {.key = NotExtended(), .then = Then::kEnd},
    {.key = Extended(scan::kHome), .action = SetColumn<1>},
    {.key = Extended(scan::kUp), .action = Move, .step = kUp},
    {.key = Extended(scan::kPgUp), .action = SetRow<1>},
    {.key = Extended(scan::kLeft), .action = Move, .step = kLeft},
    {.key = Extended(scan::kRight), .action = Move, .step = kRight},
    {.key = Extended(scan::kEnd), .action = SetColumn<kTextColumns>},
    {.key = Extended(scan::kDown), .action = Move, .step = kDown},
    {.key = Extended(scan::kPgDn), .action = SetRow<kTextRows>},
    // Ins: inverse text on and off.
    {.key = Extended(scan::kIns), .action = Calls<ToggleInverse>, .then = Then::kEnd},
    {.key = Extended(scan::kShiftTab), .action = Tab, .step = kLeft * kTabStep},
    {.key = Extended(scan::kDel), .action = Undo},
    {.key = Extended(scan::kF3), .action = Calls<hub::ChooseForegroundColour>},
    {.key = Extended(scan::kF1), .action = Calls<Help>},
    // F4: PictureBuffer then holds the inverted screen, and the picture from
    // before typing is gone.
    {.key = Extended(scan::kF4), .action = Calls<hub::InvertInPlace>},
}};

// After every key: the cursor wraps round the ends of a row and is held on
// the screen's rows with a tone.
void KeepCellOnScreen(Editor& e) {
  TextEntryState& t = e.st.textEntry;
  if (t.TextColumn < 1) {
    t.TextColumn = kTextColumns;
    --t.TextRow;
  }
  if (t.TextColumn > kTextColumns) {
    t.TextColumn = 1;
    ++t.TextRow;
  }
  if (t.TextRow < 1) {
    t.TextRow = 1;
    Tone(e);
  }
  if (t.TextRow > kTextRows) {
    t.TextRow = kTextRows;
    Tone(e);
  }
}

// One poll with the cursor's cell shown inverted; the text position is the
// cell, where a typed character goes.
std::string PollUnderTextCursor(Editor& e) {
  const TextEntryState& t = e.st.textEntry;
  e.sv.MoveCursor(t.TextRow, t.TextColumn);
  return hub::PollUnderIcon(e, CellCorner(t.TextColumn, t.TextRow), e.st.icons.TextCursorBlock);
}

constexpr hub::KeyLoop<Editor> kTextLoop{
    .keys = kTextKeys, .poll = PollUnderTextCursor, .endPass = KeepCellOnScreen};

}  // namespace

void TextEntry(Editor& e) {
  TextEntryState& t = e.st.textEntry;
  t.TextColumn = 1;
  t.TextRow = 1;
  hub::SetUpGraphicsScreen(e);
  // On the cleared screen XOR shows the picture unchanged.
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  // The screen is the working copy: the picture is there until Esc.
  e.st.pictures.PictureAt = pictures::PicturePlace::kScreen;
  // PictureBuffer holds the picture to go back to; the screen is the working
  // copy. Entering counts as a change of the picture.
  e.st.pictures.UndoState = pictures::UndoSource::kPictureBuffer;
  t.InverseText = false;
  e.st.pictures.PictureSaved = false;
  hub::RunKeyLoop(e, kTextLoop);
}

void TextBackspace(Editor& e) {
  TextEntryState& t = e.st.textEntry;
  if (--t.TextColumn < 1) {
    t.TextColumn = kTextColumns;
    --t.TextRow;
  }
  if (t.TextRow < 1) {
    Tone(e);
    t.TextRow = 1;
    t.TextColumn = 1;
    Tone(e);
  }
  e.sv.MoveCursor(t.TextRow, t.TextColumn);
  e.sv.PrintText(" ");
  if (t.InverseText) InvertCell(e, t.TextColumn, t.TextRow);
}

}  // namespace zumbrix::text
