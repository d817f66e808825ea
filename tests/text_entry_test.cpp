// Text entry, run whole through the harness from the menu: the entry and Esc,
// every printable character, the cursor's wraps and limits with their tones,
// Backspace, inverse text, the undo with Del, the function keys as extended
// keys only, and the cursor cell shown at every poll.
#include "text/text_entry.h"

#include <gtest/gtest.h>

#include "tests/canvas.h"
#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

// "Enter some text" is the item the star starts on. With `inverted`, the
// menu's F4 makes the blank picture white first, so that blank cells show.
StateRun RunText(const std::string& keys, bool inverted = true) {
  return RunWithState(std::string(kPastTitle) + (inverted ? "{F4}" : "") + "{Enter}" + keys);
}

// A cell as typed: its character, inverted or not.
struct Cell {
  int column, row;
  char ch;
  bool inverse = false;
};

// The white picture with the cells typed on it, drawn with the services.
services::FullScreenBlock Typed(const std::vector<Cell>& cells, const StateRun& run,
                                bool inverted = true) {
  Canvas c;
  if (inverted) c.Fill();
  for (const Cell& cell : cells) {
    c.sv.MoveCursor(cell.row, cell.column);
    c.sv.PrintText(std::string(1, cell.ch));
    if (cell.inverse)
      c.sv.PutBlock({cell.column * 8.0 - 8, cell.row * 8.0 - 8}, run.st().icons.TextCursorBlock,
                    services::kXor);
  }
  return c.Picture();
}

TEST(TextEntry, EntryWithoutAToneAndEscTakingTheScreenAsThePicture) {
  const StateRun d = RunText("Hi{Esc}");
  EXPECT_EQ(Between(d.run.trace, "key {Enter}", "key H"),
            (std::vector<std::string>{"tone 50 1", "mode 2 80", "colour 15"}));
  EXPECT_TRUE(InOrder(d.run.trace, {"key {Esc}", "tone 2500 1", "mode 0 80"}));
  EXPECT_EQ(d.st().pictures.PictureSaved, false);
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, Typed({{1, 1, 'H'}, {2, 1, 'i'}}, d)),
            "");
  EXPECT_EQ(d.run.Char(11, 8), '*');  // back on the menu
}

TEST(TextEntry, EveryPrintableCharacterIsTypedTheFunctionKeyCharactersIncluded) {
  std::string script, text;
  for (int code = 32; code <= 126; ++code) {
    text += static_cast<char>(code);
    script += code == '{' ? "{{" : std::string(1, static_cast<char>(code));
  }
  const StateRun d = RunText(script + "{Esc}", false);
  // Eighty characters fill row 1, the rest go on in row 2.
  Canvas want;
  want.sv.PrintText(text);
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want.Picture()), "");
  EXPECT_EQ(d.st().textEntry.TextColumn, 16);
  EXPECT_EQ(d.st().textEntry.TextRow, 2);
  // ";" "<" "=" ">" were characters: no help, no switch, no chooser.
  EXPECT_EQ(d.run.Count("mode 0 80"), 2);  // the title's and the menu's after Esc
  EXPECT_EQ(d.st().settings.SoundEffects, true);
  EXPECT_EQ(d.run.Count("tone 2500 1"), 1);  // Esc's
}

