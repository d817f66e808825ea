#include "text/text_entry.h"

#include <array>
#include <string>
#include <string_view>

#include "draw/fill_undo.h"
#include "hub/editor.h"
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
void SetColumn(Editor& e, const KeyHit& hit) {
  e.st.textEntry.TextColumn = hit.value;
}
void SetRow(Editor& e, const KeyHit& hit) {
  e.st.textEntry.TextRow = hit.value;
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

void SetInverse(Editor& e, const KeyHit& hit) {
  e.st.textEntry.InverseText = hit.value != 0;
}

// The picture from before typing and the typed one are exchanged; the
// cursor goes home.
void Undo(Editor& e, const KeyHit&) {
  draw::ToggleUndo(e);
  e.st.textEntry.TextColumn = 1;
  e.st.textEntry.TextRow = 1;
}

void Help(Editor& e, const KeyHit&) {
  hub::ShowModeHelp(e, hub::HelpScreen::kTextEntry);
}

bool EffectsOff(const Editor& e) {
  return !e.st.settings.SoundEffects;
}
bool EffectsOn(const Editor& e) {
  return e.st.settings.SoundEffects;
}
bool Inverse(const Editor& e) {
  return e.st.textEntry.InverseText;
}
bool NotInverse(const Editor& e) {
  return !e.st.textEntry.InverseText;
}

// Tested in this order. The function keys act only as extended keys, so
// ";" "<" "=" ">" are typed like any other character.
constexpr std::array<KeyRow<Editor>, 24> kTextKeys{{
    {.key = Extended('<'),
     .when = EffectsOff,
     .action = Calls<hub::SoundSwitch>,
     .then = Then::kEnd},  // F2
    {.key = Extended('<'),
     .when = EffectsOn,
     .action = Calls<hub::SoundSwitch>,
     .then = Then::kEnd},
    {.key = Is("\r"), .action = NewLine},
    {.key = Is("\b"), .action = Calls<TextBackspace>},
    {.key = Is(kPrintable), .action = Type},
    {.key = Is(kPrintable), .when = Inverse, .action = InvertTyped},
    {.key = Is("\x1b"), .action = Calls<hub::LeaveWithPicture>, .then = Then::kLeave},
    {.key = Is("\t"), .action = Tab, .step = kRight * kTabStep},
    {.key = NotExtended(), .then = Then::kEnd},
    {.key = Extended('G'), .action = SetColumn, .value = 1},             // Home
    {.key = Extended('H'), .action = Move, .step = kUp},                 // Up
    {.key = Extended('I'), .action = SetRow, .value = 1},                // PgUp
    {.key = Extended('K'), .action = Move, .step = kLeft},               // Left
    {.key = Extended('M'), .action = Move, .step = kRight},              // Right
    {.key = Extended('O'), .action = SetColumn, .value = kTextColumns},  // End
    {.key = Extended('P'), .action = Move, .step = kDown},               // Down
    {.key = Extended('Q'), .action = SetRow, .value = kTextRows},        // PgDn
    // Ins: inverse text on and off; ending the handling keeps the second row
    // from switching back on the same key.
    {.key = Extended('R'), .when = Inverse, .action = SetInverse, .value = 0, .then = Then::kEnd},
    {.key = Extended('R'), .when = NotInverse, .action = SetInverse, .value = 1},
    {.key = Extended('\x0f'), .action = Tab, .step = kLeft * kTabStep},      // Shift-Tab
    {.key = Extended('S'), .action = Undo},                                  // Del
    {.key = Extended('='), .action = Calls<hub::ChooseForegroundColour>},  // F3
    {.key = Extended(';'), .action = Help},                                  // F1
    // F4: PictureBuffer then holds the inverted screen, and the picture from
    // before typing is gone.
    {.key = Extended('>'), .action = Calls<hub::InvertInPlace>},
}};

// After every key: the cursor wraps round the ends of a row, is held on the
// screen's rows with a tone, and keys typed ahead are dropped.
void PassEnd(Editor& e) {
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
  e.sv.FlushKeyboard();
}

// The polls until a key comes, the cursor's cell shown inverted at every one.
std::string AwaitTextKey(Editor& e) {
  const TextEntryState& t = e.st.textEntry;
  for (;;) {
    e.sv.MoveCursor(t.TextRow, t.TextColumn);
    // The cell shows inverted while the keyboard is read, and is left as it was.
    std::string key =
        hub::PollUnderIcon(e, CellCorner(t.TextColumn, t.TextRow), e.st.icons.TextCursorBlock);
    if (!key.empty()) return key;
  }
}

// The key table and the pass end; true when the key leaves the mode.
bool HandleTextKey(Editor& e, const std::string& key) {
  if (HandleKey(kTextKeys, e, key) == Then::kLeave) return true;
  PassEnd(e);
  return false;
}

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
  for (;;)
    if (HandleTextKey(e, AwaitTextKey(e))) return;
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
