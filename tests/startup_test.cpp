// Start-up: the icon set, the title screen, the fatal stops, restart and exit,
// and failures reaching the exit question.
#include "hub/startup.h"

#include <gtest/gtest.h>

#include "hub/restart_exit.h"
#include "tests/harness_runner.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

// The pixels of a bit-image block as rows of '#' and '.'.
std::vector<std::string> Pixels(std::span<const std::int16_t> block) {
  // The block starts with width and height in pixels, and the rows follow from element 2. Each row
  // is padded to whole bytes: 8 pixels take 1 byte, 11 or 15 take 2.
  const int width = block[0], height = block[1], stride = (width + 7) / 8;
  // Fetches byte k of the pixel data, two to an element with the low byte first. Rows are not
  // aligned to elements: in an 8-pixel-wide block, row 1 is byte 1, the high half of block[2]. The
  // unsigned cast keeps the shifted high byte within 0 to 255.
  const auto byte = [&](int k) {
    const auto element = static_cast<std::uint16_t>(block[2 + k / 2]);
    return k % 2 ? element >> 8 : element & 0xFF;
  };
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    // The leftmost pixel is the highest bit of its byte, so x = 9 is tested with 0x40 in the row's
    // second byte.
    for (int x = 0; x < width; ++x)
      row += (byte(y * stride + x / 8) & (0x80 >> (x % 8))) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Cuts a rectangle out of a grid, with all four edges included: columns 7 to 14 give 8 characters,
// rows 4 to 8 give 5 rows. The row numbers are not checked, so they must lie inside the grid.
std::vector<std::string> Part(const std::vector<std::string>& grid, int left, int right, int top,
                              int bottom) {
  std::vector<std::string> rows;
  for (int r = top; r <= bottom; ++r) rows.push_back(grid[r].substr(left, right - left + 1));
  return rows;
}

// Rows are compared as whole strings, so each must be exactly as long as the icon is wide, blank
// margins included.
const std::vector<std::string> kSprayMist = {
    "...........", "...........", "....#..#...", "...........", "..#......#.", "....##...#.",
    "...#..#....", "..#.#..#.#.", ".....#.....", "....#..#...", "...........",
};
const std::vector<std::string> kBrush = {
    "...........", ".....#.....", ".....#.....", ".....#.....", ".....#.....", "..#######..",
    "..#.....#..", "..#######..", "...........", "..#.#.#.#..", "..#.#.#.#..",
};
const std::vector<std::string> kSprayCan = {
    "...........", ".........#.", ".........#.", "..########.", "..#..#...#.", "....###..#.",
    "....###....", "..########.", "..#......#.", "..#......#.", "..########.",
};

TEST(IconSet, EveryIconEqualsItsGrid) {
  StartedEditor e;
  const hub::IconSet& s = e.st().icons;
  // The span only refers to the editor's own icon memory, so the StartedEditor must outlive the
  // table.
  struct Icon {
    const char* name;
    std::span<const std::int16_t> block;
    std::vector<std::string> grid;
  };
  const auto parts = [](const std::vector<std::string>& g, int l, int r, int t, int b) {
    return Part(g, l, r, t, b);
  };
  // The parts of a crosshair overlap: column 7 and row 4, which meet at the cursor point, belong
  // to the parts on both sides. A quarter of the 15 by 9 grid is therefore 8 by 5, and a left or
  // right half is 8 by 9.
  const Icon icons[] = {
      {"BrushBlock", s.BrushBlock, std::vector<std::string>(11, std::string(11, '#'))},
      {"TextCursorBlock", s.TextCursorBlock, std::vector<std::string>(8, std::string(8, '#'))},
      {"Crosshair", s.Crosshair.Whole, kCrosshairGrid},
      {"PenCrosshair", s.PenCrosshair.Whole, kPenCrosshairGrid},
      {"SprayMistIcon", s.SprayMistIcon, kSprayMist},
      {"BrushIcon", s.BrushIcon, kBrush},
      {"SprayCanIcon", s.SprayCanIcon, kSprayCan},
      {"CrosshairTopLeft", s.Crosshair.TopLeft, parts(kCrosshairGrid, 0, 7, 0, 4)},
      {"CrosshairTopHalf", s.Crosshair.TopHalf, parts(kCrosshairGrid, 0, 14, 0, 4)},
      {"CrosshairTopRight", s.Crosshair.TopRight, parts(kCrosshairGrid, 7, 14, 0, 4)},
      {"CrosshairLeftHalf", s.Crosshair.LeftHalf, parts(kCrosshairGrid, 0, 7, 0, 8)},
      {"CrosshairRightHalf", s.Crosshair.RightHalf, parts(kCrosshairGrid, 7, 14, 0, 8)},
      {"CrosshairBottomLeft", s.Crosshair.BottomLeft, parts(kCrosshairGrid, 0, 7, 4, 8)},
      {"CrosshairBottomHalf", s.Crosshair.BottomHalf, parts(kCrosshairGrid, 0, 14, 4, 8)},
      {"CrosshairBottomRight", s.Crosshair.BottomRight, parts(kCrosshairGrid, 7, 14, 4, 8)},
      {"PenCrosshairTopLeft", s.PenCrosshair.TopLeft, parts(kPenCrosshairGrid, 0, 7, 0, 4)},
      {"PenCrosshairTopHalf", s.PenCrosshair.TopHalf, parts(kPenCrosshairGrid, 0, 14, 0, 4)},
      {"PenCrosshairTopRight", s.PenCrosshair.TopRight, parts(kPenCrosshairGrid, 7, 14, 0, 4)},
      {"PenCrosshairLeftHalf", s.PenCrosshair.LeftHalf, parts(kPenCrosshairGrid, 0, 7, 0, 8)},
      {"PenCrosshairRightHalf", s.PenCrosshair.RightHalf, parts(kPenCrosshairGrid, 7, 14, 0, 8)},
      {"PenCrosshairBottomLeft", s.PenCrosshair.BottomLeft, parts(kPenCrosshairGrid, 0, 7, 4, 8)},
      {"PenCrosshairBottomHalf", s.PenCrosshair.BottomHalf, parts(kPenCrosshairGrid, 0, 14, 4, 8)},
      {"PenCrosshairBottomRight", s.PenCrosshair.BottomRight,
       parts(kPenCrosshairGrid, 7, 14, 4, 8)},
  };
  for (const Icon& icon : icons) EXPECT_EQ(Pixels(icon.block), icon.grid) << icon.name;
  // Only the top-right bracket in the top-right part, only the bottom-left one in its part.
  EXPECT_EQ(Pixels(s.PenCrosshair.TopRight)[0], "#....#.#");
  // Index 4 is row 8 of the whole grid, because this part starts at row 4.
  EXPECT_EQ(Pixels(s.PenCrosshair.BottomLeft)[4], "#.#....#");
}

TEST(IconSet, StartUpLeavesABlankPictureAndTheInitialState) {
  StartedEditor e;
  const EditorState& s = e.st();
  const auto& picture = s.pictures.PictureBuffer;
  EXPECT_EQ(picture[0], 640);
  EXPECT_EQ(picture[1], 200);
  EXPECT_TRUE(
      std::all_of(picture.begin() + 2, picture.end(), [](std::int16_t v) { return v == 0; }));
  EXPECT_EQ(s.tiles.TilePattern, "\xFF");
  EXPECT_EQ(s.pictures.UndoState, pictures::UndoSource::kNothing);
  EXPECT_EQ(s.colourChooser.ColourDigitCount, 0);
  EXPECT_EQ(s.pictures.PictureSaved, true);
  EXPECT_EQ(s.settings.ForegroundColour, 15);
  EXPECT_EQ(s.settings.SoundEffects, true);
  // The title screen stands on the 80-column text screen, cursor as set.
  const auto title = Slurp(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001");
  // 7 header bytes and 80 * 25 cells of 2 bytes make 4007. The check must stop the test here,
  // since the comparison below reads that far into the file.
  ASSERT_GE(title.size(), 4007u);
  EXPECT_TRUE(
      std::equal(title.begin() + 7, title.begin() + 4007, e.machine.adapter().memory.begin(),
                 [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
  EXPECT_EQ(e.machine.adapter().cursorFirst, 31);
  EXPECT_EQ(e.machine.adapter().colourSelect, 15);  // start-up leaves the register alone
}

TEST(StartUpRun, TraceAndTitleUntilAKeyTypedAfterStartUp) {
  TempFolder out;
  const auto shown = out.path() / "title.txt";
  // Keys typed during start-up are taken by its own poll loop, not the title.
  const RunResult run = RunScript("{ahead abc}{text " + shown.string() + "}");
  // The trace goes idle after the three keys, so none of them was left over to dismiss the title.
  EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 2 80", "mode 0 80", "key a", "key b",
                                                 "key c", "idle"}));
  const std::string title = Slurp(shown);
  EXPECT_EQ(run.text, title);  // still the title when the run ended
  EXPECT_EQ(title.find("Main Menu"), std::string::npos);
  const RunResult on = RunScript(" ");
  EXPECT_EQ(on.trace.back(), "idle");
  EXPECT_NE(on.text.find("-*- Main Menu -*-"), std::string::npos);
}

TEST(StartUpRun, AMissingTitleScreenAbortsWithOneBeep) {
  TempFolder empty;
  const RunResult run = RunScript(" ", {.drive = {}, .resources = empty.path(), .atEnd = {}});
  // A start that cannot go on is a failure to whoever started it.
  EXPECT_EQ(run.status, 1);
  // Both mode switches come before the missing file is noticed, so the messages appear on the
  // 80-column text screen.
  EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 2 80", "mode 0 80", "beep", "end 1"}));
  std::string bar = "       Zumbrix Version 1.00";
  // The bar covers 79 columns only; column 80 keeps the normal attribute 0x07, which is checked
  // separately below.
  bar.resize(79, ' ');
  EXPECT_EQ(run.Row(1).substr(0, 79), bar);
  for (int c = 1; c <= 79; ++c) ASSERT_EQ(run.Attr(1, c), 0x70) << c;
  EXPECT_EQ(run.Attr(1, 80), 0x07);
  EXPECT_EQ(run.Row(2), std::string(80, ' '));
  const std::string aborted =
      "  Program aborted - one of the files required for running was not found.";
  EXPECT_EQ(run.Row(3), aborted + std::string(80 - aborted.size(), ' '));
  // The message starts with two blanks, so column 3 holds its first letter.
  EXPECT_EQ(run.Attr(3, 3), 0x07);
}

TEST(StartUpRun, AnAdapterWithoutGraphicsAbortsAtTheModeSwitch) {
  // The flag has to be cleared before RunEditor, because start-up switches the mode straight away.
  const RunResult run = RunScript(" ", {}, [](platform::Machine& machine) {
    machine.adapter().graphicsCapable = false;
    return RunEditor(machine);
  });
  EXPECT_EQ(run.status, 1);
  // The trace has no mode entry, as the first switch already fails. The title bar is not drawn
  // either: row 1 stays blank and the message stands on row 2.
  EXPECT_EQ(run.trace, (std::vector<std::string>{"fail 5", "beep", "end 1"}));
  EXPECT_EQ(run.Row(1), std::string(80, ' '));
  const std::string aborted = "  - ZUMBRIX ABORTED - CANNOT INITIALIZE  640 * 200 * 2  MODE -";
  EXPECT_EQ(run.Row(2), aborted + std::string(80 - aborted.size(), ' '));
}

TEST(StartUpRun, RestartBringsBackEveryInitialValue) {
  // Sound effects off, then restart: the 7000 Hz tone is silent, the title
  // returns, and the menu's choice sounds again.
  const RunResult run = RunScript(" {F2}{Down}{Right}{Enter}x{Esc}y {Enter}");
  // Neither x nor Esc answers the restart question; only y leads to the second pair of mode
  // switches. The closing 50 Hz tone shows that sound effects are on again.
  const std::vector<std::string> want = {"mode 2 80",   "mode 0 80",   "key {Space}", "key {F2}",
                                         "tone 2500 1", "key {Down}",  "key {Right}", "key {Enter}",
                                         "quiet",       "quiet",       "key x",       "key {Esc}",
                                         "key y",       "quiet",       "mode 2 80",   "mode 0 80",
                                         "key {Space}", "key {Enter}", "tone 50 1"};
  // Stops the test if the trace is too short, since the next line steps want.size() entries into
  // it. Entries after those are not compared.
  ASSERT_GE(run.trace.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + want.size()), want);

  // The state after a restart is the state of a fresh start, every value of
  // every group: a state changed everywhere a restart must reset.
  StartedEditor fresh;
  // This editor is altered and restarted, while the fresh one stays untouched as the reference for
  // the comparison at the end.
  StartedEditor restarted;
  EditorState& s = restarted.st();
  // Assigning a braced list replaces the whole group, so members not named here go back to their
  // defaults.
  s.settings = {.SoundEffects = false, .ForegroundColour = 3};
  s.colourChooser = {.ColourDigitCount = 1, .FirstColourDigit = 4, .SecondColourDigit = 2};
  s.pictures.UndoState = pictures::UndoSource::kPictureBuffer;
  s.pictures.PictureSaved = false;
  s.pictures.PictureBuffer[100] = 7;
  s.pictures.UndoImage[200] = 8;
  s.pictures.ScratchImage[300] = 9;
  s.tiles.TilePattern = "\x55";
  s.menu = {.MenuRow = 15, .MenuColumn = 32, .MenuChoice = hub::Choice::kRedrawMenu};
  s.cursor = {.CursorX = 1, .CursorY = 2, .SegmentEndX = 3, .SegmentEndY = 4, .DrawColour = 1};
  s.draw = {.DrawTool = draw::Tool::kSpray, .PenDown = true, .SprayCount = 3};
  s.icons.BrushIcon[5] = 1;
  s.icons.PenCrosshair.TopLeft[3] = 1;
  // Makes sure that the comparison notices the changes at all; otherwise the final check could
  // pass without any reset.
  ASSERT_FALSE(s == fresh.st());
  restarted.host.keys = {"y"};
  try {
    // A confirmed restart arrives as an exception, and only its handler runs StartUp again. If
    // nothing were thrown, the altered state would remain and the last check would fail. The
    // second start ends as in StartedEditor, when the run stops at the title's wait for a key.
    hub::ConfirmRestart(restarted.editor);
  } catch (const services::ProgramRestart&) {
    try {
      hub::StartUp(restarted.editor);
    } catch (const platform::RunStopped&) {
    }
  }
  EXPECT_TRUE(s == fresh.st());
}

TEST(StartUpRun, RestartAnsweredNoKeepsThePicture) {
  const RunResult run = RunScript(" {Down}{Right}{Enter}{Esc}N{Right}");
  EXPECT_TRUE(run.Traced("tone 30000 1"));
  // A restart would switch the modes again, so a single entry proves that start-up ran once.
  EXPECT_EQ(run.Count("mode 2 80"), 1);
  EXPECT_EQ(run.Char(11, 32), '*');  // the menu drawn anew, then moved once
}

TEST(ExitRun, YesEndsOnAClearedScreenAndDrainsTypedAheadKeys) {
  // The y answers the question, and abc is already waiting behind it when the program ends.
  const RunResult run = RunScript(" {Up}{Left}{Enter}q{ahead yabc}");
  EXPECT_EQ(run.status, 0);
  // The last seven entries run from the answer to the end. Keys a, b and c are read between the
  // closing tone and the final quiet, so none is left in the buffer.
  const std::vector<std::string> tail(run.trace.end() - 7, run.trace.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"key y", "tone 7500 1", "key a", "key b", "key c",
                                            "quiet", "end 0"}));
  for (int r = 1; r <= 25; ++r) {
    ASSERT_EQ(run.Row(r), std::string(80, ' ')) << r;
    ASSERT_EQ(run.Attr(r, 40), 0x07) << r;
  }
}