TEST(TextEntry, TheCursorWrapsAndIsHeldOnTheScreenWithItsTones) {
  struct Case {
    const char* keys;
    int column, row;
    int tones;  // of 1000 Hz
  };
  const Case cases[] = {
      {"A", 2, 1, 0},
      {"{Enter}", 1, 2, 0},
      {"{Right*3}{Down*2}{Home}", 1, 3, 0},
      {"{Right*3}{Down*2}{PgUp}", 4, 1, 0},
      {"{End}", 80, 1, 0},
      {"{PgDn}", 1, 25, 0},
      // Past the end of a row to the start of the next, and back.
      {"{End}x", 1, 2, 0},
      {"{End}{Right}", 1, 2, 0},
      {"{Down}{Left}", 80, 1, 0},
      // Row 0 and row 26 are brought back with a tone.
      {"{Left}", 80, 1, 1},
      {"{Up}", 1, 1, 1},
      {"{PgDn}{End}{Right}", 1, 25, 1},
      {"{PgDn}{End}Z", 1, 25, 1},
      {"{PgDn}{Down}", 1, 25, 1},
      {"{PgDn}{Enter}", 1, 25, 1},
      // Tab and Shift-Tab stop at the row's ends with a tone.
      {"{Tab}", 6, 1, 0},
      {"{End}{Left*2}{Tab}", 80, 1, 1},
      {"{End}{Left*5}{Tab}", 80, 1, 0},
      {"{End}{S-Tab}", 75, 1, 0},
      {"{Right*2}{S-Tab}", 1, 1, 1},
      {"{Right*5}{S-Tab}", 1, 1, 0},
      // Backspace at the very start sounds twice; at a row's start it goes
      // back to the end of the row above.
      {"{BS}", 1, 1, 2},
      {"{Down}{BS}", 80, 1, 0},
      {"AB{BS}", 2, 1, 0},
      // Del sends the cursor home.
      {"{Right*5}{Down*5}{Del}", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunText(c.keys);
    EXPECT_EQ(d.st().textEntry.TextColumn, c.column);
    EXPECT_EQ(d.st().textEntry.TextRow, c.row);
    EXPECT_EQ(d.run.Count("tone 1000 1"), c.tones);
  }
}

TEST(TextEntry, TypedBlankedAndInvertedCells) {
  struct Case {
    const char* keys;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      {"A", {{1, 1, 'A'}}},
      {"AB{BS}", {{1, 1, 'A'}, {2, 1, ' '}}},
      {"{BS}", {{1, 1, ' '}}},
      // X in the last column; Backspace from the next row's start blanks it.
      {"{End}X", {{80, 1, 'X'}}},
      {"{End}X{BS}", {{80, 1, ' '}}},
      // Inverse: a space is a solid block, and so is a blanked cell.
      {"{Ins} ", {{1, 1, ' ', true}}},
      {"{Ins}A", {{1, 1, 'A', true}}},
      {"{Ins}A{BS}", {{1, 1, ' ', true}}},
      {"{Ins}AB{BS}{BS}", {{1, 1, ' ', true}, {2, 1, ' ', true}}},
      {"{Ins}{End}X", {{80, 1, 'X', true}}},
      // Ins twice is off again; what is on the screen keeps its look.
      {"{Ins}{Ins}A", {{1, 1, 'A'}}},
      {"A{Ins}B{Ins}C", {{1, 1, 'A'}, {2, 1, 'B', true}, {3, 1, 'C'}}},
      // The last cell of the screen: nothing moves up.
      {"{PgDn}{Up}Q{PgDn}{End}Z", {{1, 24, 'Q'}, {80, 25, 'Z'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunText(std::string(c.keys) + "{Esc}");
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, Typed(c.cells, d)), "");
  }
}

TEST(TextEntry, DelSwapsWithThePictureFromBeforeTypingUntilF4ReplacesIt) {
  struct Case {
    const char* keys;
    std::vector<Cell> cells;
    bool inverted;  // the picture as F4 left it
  };
  const std::vector<Cell> ab = {{1, 1, 'A'}, {2, 1, 'B'}};
  const Case cases[] = {
      {"{Del}", {}, false},
      {"{Del}{Del}", {}, false},
      {"AB{Del}", {}, false},
      {"AB{Del}{Del}", ab, false},
      {"AB{Del}{Del}{Del}", {}, false},
      // After Del the cursor is home: C goes into the first cell.
      {"AB{Del}C", {{1, 1, 'C'}}, false},
      {"AB{F4}", ab, true},
      {"AB{F4}{F4}", ab, false},
      {"AB{F4}{Del}", ab, true},
      {"AB{F4}{Del}{Del}", ab, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunText(std::string(c.keys) + "{Esc}");
    services::FullScreenBlock want = Typed(c.cells, d);
    if (c.inverted) {
      Canvas invert;
      invert.sv.PutBlock({0, 0}, want, services::kInvert);
      want = invert.Picture();
    }
    EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, want), "");
  }
}

TEST(TextEntry, TheFunctionKeysActAsExtendedKeys) {
  EXPECT_TRUE(ShowsResourceScreen(RunText("A{F1}").run, "zumb.003"));
  const StateRun help = RunText("A{F1}xB{Esc}");
  EXPECT_TRUE(InOrder(Between(help.run.trace, "key {F1}", "key x"), {"tone 2500 1", "mode 0 80"}));
  EXPECT_EQ(
      PictureDifferences(help.st().pictures.PictureBuffer, Typed({{1, 1, 'A'}, {2, 1, 'B'}}, help)),
      "");

  const StateRun sound = RunText("{F2}");
  EXPECT_EQ(sound.st().settings.SoundEffects, false);
  EXPECT_EQ(sound.run.Count("tone 2500 1"), 1);
  const StateRun back = RunText("{F2}{F2}");
  EXPECT_EQ(back.st().settings.SoundEffects, true);
  EXPECT_EQ(back.run.Count("tone 2500 1"), 2);

  const StateRun colour = RunText("{F3}7{Enter}");
  EXPECT_EQ(colour.st().settings.ForegroundColour, 7);
}

TEST(TextEntry, KeysWithoutARowChangeNothing) {
  const StateRun d = RunText("{chr 127}{chr 200}{chr 0}{^A}{^Z}{F6}{ext 49}{Esc}");
  for (const auto& e : Between(d.run.trace, "key {chr 127}", "key {Esc}"))
    EXPECT_EQ(e.rfind("key", 0), 0u) << e;
  EXPECT_EQ(PictureDifferences(d.st().pictures.PictureBuffer, Typed({}, d)), "");
  EXPECT_EQ(d.st().textEntry.TextColumn, 1);
  EXPECT_EQ(d.st().textEntry.TextRow, 1);
}

TEST(TextEntry, KeysTypedAheadAreDroppedAfterEveryKey) {
  const StateRun d = RunText("{ahead ABC}");
  EXPECT_EQ(d.run.Count("key A"), 1);
  EXPECT_EQ(d.run.Count("key B"), 0);
  EXPECT_EQ(d.st().textEntry.TextColumn, 2);
}

// A run that stops while text entry waits ends inside the poll: the cursor's
// cell shows inverted, as a frame taken at the poll has it.
TEST(TextEntry, TheCursorCellShowsInvertedAtEveryPoll) {
  struct Case {
    const char* keys;
    std::vector<Cell> cells;
    int column, row;  // the cursor's cell
  };
  const Case cases[] = {
      {"", {}, 1, 1},
      {"AB", {{1, 1, 'A'}, {2, 1, 'B'}}, 3, 1},
      {"AB{Left}", {{1, 1, 'A'}, {2, 1, 'B'}}, 2, 1},
      {"{End}", {}, 80, 1},
      {"{PgDn}{End}", {}, 80, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const StateRun d = RunText(c.keys);
    Canvas shown;
    shown.sv.PutBlock({0, 0}, Typed(c.cells, d), services::kCopy);
    shown.sv.PutBlock({c.column * 8.0 - 8, c.row * 8.0 - 8}, d.st().icons.TextCursorBlock,
                      services::kXor);
    EXPECT_EQ(ScreenDifferences(d.run.memory, shown.Memory()), "");
  }
}

}  // namespace
}  // namespace zumbrix::testing
