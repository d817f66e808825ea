// Draw mode: the freehand painting mode. The picture is on the graphics
// screen the whole time; the pencil, the brush and the spray paint at the
// cursor while the pen is down. Nothing but the cursor's shape and the tones
// tells the user what is going on, so the cursor is put on the screen around
// every keyboard poll and taken off again at once: the picture never keeps it.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "shell/editor.h"

namespace zumbrix {

namespace {

using services::Point;

constexpr float kPencil = 0, kBrush = 1, kSpray = 2;
constexpr int kToolCount = 3;
constexpr double kLine = 0;
// The brush and spray icons are 11 x 11 with their top-left on the cursor;
// holding the cursor here keeps them on the screen.
constexpr float kIconRightmost = 629, kIconLowest = 189;

// How a row of the key table recognises its key.
enum class KeyTest {
  kIs,           // the key is one of `keys`, each a single character
  kEndsIn,       // the key's last character is keys[0]: extended or plain
  kExtended,     // the key is extended with the scan code keys[0]
  kAnyExtended,  // the key is extended, whatever its scan code
};

// What comes after a row's action.
enum class Then {
  kNextRow,        // the remaining rows are tested with the same key
  kAfterKeySteps,  // the handling of this key ends here
  kLeave,          // back to the main menu
};

struct DrawKeyRow {
  KeyTest test;
  std::string_view keys;
  bool (*when)(const EditorState&);  // a further condition, or none
  void (*action)(Editor&, const std::string& key);
  Then then;
};

bool Matches(const DrawKeyRow& row, const std::string& key) {
  switch (row.test) {
    case KeyTest::kIs:
      return key.size() == 1 && row.keys.find(key[0]) != std::string_view::npos;
    case KeyTest::kEndsIn:
      return !key.empty() && key.back() == row.keys[0];
    case KeyTest::kExtended:
      return key.size() == 2 && key[1] == row.keys[0];
    case KeyTest::kAnyExtended:
      return key.size() == 2;
  }
  return false;
}

// The keypad digits: the steps of a move or a pencil segment; y grows downward.
struct DigitStep {
  char digit;
  float dx, dy;
};
constexpr std::array<DigitStep, 8> kDigitSteps{{
    {'1', -10, 10},
    {'2', 0, 10},
    {'3', 10, 10},
    {'4', -10, 0},
    {'6', 10, 0},
    {'7', -10, -10},
    {'8', 0, -10},
    {'9', 10, -10},
}};

// The four tests of a clamp, in their order, each with its 100 Hz tone.
void Clamp(services::Services& sv, float duration, float& x, float& y) {
  if (x < 0) {
    x = 0;
    sv.Sound(100, duration);
  }
  if (x > 639) {
    x = 639;
    sv.Sound(100, duration);
  }
  if (y > 199) {
    y = 199;
    sv.Sound(100, duration);
  }
  if (y < 0) {
    y = 0;
    sv.Sound(100, duration);
  }
}

// A cursor-key move; not limited here: the after-key steps bring the cursor
// back onto the screen.
void Move(EditorState& st, float dx, float dy) {
  st.CursorX += dx;
  st.CursorY += dy;
}

void HoldIconOnScreen(EditorState& st) {
  if (st.CursorY > kIconLowest) st.CursorY = kIconLowest;
  if (st.CursorX > kIconRightmost) st.CursorX = kIconRightmost;
}

}  // namespace

void Editor::DrawMode() {
  // Entering counts as a change of the picture, even if nothing is drawn.
  st_.UndoState = 2;
  st_.DrawTool = kPencil;
  st_.PenDown = 0;
  st_.PictureSaved = 0;
  sv_.Sound(5000, st_.SoundDuration);
  sv_.SetScreenMode(2);
  sv_.SetForegroundColour(st_.ForegroundColour == 0 ? 1 : st_.ForegroundColour);
  sv_.ClearScreen();
  sv_.Sound(500, st_.SoundDuration);
  st_.CursorX = 320;
  st_.CursorY = 100;
  st_.SegmentEndX = st_.CursorX;
  st_.SegmentEndY = st_.CursorY;
  st_.DrawColour = 1;
  st_.EraseColour = 0;
  // On the cleared screen XOR shows the picture unchanged.
  sv_.PutBlock({0, 0}, st_.PictureBuffer, services::kXor);
  for (;;) {
    const std::string key = AwaitDrawKey();
    if (HandleDrawKey(key)) return;
    ClampCursor();
    // Keys typed ahead or repeated while this one was handled are dropped.
    sv_.FlushKeyboard();
  }
}

std::string Editor::AwaitDrawKey() {
  // The icon goes on, the keyboard is polled while it shows, and it comes off
  // again: a frame taken at the poll shows the cursor, the picture keeps nothing.
  const auto pollUnder = [this](services::ConstBlockSpan icon) {
    const Point at{st_.CursorX, st_.CursorY};
    sv_.PutBlock(at, icon, services::kXor);
    std::string key = sv_.PollKey();
    sv_.PutBlock(at, icon, services::kXor);
    return key;
  };
  const int tool = static_cast<int>(st_.DrawTool);
  if (tool == kSpray && st_.PenDown == 1) Spray();
  for (;;) {
    std::string key;
    if (tool == kBrush) {
      HoldIconOnScreen(st_);
      key = pollUnder(st_.PenDown == 1 ? services::ConstBlockSpan(st_.BrushBlock)
                                       : services::ConstBlockSpan(st_.BrushIcon));
      // The stamp goes down on every poll, so the square is painted as soon
      // as the brush arrives.
      if (st_.PenDown == 1)
        sv_.PutBlock({st_.CursorX, st_.CursorY}, st_.BrushBlock,
                     st_.DrawColour == 1 ? services::kOr : services::kInvert);
    } else if (tool == kSpray) {
      HoldIconOnScreen(st_);
      key = pollUnder(st_.PenDown == 1 ? services::ConstBlockSpan(st_.SprayMistIcon)
                                       : services::ConstBlockSpan(st_.SprayCanIcon));
    } else {
      const bool pen = st_.PenDown == 1;
      PutCrosshairPiece(pen);
      key = sv_.PollKey();
      PutCrosshairPiece(pen);
    }
    if (!key.empty()) return key;
  }
}

bool Editor::HandleDrawKey(const std::string& key) {
  // Every row is tested in this order with the same key.
  static constexpr std::array<DrawKeyRow, 28> kRows{{
      {KeyTest::kIs, "\t", nullptr,
       [](Editor& e, const std::string&) {
         e.st_.DrawTool = e.st_.DrawTool + 1 == kToolCount ? 0 : e.st_.DrawTool + 1;
         e.st_.PenDown = 0;
       },
       Then::kNextRow},
      // Shift-Tab, and Ctrl-O typed alone.
      {KeyTest::kEndsIn, "\x0f", nullptr,
       [](Editor& e, const std::string&) {
         e.st_.DrawTool = e.st_.DrawTool - 1 < 0 ? kToolCount - 1 : e.st_.DrawTool - 1;
         e.st_.PenDown = 0;
       },
       Then::kNextRow},
      {KeyTest::kIs, "12346789", nullptr, [](Editor& e, const std::string& k) { e.DigitKey(k); },
       Then::kNextRow},
      {KeyTest::kIs, "/", nullptr, [](Editor& e, const std::string&) { e.BlockTool(); },
       Then::kAfterKeySteps},
      {KeyTest::kIs, "*", nullptr, [](Editor& e, const std::string&) { e.CutFromFile(); },
       Then::kAfterKeySteps},
      {KeyTest::kIs, "+", nullptr,
       [](Editor& e, const std::string&) {
         e.st_.DrawColour = 1;
         e.sv_.Sound(9999, e.st_.SoundDuration);
       },
       Then::kNextRow},
      {KeyTest::kIs, "-", nullptr,
       [](Editor& e, const std::string&) {
         e.st_.DrawColour = 0;
         e.sv_.Sound(9999, e.st_.SoundDuration);
       },
       Then::kNextRow},
      {KeyTest::kIs, "\r", nullptr,
       [](Editor& e, const std::string&) {
         e.sv_.Sound(25000, e.st_.SoundDuration);
         e.TileMenu();
       },
       Then::kAfterKeySteps},
      {KeyTest::kIs, "0", nullptr, [](Editor& e, const std::string&) { e.FillAtCursor(); },
       Then::kNextRow},
      {KeyTest::kIs, ".", nullptr, [](Editor& e, const std::string&) { e.ToggleUndo(); },
       Then::kNextRow},
      {KeyTest::kIs, " ", nullptr, [](Editor& e, const std::string&) { e.TogglePen(); },
       Then::kNextRow},
      // F1, and ";" typed alone.
      {KeyTest::kEndsIn, ";", nullptr,
       [](Editor& e, const std::string&) {
         e.sv_.Sound(2500, e.st_.SoundDuration);
         e.st_.HelpPage.assign(1, '2');
         e.ShowHelpPage();
       },
       Then::kNextRow},
      // F2, and "<" typed alone; ending the handling keeps the second row
      // from switching back on the same key.
      {KeyTest::kEndsIn, "<", [](const EditorState& s) { return s.SoundDuration == 0; },
       [](Editor& e, const std::string&) { e.SoundSwitch(); }, Then::kAfterKeySteps},
      {KeyTest::kEndsIn, "<", [](const EditorState& s) { return s.SoundDuration == 1; },
       [](Editor& e, const std::string&) { e.SoundSwitch(); }, Then::kAfterKeySteps},
      {KeyTest::kIs, "\x1b", nullptr,
       [](Editor& e, const std::string&) {
         e.sv_.Sound(2500, e.st_.SoundDuration);
         e.sv_.GetBlock({0, 0}, {639, 199}, e.st_.PictureBuffer);
       },
       Then::kLeave},
      {KeyTest::kExtended, "G", nullptr, [](Editor& e, const std::string&) { Move(e.st_, -1, -1); },
       Then::kNextRow},
      {KeyTest::kExtended, "H", nullptr, [](Editor& e, const std::string&) { Move(e.st_, 0, -1); },
       Then::kNextRow},
      {KeyTest::kExtended, "I", nullptr, [](Editor& e, const std::string&) { Move(e.st_, 1, -1); },
       Then::kNextRow},
      {KeyTest::kExtended, "K", nullptr, [](Editor& e, const std::string&) { Move(e.st_, -1, 0); },
       Then::kNextRow},
      {KeyTest::kExtended, "M", nullptr, [](Editor& e, const std::string&) { Move(e.st_, 1, 0); },
       Then::kNextRow},
      {KeyTest::kExtended, "O", nullptr, [](Editor& e, const std::string&) { Move(e.st_, -1, 1); },
       Then::kNextRow},
      {KeyTest::kExtended, "P", nullptr, [](Editor& e, const std::string&) { Move(e.st_, 0, 1); },
       Then::kNextRow},
      {KeyTest::kExtended, "Q", nullptr, [](Editor& e, const std::string&) { Move(e.st_, 1, 1); },
       Then::kNextRow},
      {KeyTest::kExtended, "R", nullptr, [](Editor& e, const std::string&) { e.FillAtCursor(); },
       Then::kNextRow},
      {KeyTest::kExtended, "S", nullptr, [](Editor& e, const std::string&) { e.ToggleUndo(); },
       Then::kNextRow},
      {KeyTest::kExtended, "=", nullptr,
       [](Editor& e, const std::string&) { e.ChooseForegroundColour(); }, Then::kNextRow},
      // F4: the picture inverted in place; the new picture is the snapshot.
      {KeyTest::kExtended, ">", nullptr,
       [](Editor& e, const std::string&) {
         e.sv_.GetBlock({0, 0}, {639, 199}, e.st_.PictureBuffer);
         e.sv_.PutBlock({0, 0}, e.st_.PictureBuffer, services::kInvert);
         e.sv_.GetBlock({0, 0}, {639, 199}, e.st_.PictureBuffer);
       },
       Then::kNextRow},
      // Any extended key still being handled plots at the cursor, before the
      // cursor is limited: off the screen nothing is drawn.
      {KeyTest::kAnyExtended, "", [](const EditorState& s) { return s.PenDown == 1; },
       [](Editor& e, const std::string&) {
         e.sv_.SetPixel({e.st_.CursorX, e.st_.CursorY}, e.st_.DrawColour);
       },
       Then::kNextRow},
  }};
  for (const DrawKeyRow& row : kRows) {
    if (!Matches(row, key) || (row.when != nullptr && !row.when(st_))) continue;
    row.action(*this, key);
    if (row.then == Then::kLeave) return true;
    if (row.then == Then::kAfterKeySteps) return false;
  }
  return false;
}

void Editor::DigitKey(const std::string& key) {
  for (const DigitStep& step : kDigitSteps) {
    if (key[0] != step.digit) continue;
    // The tool's phase.
    if (st_.DrawTool == kPencil && st_.PenDown == 1) {
      st_.SegmentEndX = st_.CursorX + step.dx;
      st_.SegmentEndY = st_.CursorY + step.dy;
      ClampSegmentEnd();
      sv_.DrawLine({st_.CursorX, st_.CursorY}, {st_.SegmentEndX, st_.SegmentEndY}, st_.DrawColour,
                   std::nullopt, kLine);
      st_.CursorX = st_.SegmentEndX;
      st_.CursorY = st_.SegmentEndY;
    } else if (st_.DrawTool == kBrush || st_.DrawTool == kSpray) {
      st_.CursorX += step.dx;
      st_.CursorY += step.dy;
      ClampCursor();
    }
    // The pen-up phase, for every tool: so with the pen up the brush and the
    // spray step twice as far as the pencil.
    if (st_.PenDown == 0) {
      st_.CursorX += step.dx;
      st_.CursorY += step.dy;
    }
  }
}

void Editor::Spray() {
  sv_.SeedRandom(sv_.TimeOfDay());
  // The dots fall in the 10 x 10 square whose top-left is the cursor.
  for (int i = 0; i < 5; ++i) {
    const double x = st_.CursorX + std::floor(sv_.Random() * 10);
    const double y = st_.CursorY + std::floor(sv_.Random() * 10);
    sv_.SetPixel({x, y}, st_.DrawColour);
  }
  st_.SprayCount = st_.SprayCount + 1 == 5 ? 1 : st_.SprayCount + 1;
  // Of every four sprays the first leaves the cursor point as the dots left
  // it; the other three clear it.
  if (st_.SprayCount != 1) sv_.SetPixel({st_.CursorX, st_.CursorY}, st_.EraseColour);
}

void Editor::TogglePen() {
  st_.PenDown = st_.PenDown == 1 ? 0 : 1;
}

void Editor::ClampCursor() {
  Clamp(sv_, st_.SoundDuration, st_.CursorX, st_.CursorY);
}

void Editor::ClampSegmentEnd() {
  Clamp(sv_, st_.SoundDuration, st_.SegmentEndX, st_.SegmentEndY);
}

}  // namespace zumbrix
