// The main menu driven through the harness: its screen cell by cell, the
// star, its tones and the dispatch of every item.
#include "hub/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hub/editor.h"
#include "tests/harness_runner.h"
#include "tests/pixels.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

// A run that starts on the menu: the title screen is dismissed first.
RunResult RunMenu(const std::string& keys) {
  return RunScript(kPastTitle + keys);
}

// The menu's screen as it must stand, written out cell by cell: the
// characters row by row and the attribute of every cell.
struct ExpectedScreen {
  std::array<std::string, 25> rows;
  std::array<std::array<unsigned char, 80>, 25> attrs;

  void Put(int row, int column, const std::string& text, unsigned char attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      rows[row - 1][column - 1 + i] = text[i];
      attrs[row - 1][column - 1 + i] = attr;
    }
  }
};

ExpectedScreen MenuScreen() {
  constexpr unsigned char kFrame = 0x71, kText = 0x72, kItems = 0x79, kKeys = 0x78, kStar = 0xF2;
  const std::string h(78, '\xCD');
  ExpectedScreen s;
  for (int r = 0; r < 25; ++r) {
    s.rows[r] = std::string(80, ' ');
    s.attrs[r].fill(kText);
  }
  s.Put(2, 4, "Zumbrix Version 1.00", kText);
  s.Put(3, 4, std::string(20, '='), kText);
  s.Put(7, 31, "-*- Main Menu -*-", kText);
  s.Put(8, 1, std::string(79, '_'), kText);
  const char* items[] = {
      "      [ ]  Enter some text    [ ]  Save a picture     [ ]  Load a picture",
      "      [ ]  Enter  CAD mode    [ ]  Re-start prog.     [ ]  Print  picture",
      "      [ ]  Enter draw mode    [ ]  View a picture     [ ]  Magnify a spot",
      "      [ ]  View  directory    [ ]  Enter a  SHELL     [ ]  Return to  DOS",
  };
  for (int i = 0; i < 4; ++i) s.Put(11 + 2 * i, 1, items[i], kItems);
  for (const auto& [top, bottom] : {std::pair{1, 4}, std::pair{5, 19}}) {
    s.Put(top, 1, "\xC9" + h + "\xBB", kFrame);
    s.Put(bottom, 1, "\xC8" + h + "\xBC", kFrame);
    for (int r = top + 1; r < bottom; ++r) {
      s.Put(r, 1, "\xBA", kFrame);
      s.Put(r, 80, "\xBA", kFrame);
    }
  }
  s.Put(21, 1, "     F1 - Show the on-line help screen     F3 - Change the foreground color",
        kKeys);
  s.Put(22, 1, std::string(79, '\xC4'), kText);
  s.Put(23, 1, "     F2 - Toggles ON/OFF sound effects     F4 - Inverse the picture's color",
        kKeys);
  s.Put(20, 1, "\xC9" + h + "\xBB", kText);
  s.Put(24, 1, "\xC8" + h + "\xBC", kText);
  for (int r = 21; r < 24; ++r) {
    s.Put(r, 1, "\xBA", kText);
    s.Put(r, 80, "\xBA", kText);
  }
  s.Put(11, 8, "*", kStar);
  return s;
}

TEST(MainMenu, ScreenStandsCellByCell) {
  const RunResult run = RunMenu("");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.memory.size(), 16384u);
  const ExpectedScreen want = MenuScreen();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(run.Char(r, c), static_cast<unsigned char>(want.rows[r - 1][c - 1]))
          << "character at row " << r << ", column " << c;
      ASSERT_EQ(run.Attr(r, c), want.attrs[r - 1][c - 1])
          << "attribute at row " << r << ", column " << c;
    }
  EXPECT_EQ(run.trace.back(), "idle");
}

constexpr std::array<std::pair<int, int>, 12> kStarCells{{
    {11, 8},
    {11, 32},
    {11, 56},
    {13, 8},
    {13, 32},
    {13, 56},
    {15, 8},
    {15, 32},
    {15, 56},
    {17, 8},
    {17, 32},
    {17, 56},
}};

