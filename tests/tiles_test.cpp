// The tile menu and the custom tiling editor through the whole editor: every
// ready-made pattern filled over the whole screen, patterns built cell by
// cell, Esc keeping the old pattern, the missing menu, the editor's screen;
// and the editor's blinking cell in process.
#include "pictures/tiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/draw_run.h"
#include "tests/pixels.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

// Draw mode's Enter opens the tile menu; "0" there opens the editor.
const std::string kTileMenu = "{Enter}";
const std::string kCustom = "{Enter}0";

// The screen filled with the pattern from (320, 100) on an empty picture:
// every byte of screen row y is the pattern's byte y mod its length.
Memory Filled(const std::string& pattern) {
  Memory m{};
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; x += 8)
      m[platform::Adapter::PixelByte(x, y)] =
          static_cast<std::uint8_t>(pattern[static_cast<std::size_t>(y) % pattern.size()]);
  return m;
}

// The picture draw mode left in PictureBuffer, as display memory.
Memory PictureOf(const DrawRun& d) {
  Canvas c;
  c.sv.PutBlock({0, 0}, d.st().pictures.PictureBuffer, services::kCopy);
  return c.Memory();
}

std::string Bytes(const std::vector<int>& bytes) {
  std::string s;
  for (const int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(TileMenu, EveryReadyMadePatternFillsTheScreenWithItsBytes) {
  const std::vector<std::vector<int>> table = {
      {0xFF},       {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},
      {0xFD},       {0xEE, 0xBB},
      {0x55, 0xAA}, {0x11, 0x44},
      {0x02},       {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
      {0x00},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string digit = std::to_string(i + 1);
    SCOPED_TRACE(digit);
    const std::string pattern = Bytes(table[i]);
    const DrawRun d = RunDraw(kTileMenu + digit + "0{Esc}");
    EXPECT_EQ(d.st().tiles.TilePattern, pattern);
    EXPECT_EQ(ScreenDifferences(PictureOf(d), Filled(pattern)), "");
    // The menu took the picture into PictureBuffer before it was shown, and
    // draw mode goes on with it on the 80-column graphics screen.
    EXPECT_TRUE(InOrder(d.run.trace, {"key {Enter}", "tone 25000 1", "mode 0 80", "key " + digit,
                                      "mode 2 80", "colour 15", "key 0"}));
  }
  // Ins fills as "0" does.
  const DrawRun ins = RunDraw(kTileMenu + "5{Ins}{Esc}");
  EXPECT_EQ(ScreenDifferences(PictureOf(ins), Filled(Bytes({0x55, 0xAA}))), "");
}

TEST(TileMenu, ShowsItsScreenAndIgnoresKeysOtherThanDigitsAndEsc) {
  const DrawRun shown = RunDraw(kTileMenu + "a{Up}{F1}");
  EXPECT_NE(shown.run.Row(1).find("Tile menu"), std::string::npos) << shown.run.Row(1);
  EXPECT_EQ(shown.run.Count("mode 2 80"), 2);  // start-up's and draw mode's: still on the menu

  const DrawRun kept = RunDraw(kTileMenu + "5" + kTileMenu + "x{Esc}{Esc}");
  EXPECT_EQ(kept.st().tiles.TilePattern, Bytes({0x55, 0xAA}));
  EXPECT_TRUE(InOrder(kept.run.trace, {"key x", "key {Esc}", "mode 2 80", "key {Esc}"}));
}

TEST(TileMenu, WithoutItsFileTheMenuSaysSoAndTheDigitsStillWork) {
  TempFolder resources;
  for (const auto& entry : fs::directory_iterator(ZUMBRIX_TEST_RESOURCES))
    if (entry.is_regular_file() && entry.path().filename() != "ZUMB.007")
      fs::copy_file(entry.path(), resources.path() / entry.path().filename());
  const RunSetup setup{.drive = {}, .resources = resources.path(), .atEnd = {}};
  const DrawRun shown = RunDraw(kTileMenu, setup);
  const auto padded = [](std::string text) {
    text.resize(80, ' ');
    return text;
  };
  EXPECT_EQ(shown.run.Row(1), padded("Zumbrix Version 1.00"));
  EXPECT_EQ(shown.run.Row(2), padded(""));
  EXPECT_EQ(shown.run.Row(3),
            padded("Error - Tile menu not found - press ESC key to continue ...."));

  const DrawRun chosen = RunDraw(kTileMenu + "6{Esc}", setup);
  EXPECT_EQ(chosen.st().tiles.TilePattern, Bytes({0x11, 0x44}));
  const DrawRun escaped = RunDraw(kTileMenu + "{Esc}{Esc}", setup);
  EXPECT_EQ(escaped.st().tiles.TilePattern, Bytes({0xFF}));
}

TEST(CustomTiling, APatternIsBuiltCellByCellAndFillsWithIt) {
  struct Case {
    const char* keys;
    std::vector<int> bytes;
    int limitTones;
  };
  const Case cases[] = {
      {"{Enter}", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {" {Enter}", {0, 0, 0, 0x10, 0, 0, 0, 0}, 0},
      {"  {Enter}", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      // Up to the top-left corner, a cell set on the way; "7" in the corner
      // sounds twice, and Space there clears the cell just set.
      {"7 7 7 7 {Enter}", {0, 0x40, 0x20, 0, 0, 0, 0, 0}, 2},
      // The capital letter of a scan code moves like its key; the small one
      // does nothing.
      {"H {Enter}", {0, 0, 0x10, 0, 0, 0, 0, 0}, 0},
      {"h {Enter}", {0, 0, 0, 0x10, 0, 0, 0, 0}, 0},
      {"{Right*5} {End}{Down*4} {Enter}", {0, 0, 0, 0x01, 0, 0, 0, 0x02}, 2},
      {"{Left*4} 9{PgUp} 3{PgDn}{Home} {Enter}", {0, 0x20, 0x10, 0x80, 0, 0, 0, 0}, 1},
      // Every digit's move; "6" comes back to a set cell and clears it.
      {"1 2 3 4 6 8 9 {Enter}", {0, 0, 0, 0, 0x28, 0x30, 0x20, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const DrawRun d = RunDraw(kCustom + c.keys + "0{Esc}");
    const std::string pattern = Bytes(c.bytes);
    EXPECT_EQ(d.st().tiles.TilePattern, pattern);
    EXPECT_EQ(ScreenDifferences(PictureOf(d), Filled(pattern)), "");
    EXPECT_EQ(d.run.Count("tone 100 1"), c.limitTones);
    EXPECT_TRUE(InOrder(d.run.trace, {"key {Enter}", "tone 15000 1", "mode 2 80", "mode 1 40",
                                      "mode 2 80", "colour 15", "key 0"}));
    // Back on the menu, 80 columns wide again.
    EXPECT_EQ(d.run.trace.back(), "idle");
    EXPECT_EQ(d.run.Char(11, 8), '*');
  }
}

TEST(CustomTiling, EscKeepsThePatternThereWas) {
  for (const char* before : {"", "{Enter}5"}) {
    SCOPED_TRACE(before);
    const DrawRun d = RunDraw(std::string(before) + kCustom + " 6 {Esc}0{Esc}");
    const std::string kept = *before ? Bytes({0x55, 0xAA}) : Bytes({0xFF});
    EXPECT_EQ(d.st().tiles.TilePattern, kept);
    EXPECT_EQ(ScreenDifferences(PictureOf(d), Filled(kept)), "");
    EXPECT_TRUE(InOrder(d.run.trace, {"key {Esc}", "tone 5000 1", "mode 2 80", "mode 1 40"}));
  }
}

TEST(CustomTiling, TheEditorsScreenOnFortyColumns) {
  const DrawRun d = RunDraw(kCustom + " 3");
  std::vector<std::string> lines;
  std::istringstream in(d.run.text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string grid = "              ██████████                ";
  const std::string empty = "              █        █                ";
  const std::vector<std::string> want = {
      "╔══════════════════════════════════════╗",
      "║ Zumbrix Version 1.00  = Written By = ║",
      "║    the Zumbrix developers, 1.00      ║",
      "╚══════════════════════════════════════╝",
      std::string(40, ' '),
      std::string(40, ' '),
      "- * -   C U S T O M   T I L I N G  - * -",
      std::string(40, ' '),
      std::string(40, ' '),
      grid,
      empty,
      empty,
      empty,
      "              █   █    █                ",
      empty,
      empty,
      empty,
      empty,
      grid,
      std::string(40, ' '),
      std::string(40, ' '),
      " ___ CURSOR/ARROW KEY - MOVE  AROUND ___",
      " ___ ESCAPE (ESC) KEY - CANCEL/ABORT ___",
      "     RETURN/ENTER KEY - USE  PATTERN    ",
      std::string(40, ' '),
  };
  EXPECT_EQ(lines, want);
  EXPECT_TRUE(InOrder(d.run.trace, {"key 0", "mode 1 40", "mode 0 40"}));
  // Colours: the banner light blue, the title, grid and help blue, all on
  // light grey; the cell the cursor left cyan; the cursor cell blue.
  const auto attr = [&d](int row, int column) {
    return d.run.memory[static_cast<std::size_t>(((row - 1) * 40 + column - 1) * 2 + 1)];
  };
  EXPECT_EQ(attr(2, 5), 0x79);
  EXPECT_EQ(attr(7, 1), 0x71);
  EXPECT_EQ(attr(10, 15), 0x71);
  EXPECT_EQ(attr(18, 24), 0x71);
  EXPECT_EQ(attr(22, 10), 0x71);
  EXPECT_EQ(attr(14, 19), 0x73);
  EXPECT_EQ(attr(15, 20), 0x71);
}

// The editor in process: while it waits, the cursor cell blinks between what
// it holds and the other of block and space.
TEST(CustomTiling, TheCursorCellBlinksBetweenItsContentAndTheOther) {
  struct Case {
    bool set, shown;
    unsigned char cell;
  };
  for (const Case c : {Case{false, false, ' '}, Case{false, true, 219}, Case{true, false, 219},
                       Case{true, true, ' '}}) {
    SCOPED_TRACE(std::to_string(c.set) + " " + std::to_string(c.shown));
    StartedEditor e;
    e.host.blinkShown = c.shown;
    if (c.set) e.host.keys.push_back(" ");
    EXPECT_THROW(pictures::CustomTiling(e.editor), platform::RunStopped);
    EXPECT_EQ(e.machine.adapter().columns, 40);
    EXPECT_EQ(e.Char(14, 19), c.cell);
    EXPECT_EQ(e.Attr(14, 19), 0x71);
  }
}

}  // namespace
}  // namespace zumbrix::testing