TEST(ExitRun, NoReturnsToTheMenuAndTheQuestionIsAskedAgain) {
  // The same three keys reach the exit question a second time. The 3000 Hz tone sounds once for
  // each asking, hence the count of 2.
  const RunResult run = RunScript(" {Up}{Left}{Enter}n{Up}{Left}{Enter}");
  EXPECT_EQ(run.Count("tone 3000 1"), 2);
  // substr counts from 0 and Attr from 1, so offset 20 and column 21 are the same cell, the first
  // letter of the question.
  EXPECT_EQ(run.Row(22).substr(20, 37), "EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
  EXPECT_EQ(run.Attr(22, 21), 0xF9);
  // The prompt rows were blanked in the star's colours, frame and all.
  EXPECT_EQ(run.Row(20), std::string(80, ' '));
  EXPECT_EQ(run.Attr(20, 1), 0xF2);
}

TEST(FailureRun, AFailureAtStartUpReachesTheExitQuestionAndNoGoesOnToTheMenu) {
  // A title screen whose header names other memory: loading it fails (54).
  TempFolder resources;
  // The explicit length of 7 keeps the zero bytes, which would otherwise end the string after its
  // first byte. The last two, A0 0F, are 4000 with the low byte first and match the body's length.
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // run reads it.
  std::ofstream(resources.path() / "ZUMB.001", std::ios::binary)
      << std::string("\xFD\x00\x00\x00\x00\xA0\x0F", 7) << std::string(4000, 'x');
  const RunResult run =
      RunScript("{Esc}n", {.drive = {}, .resources = resources.path(), .atEnd = {}});
  // Esc is no answer, and n leads on to the menu without an end entry, so the failure does not
  // stop the program.
  EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 2 80", "mode 0 80", "fail 54", "tone 3000 1",
                                                 "key {Esc}", "key n", "idle"}));
  EXPECT_NE(run.text.find("-*- Main Menu -*-"), std::string::npos);
}

TEST(FailureRun, OnTheGraphicsScreenTheQuestionComesUpReadably) {
  StartedEditor e;
  // A marker in the stored picture, checked again at the end: going from the graphics screen to
  // the question must not alter it.
  e.st().pictures.PictureBuffer[500] = 0x1234;
  e.sv.SetScreenMode(2);
  e.sv.DrawLine({0, 0}, {639, 199});
  e.host.keys = {"x", "n"};
  // Start-up has installed this handler. Calling it directly stands for a failure during drawing,
  // without having to cause one.
  const auto handler = e.sv.ErrorHandler();
  ASSERT_TRUE(handler);
  // 0 means that the handler returned without a failure of its own, after passing over x and
  // taking n as the answer.
  EXPECT_EQ(ServicesFixture::FailureOf(handler), 0);
  EXPECT_EQ(e.machine.adapter().mode, 0);
  EXPECT_EQ(e.machine.adapter().columns, 80);
  EXPECT_EQ(e.Row(22).substr(20, 37), "EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
  EXPECT_EQ(e.Attr(22, 21), 0xF9);
  EXPECT_EQ(e.st().pictures.PictureBuffer[500], 0x1234);
}

}  // namespace
}  // namespace zumbrix::testing