// Where the star stands: the one star cell holding "*".
std::pair<int, int> StarOf(const RunResult& run) {
  std::pair<int, int> found{0, 0};
  for (const auto& [r, c] : kStarCells) {
    if (run.Char(r, c) == '*') {
      EXPECT_EQ(found, std::make_pair(0, 0)) << "two stars";
      EXPECT_EQ(run.Attr(r, c), 0xF2);
      found = {r, c};
    } else {
      EXPECT_EQ(run.Char(r, c), ' ');
    }
  }
  return found;
}

struct MoveCase {
  const char* keys;
  std::pair<int, int> star;
};

TEST(MainMenu, TheStarMovesAndWrapsInAllFourDirections) {
  const MoveCase cases[] = {
      {"{Right}", {11, 32}},
      {"{Left}", {11, 56}},
      {"{Up}", {17, 8}},
      {"{Down}", {13, 8}},
      {"{Right*3}", {11, 8}},
      {"{Down*4}", {11, 8}},
      {"{Up}{Left}", {17, 56}},
      {"{Down*3}{Down}", {11, 8}},
      {"6", {11, 32}},
      {"4", {11, 56}},
      {"8", {17, 8}},
      {"2", {13, 8}},
      {"H", {17, 8}},
      {"K", {11, 56}},
      {"M", {11, 32}},
      {"P", {13, 8}},
      {"{Down}{Right}{Right}", {13, 56}},
      {"a{Esc}{F5}{Tab}h", {11, 8}},
  };
  for (const auto& c : cases) {
    const RunResult run = RunMenu(c.keys);
    EXPECT_EQ(StarOf(run), c.star) << c.keys;
    EXPECT_EQ(run.Count("tone 50 1"), 0) << c.keys;  // moving is silent
  }
}

TEST(MainMenu, ChoosingSoundsFiftyHertzUnlessEffectsAreOff) {
  const RunResult enter = RunMenu("{Enter}");
  EXPECT_TRUE(enter.Traced("tone 50 1"));
  const RunResult space = RunMenu(" ");
  EXPECT_TRUE(space.Traced("tone 50 1"));
  // F2 switches the effects off with its own tick; the choice is then silent.
  const RunResult quiet = RunMenu("{F2} {Esc}");
  EXPECT_TRUE(quiet.Traced("tone 2500 1"));
  EXPECT_FALSE(quiet.Traced("tone 50 1"));
  EXPECT_TRUE(quiet.Traced("quiet"));
  EXPECT_EQ(StarOf(quiet), std::make_pair(11, 8));  // the menu came back, star on the first item
  // "<" acts as F2: off, then on again.
  const RunResult twice = RunMenu("<< ");
  EXPECT_EQ(twice.Count("tone 2500 1"), 2);
  EXPECT_TRUE(twice.Traced("tone 50 1"));
}

TEST(MainMenu, KeysTheTablesDoNotListMakeNoSound) {
  const RunResult run = RunMenu("abc{Esc}{F6}{Home}");
  for (const auto& e : run.trace) EXPECT_NE(e.rfind("tone", 0), 0u) << e;
  EXPECT_EQ(StarOf(run), std::make_pair(11, 8));
}

struct ItemCase {
  const char* path;  // keys that bring the star to the item
  const char* name;
};

// The events after the choice's tone.
std::vector<std::string> AfterChoosing(const RunResult& run) {
  const auto chosen = std::find(run.trace.begin(), run.trace.end(), "tone 50 1");
  return {chosen == run.trace.end() ? chosen : chosen + 1, run.trace.end()};
}

bool Begins(const std::vector<std::string>& events, const std::vector<std::string>& first) {
  return events.size() >= first.size() && std::equal(first.begin(), first.end(), events.begin());
}

// What each chosen item leaves at its first wait for a key: a command line
// run, a question on the prompt rows, or a graphics screen of its own.
TEST(MainMenu, EveryItemIsDispatched) {
  const ItemCase items[] = {
      {"", "Enter some text"},
      {"{Right}", "Save a picture"},
      {"{Left}", "Load a picture"},
      {"{Down}", "Enter  CAD mode"},
      {"{Down}{Right}", "Re-start prog."},
      {"{Down}{Left}", "Print  picture"},
      {"{Up}{Up}", "Enter draw mode"},
      {"{Up}{Up}{Right}", "View a picture"},
      {"{Up}{Up}{Left}", "Magnify a spot"},
      {"{Up}", "View  directory"},
      {"{Up}{Right}", "Enter a  SHELL"},
      {"{Up}{Left}", "Return to  DOS"},
  };
  for (const auto& item : items) {
    const RunResult run = RunMenu(std::string(item.path) + "{Enter}");
    const std::string name = item.name;
    SCOPED_TRACE(name);
    EXPECT_EQ(run.Count("tone 50 1"), 1);
    const std::vector<std::string> after = AfterChoosing(run);
    const bool viewing = run.Traced("run \"view pixv\"");
    EXPECT_EQ(viewing, name == "View a picture");
    const bool restart = run.Row(22).find("RESTART ZUMBRIX") != std::string::npos;
    const bool exit = run.Row(22).find("EXITING ZUMBRIX") != std::string::npos;
    EXPECT_EQ(restart, name == "Re-start prog.");
    EXPECT_EQ(exit, name == "Return to  DOS");
    // The drawing items take over the graphics screen, each with its tones;
    // CAD mode and the magnifier begin alike and differ by what they show
    // (the crosshair's upper arm at the centre, the frame's corner).
    const std::vector<std::string> graphics = {"tone 5000 1", "mode 2 80", "colour 15"};
    const bool drawing = Begins(after, {"tone 5000 1", "mode 2 80", "colour 15", "tone 500 1"});
    const bool framed = run.memory.size() == 16384 && MemoryPixel(run.memory, 280, 80) == 1;
    const bool cad = Begins(after, graphics) && !drawing && !framed;
    const bool magnifying = Begins(after, graphics) && !drawing && framed;
    const bool typing = Begins(after, {"mode 2 80", "colour 15"});
    const bool printing = Begins(after, {"tone 25000 1", "mode 2 80"});
    EXPECT_EQ(drawing, name == "Enter draw mode");
    EXPECT_EQ(cad, name == "Enter  CAD mode");
    EXPECT_EQ(magnifying, name == "Magnify a spot");
    EXPECT_EQ(typing, name == "Enter some text");
    EXPECT_EQ(printing, name == "Print  picture");
    const bool listing = run.Traced("run \"dir/w/p\"");
    const bool shell = run.Traced("run \"\"");
    EXPECT_EQ(listing, name == "View  directory");
    EXPECT_EQ(shell, name == "Enter a  SHELL");
    // The file dialogs ask for a name on the prompt rows.
    const bool saving = run.Row(22).starts_with("Enter the filename to save (filename.extension)");
    const bool loading = run.Row(22).starts_with("Enter the filename to load (filename.extension)");
    EXPECT_EQ(saving, name == "Save a picture");
    EXPECT_EQ(loading, name == "Load a picture");
  }
}

// The items that read a line or ask a question make the text cursor a
// block (scan lines 1-31) before they start; the others leave it as the
// star left it. Each item runs until its first wait for a key.
TEST(MainMenu, TheTextCursorIsABlockBeforeSaveLoadShellAndExit) {
  for (const auto& [row, column] : kStarCells) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    StartedEditor e;
    e.sv.MoveCursor(row, column, 1, 31, 31);  // the star's cursor
    e.st().menu.MenuRow = row;
    e.st().menu.MenuColumn = column;
    try {
      hub::DispatchMenuItem(e.editor);
    } catch (const platform::RunStopped&) {
    }
    const bool block = (row == 11 && column != 8) || (row == 17 && column != 8);
    EXPECT_EQ(e.machine.adapter().cursorFirst, block ? 1 : 31);
    EXPECT_EQ(e.machine.adapter().cursorLast, 31);
  }
}

TEST(MainMenu, ViewAPictureRunsTheViewerAndComesBack) {
  // With no picture in the drive the viewer says so and waits for a key: the
  // viewer itself runs, so it took the launch word the menu passes (with any
  // other it only tells how it is started).
  // It says so on a cleared screen of its own, over nothing of the menu.
  const RunResult viewing = RunMenu("{Up}{Up}{Right}{Enter}");
  std::string blank;
  for (int row = 3; row <= 25; ++row) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(viewing.text, "No picture files" + std::string(64, ' ') + "\n" +
                              "Strike a key when ready . . ." + std::string(51, ' ') + "\n" +
                              blank);
  const RunResult run = RunMenu("{Up}{Up}{Right}{Enter}x{Right}");
  EXPECT_TRUE(run.Traced("run \"view pixv\""));
  EXPECT_TRUE(run.Traced("key x"));
  EXPECT_NE(run.text.find("-*- Main Menu -*-"), std::string::npos) << run.text;
  EXPECT_EQ(StarOf(run), std::make_pair(11, 32));  // the menu drawn anew, then moved once
}

TEST(MainMenu, TheKeyThatClosesAScreenActsNoFurther) {
  // An arrow closes the title, F1 closes the menu's help: neither moves the
  // star or opens the help again.
  const RunResult title = RunScript("{Down}");
  EXPECT_EQ(StarOf(title), std::make_pair(11, 8));
  const RunResult help = RunScript(std::string(kPastTitle) + "{F1}{F1}{Up}");
  EXPECT_EQ(help.Count("tone 2500 1"), 1);
  EXPECT_EQ(StarOf(help), std::make_pair(17, 8));
  // A title closed by an arrow leaves its scan code for the next wait, across
  // the menu's polls: the help opened then closes on it at once.
  const RunResult held = RunScript("{Down}{F1}");
  EXPECT_EQ(held.Count("tone 2500 1"), 1);
  EXPECT_EQ(held.trace.back(), "idle");
  EXPECT_NE(held.text.find("-*- Main Menu -*-"), std::string::npos);
}

// A scan code held back by a "press any key" wait is handed to the next wait
// of whatever screen comes: a second help page closes on it at once, and the
// tile menu takes the code of {ext 54} as the digit 6.
TEST(HeldScanCode, ReachesTheNextWaitOnAnotherScreen) {
  const RunResult twice = RunScript(std::string(kPastTitle) + "{Up}{Up}{Enter}{F1}{Down}{F1}");
  EXPECT_EQ(twice.Count("tone 2500 1"), 2);
  EXPECT_EQ(twice.Count("key {F1}"), 2);
  EXPECT_EQ(twice.trace.back(), "idle");
  EXPECT_EQ(twice.text.find("Press any key"), std::string::npos) << "the help is still open";
  const StateRun tiles =
      RunWithState(std::string(kPastTitle) + "{Up}{Up}{Enter}{F1}{ext 54}{Enter}");
  EXPECT_EQ(tiles.st().tiles.TilePattern, "\x11\x44");
}

TEST(MainMenu, KeysTypedBeforeTheStarIsDrawnAreDiscarded) {
  // Typed ahead while the exit question ends: the menu drawn anew flushes them.
  const RunResult run = RunMenu("{Up}{Left}{Enter}{ahead n{Right}{Right}{Down}}");
  EXPECT_EQ(StarOf(run), std::make_pair(11, 8));
  EXPECT_EQ(run.Count("key {Right}"), 0);
}

TEST(DrawFrame, DrawsCornersEdgesAndSidesOnly) {
  ServicesFixture f;
  Editor editor(f.sv);
  f.sv.PrintText("inside");  // row 1
  f.sv.MoveCursor(3, 3);
  f.sv.PrintText("in");
  hub::DrawFrame(editor, 2, 6, 2, 5);
  EXPECT_EQ(f.Row(2).substr(0, 7), " \xC9\xCD\xCD\xCD\xBB ");
  EXPECT_EQ(f.Row(3).substr(0, 7), " \xBAin \xBA ");
  EXPECT_EQ(f.Row(5).substr(0, 7), " \xC8\xCD\xCD\xCD\xBC ");
  EXPECT_EQ(f.Row(1).substr(0, 6), "inside");
  // Bottom just below the top: no sides; right beside left: empty edges.
  hub::DrawFrame(editor, 10, 11, 8, 9);
  EXPECT_EQ(f.Row(8).substr(9, 2), "\xC9\xBB");
  EXPECT_EQ(f.Row(9).substr(9, 2), "\xC8\xBC");
  // A frame down to row 25 does not scroll the screen.
  hub::DrawFrame(editor, 1, 80, 20, 25);
  EXPECT_EQ(f.Row(1).substr(0, 6), "inside");
  EXPECT_EQ(f.Char(25, 80), 0xBC);
}

}  // namespace
}  // namespace zumbrix::testing
