// The cut-out from another picture through the whole editor: the dialog, the
// names turned away and the way back to the dialog, what the screen shows at
// each stage, every way out with draw mode's undo after it, and a failure of
// the load; and the first corner's keys in process.
#include "pictures/cut_out.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/draw_run.h"
#include "tests/pixels.h"
#include "tests/started_editor.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using pictures::UndoSource;

using PixelAt = std::function<int(int, int)>;

// Two pictures with both colours everywhere, so that a piece put down with
// another action or one pixel off shows. The other one repeats only every
// eleven pixels.
int Own(int x, int y) {
  return (x + y) % 3 == 0;
}
int Other(int x, int y) {
  return (x * 5 + y * 3) % 11 < 4;
}

// The corner chosen at (100, 50) wherever the cursor was: the top-left first.
const std::string kToCorner = "{7*64}{6*10}{2*5}";
// Marked to (150, 80): a piece of 51 x 31 pixels.
const std::string kMark = "{6*5}{2*3}";
// Carried from (150, 80) to (250, 130).
const std::string kCarry = "{6*10}{2*5}";
const std::string kCutOther = "*other.pic{Enter}" + kToCorner + " " + kMark;

// The own picture with the piece put down at (250, 130).
int Pasted(int x, int y) {
  if (x >= 250 && x <= 300 && y >= 130 && y <= 160) return Other(x - 150, y - 80);
  return Own(x, y);
}

const std::string kNotFound =
    "         INVALID FILENAME OR FILE NOT FOUND - PRESS ANY KEY TO CONTINUE.        ";
const std::string kIncompatible =
    "              INCOMPATIBLE FILE FORMAT - PRESS ANY KEY TO CONTINUE.             ";

std::string PictureFile(const PixelAt& pixel) {
  Memory m{};
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (pixel(x, y)) m[platform::Adapter::PixelByte(x, y)] |= platform::Adapter::PixelMask(x);
  return std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) + std::string(m.begin(), m.end());
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The drive of the runs: the own picture, the other, and files the dialog
// turns away or lets through.
struct Drive {
  Drive() {
    const std::string other = PictureFile(Other);
    Write(folder.path() / "own.pic", PictureFile(Own));
    Write(folder.path() / "other.pic", other);
    Write(folder.path() / "long.pic", other + "x");
    Write(folder.path() / "note.txt", "not a picture\r\n");
    // Only the last five digits of the size are read.
    Write(folder.path() / "big.pic", other + std::string(100000, '\x55'));
    // A picture's size, but a header that names no display memory.
    std::string bad = other;
    bad[2] = 0;
    Write(folder.path() / "bad.pic", bad);
    fs::create_directory(folder.path() / "folder");
  }
  TempFolder folder;
};

// Draw mode on the own picture, loaded from the menu first.
DrawRun RunOn(const Drive& drive, const std::string& keys) {
  return RunWithState(
      std::string(kPastTitle) + "{Left}{Enter}own.pic{Enter}" + kIntoDrawMode + keys,
      {.drive = drive.folder.path(), .resources = {}, .atEnd = {}});
}

std::string PictureIs(const services::FullScreenBlock& got, const PixelAt& want) {
  if (got[0] != platform::kScreenWidth || got[1] != platform::kScreenHeight)
    return "not a full-screen block";
  return Differences([&](int x, int y) { return BlockPixel(got, x, y); }, want);
}

std::string ScreenIs(const RunResult& run, const PixelAt& want) {
  if (run.memory.size() != platform::kDisplayBytes) return "no screen dump";
  return Differences([&](int x, int y) { return MemoryPixel(run.memory, x, y); }, want);
}

// The events after the last `event`.
std::vector<std::string> After(const RunResult& run, const std::string& event) {
  auto it = run.trace.end();
  while (it != run.trace.begin() && *(it - 1) != event) --it;
  return {it, run.trace.end()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The picture with the whole crosshair XORed on at (x, y).
PixelAt WithCrosshair(PixelAt picture, int cx, int cy) {
  return [=](int x, int y) {
    const int col = x - cx + 7, row = y - cy + 4;
    const bool on = col >= 0 && col < 15 && row >= 0 && row < 9 && kCrosshairGrid[row][col] == '#';
    return picture(x, y) ^ (on ? 1 : 0);
  };
}

// The picture with a box outline in the foreground.
PixelAt WithOutline(PixelAt picture, int x1, int y1, int x2, int y2) {
  return [=](int x, int y) {
    const bool across = (y == y1 || y == y2) && x >= x1 && x <= x2;
    const bool down = (x == x1 || x == x2) && y >= y1 && y <= y2;
    return across || down ? 1 : picture(x, y);
  };
}

TEST(CutFromFile, TheDialogOnFortyColumnsTakesTheNameOnRowTwelve) {
  Drive drive;
  const DrawRun d = RunOn(drive, "*abc");
  const std::string rule = " ______________________________________ ";
  const std::string empty(40, ' ');
  std::vector<std::string> want = {
      "╔══════════════════════════════════════╗",
      "║ Zumbrix Version 1.00  = Written By = ║",
      "║     the Zumbrix developers, 1.00     ║",
      "╚══════════════════════════════════════╝",
      empty,
      rule,
      empty,
      " ENTER THE NAME OF THE FILE TO CUT FROM ",
      " OR  PRESS ENTER/RETURN ALONE TO CANCEL ",
      rule,
      empty,
      " abc                                    ",
      rule,
  };
  want.resize(25, empty);
  EXPECT_EQ(Lines(d.run.text), want);
  // The banner light blue, the rest blue, on light grey.
  const auto attr = [&d](int row, int column) {
    return d.run.memory[static_cast<std::size_t>(((row - 1) * 40 + column - 1) * 2 + 1)];
  };
  EXPECT_EQ(attr(2, 5), 0x79);
  EXPECT_EQ(attr(8, 2), 0x71);
  EXPECT_EQ(attr(12, 2), 0x71);
  EXPECT_EQ(After(d.run, "key *"), (std::vector<std::string>{"tone 500 1", "mode 1 40", "mode 0 40",
                                                             "key a", "key b", "key c", "idle"}));
}

TEST(CutFromFile, NamesAreTestedByOpeningAndByTheSizeTheListingShows) {
  Drive drive;
  const std::vector<std::string> check = {"mode 2 80", "mode 0 80"};
  const std::vector<std::string> message = {"mode 2 80", "mode 0 80", "tone 5000 1", "idle"};
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    std::string name;
    std::string_view message;  // empty: the other picture is shown
  };
  const Case cases[] = {
      {"missing.pic", kNotFound},
      {"*.pic", kNotFound},
      {"folder", kNotFound},
      {"note.txt", kIncompatible},
      {"long.pic", kIncompatible},
      {"other.pic", {}},
      {"big.pic", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawRun d = RunOn(drive, "*" + c.name + "{Enter}");
    const std::vector<std::string> listed = join(check, {"run \"dir " + c.name + "\""});
    if (c.message == kNotFound) {
      EXPECT_EQ(After(d.run, "key {Enter}"), message);
    } else if (!c.message.empty()) {
      EXPECT_EQ(After(d.run, "key {Enter}"), join(listed, message));
    } else {
      EXPECT_EQ(After(d.run, "key {Enter}"), join(listed, {"tone 50 1", "mode 2 80", "idle"}));
      // The other picture, the crosshair on it where draw mode left the
      // cursor.
      EXPECT_EQ(ScreenIs(d.run, WithCrosshair(Other, 320, 100)), "");
      continue;
    }
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(d.run.Row(r), std::string(80, ' ')) << r;
    EXPECT_EQ(d.run.Row(6), c.message);
    EXPECT_EQ(d.run.Attr(6, 40), 0xF0);  // blinking black on light grey
  }
}

TEST(CutFromFile, AfterAnErrorScreenTheDialogComesBackEmptyForAnotherName) {
  Drive drive;
  const DrawRun fresh = RunOn(drive, "*");
  for (const std::string name : {"missing.pic", "note.txt"}) {
    SCOPED_TRACE(name);
    const std::string turnedAway = std::string("*").append(name).append("{Enter}q");
    const DrawRun again = RunOn(drive, turnedAway);
    EXPECT_EQ(again.run.text, fresh.run.text);
    EXPECT_EQ(After(again.run, "key q"),
              (std::vector<std::string>{"mode 1 40", "mode 0 40", "idle"}));
    // A second name is tested like the first.
    const DrawRun cut = RunOn(drive, turnedAway + "other.pic{Enter}");
    EXPECT_EQ(ScreenIs(cut.run, WithCrosshair(Other, 320, 100)), "");
  }
}

TEST(CutFromFile, EachStageShowsItsPictureWithTheCursorOrTheOutline) {
  Drive drive;
  struct Case {
    const char* what;
    std::string keys;
    PixelAt screen;
  };
  const Case cases[] = {
      {"the first corner", "*other.pic{Enter}" + kToCorner, WithCrosshair(Other, 100, 50)},
      {"marking", kCutOther, WithOutline(Other, 100, 50, 150, 80)},
      // The piece hangs from the marked rectangle's bottom-right corner.
      {"carrying", kCutOther + "{Enter}", WithOutline(Own, 150, 80, 200, 110)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DrawRun d = RunOn(drive, c.keys);
    EXPECT_EQ(ScreenIs(d.run, c.screen), "");
    // The own picture stays what an undo goes back to.
    EXPECT_EQ(PictureIs(d.st().pictures.PictureBuffer, Own), "");
    EXPECT_EQ(d.st().pictures.UndoState, UndoSource::kPictureBuffer);
  }
}

TEST(CutFromFile, ThePieceIsPutDownWithBothColoursAndDrawModesUndoTakesItAway) {
  Drive drive;
  const std::string pasted = kCutOther + "{Enter}" + kCarry + " ";
  // An Esc that ended the block tool earlier does not end the marking.
  for (const std::string before : {"", "/{Esc}"}) {
    SCOPED_TRACE(before);
    const DrawRun d = RunOn(drive, before + pasted + "{Esc}");
    EXPECT_EQ(PictureIs(d.st().pictures.PictureBuffer, Pasted), "");
    // The other picture was held as it is, without the crosshair.
    EXPECT_EQ(PictureIs(d.st().pictures.ScratchImage, Other), "");
    EXPECT_EQ(d.st().block.BlockSpanX, 50);
    EXPECT_EQ(d.st().block.BlockSpanY, 30);
    EXPECT_EQ(d.st().pictures.UndoState, UndoSource::kPictureBuffer);
  }
  EXPECT_EQ(PictureIs(RunOn(drive, pasted + ".{Esc}").st().pictures.PictureBuffer, Own), "");
  EXPECT_EQ(PictureIs(RunOn(drive, pasted + "..{Esc}").st().pictures.PictureBuffer, Pasted), "");
}

TEST(CutFromFile, EveryWayOutLeavesTheOwnPictureAndTheNextCutOutWorks) {
  Drive drive;
  const std::string cutAndPaste = kCutOther + "{Enter}" + kCarry + " ";
  struct Case {
    const char* what;
    std::string keys;
  };
  const Case cases[] = {
      {"an empty name", "*{Enter}"},
      {"an empty name after an error", "*missing.pic{Enter}q{Enter}"},
      {"Esc while marking", kCutOther + "{Esc}"},
      {"Esc while carrying", kCutOther + "{Enter}" + kCarry + "{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back in draw mode: its Esc returns to the menu with the own picture.
    const DrawRun left = RunOn(drive, c.keys + "{Esc}");
    EXPECT_EQ(PictureIs(left.st().pictures.PictureBuffer, Own), "");
    EXPECT_EQ(left.st().pictures.UndoState, UndoSource::kPictureBuffer);
    EXPECT_EQ(left.run.Char(11, 8), '*');
    // The undo exchanges the screen with the same picture.
    EXPECT_EQ(PictureIs(RunOn(drive, c.keys + ".{Esc}").st().pictures.PictureBuffer, Own), "");
    const DrawRun next = RunOn(drive, c.keys + cutAndPaste + "{Esc}");
    EXPECT_EQ(PictureIs(next.st().pictures.PictureBuffer, Pasted), "");
  }
}

// A file of a picture's size that is no picture fails the load: the exit
// question, and after N the menu with the own picture kept.
TEST(CutFromFile, AFileThatFailsToLoadGoesToTheExitQuestionAndKeepsTheOwnPicture) {
  Drive drive;
  const DrawRun asked = RunOn(drive, "*bad.pic{Enter}");
  EXPECT_EQ(After(asked.run, "key {Enter}"),
            (std::vector<std::string>{"mode 2 80", "mode 0 80", "run \"dir bad.pic\"", "tone 50 1",
                                      "mode 2 80", "fail 54", "mode 0 80", "tone 3000 1", "idle"}));
  EXPECT_EQ(asked.run.Row(22).substr(20, 37), "EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
  const DrawRun kept = RunOn(drive, "*bad.pic{Enter}n");
  EXPECT_EQ(PictureIs(kept.st().pictures.PictureBuffer, Own), "");
  EXPECT_EQ(kept.run.Char(11, 8), '*');
}

// In process: the cut-out started on the graphics screen with the cursor at
// `from`, the other picture's name typed, then `keys` while the first corner
// is chosen.
struct FirstCorner : StartedEditor {
  FirstCorner(services::Point from, const std::vector<std::string>& keys)
      : StartedEditor(kGraphics) {
    Write(drive / "other.pic", PictureFile(Other));
    st().cursor.CursorX = static_cast<int>(from.x);
    st().cursor.CursorY = static_cast<int>(from.y);
    for (const char ch : std::string("other.pic\r")) host.keys.emplace_back(1, ch);
    host.keys.insert(host.keys.end(), keys.begin(), keys.end());
    host.events.clear();
    // The screen a person sees whenever the program looks at the keyboard.
    host.keepScreens = true;
    try {
      pictures::CutFromFile(editor);
    } catch (const platform::RunStopped&) {
    }
  }
  int Tones(const std::string& tone) const {
    int n = 0;
    for (const auto& event : host.Trace()) n += event == tone;
    return n;
  }
};

std::string Shown(const std::string& key) {
  return key.size() == 2 ? "extended " + key.substr(1) : key == "\x1b" ? "Esc" : key;
}

TEST(CutFilePrompt, TheFirstCornerMovesByTheKeysLastCharacter) {
  struct Move {
    std::string key;
    int dx, dy;
  };
  std::vector<Move> moves = {
      {"1", -10, 10},
      {"2", 0, 10},
      {"3", 10, 10},
      {"4", -10, 0},
      {"6", 10, 0},
      {"7", -10, -10},
      {"8", 0, -10},
      {"9", 10, -10},
      {"G", -1, -1},
      {"H", 0, -1},
      {"I", 1, -1},
      {"K", -1, 0},
      {"M", 1, 0},
      {"O", -1, 1},
      {"P", 0, 1},
      {"Q", 1, 1},
      // Nothing else acts, Esc included; the small letters neither.
      {"\x1b", 0, 0},
      {"5", 0, 0},
      {"\r", 0, 0},
      {"h", 0, 0},
      {"0", 0, 0},
      {"+", 0, 0},
      {std::string{'\0', ';'}, 0, 0},
  };
  // The extended key moves as the plain capital of its scan code does.
  const std::size_t plainKeys = moves.size();
  for (std::size_t i = 0; i < plainKeys; ++i) {
    const Move plain = moves[i];
    if (plain.key[0] >= 'A' && plain.key[0] <= 'Z')
      moves.push_back({std::string{'\0', plain.key[0]}, plain.dx, plain.dy});
  }
  for (const Move& m : moves) {
    SCOPED_TRACE(Shown(m.key));
    FirstCorner f({320, 100}, {m.key});
    EXPECT_EQ(f.st().cursor.CursorX, 320 + m.dx);
    EXPECT_EQ(f.st().cursor.CursorY, 100 + m.dy);
    EXPECT_EQ(f.Tones("tone 100 1"), 0);
    // Still choosing: the crosshair shows at the cursor on the other picture
    // when the keyboard is read.
    EXPECT_FALSE(f.st().block.CutSourceShown);
    ASSERT_FALSE(f.host.screensAtWait.empty());
    const Memory& seen = f.host.screensAtWait.back();
    EXPECT_EQ(Differences([&seen](int x, int y) { return MemoryPixel(seen, x, y); },
                          WithCrosshair(Other, 320 + m.dx, 100 + m.dy)),
              "");
  }
}

TEST(CutFilePrompt, TheFirstCornerStaysOnTheScreenWithAToneForEachCorrection) {
  struct Case {
    std::vector<std::string> keys;
    services::Point from, to;
    int tones;
  };
  const Case cases[] = {
      {{"4"}, {5, 100}, {0, 100}, 1},      {{"7"}, {3, 2}, {0, 0}, 2},
      {{"3"}, {635, 195}, {639, 199}, 2},  {{"Q", "Q"}, {639, 199}, {639, 199}, 4},
      {{"8", "H"}, {320, 0}, {320, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.keys.front()));
    FirstCorner f(c.from, c.keys);
    EXPECT_EQ(f.st().cursor.CursorX, c.to.x);
    EXPECT_EQ(f.st().cursor.CursorY, c.to.y);
    EXPECT_EQ(f.Tones("tone 100 1"), c.tones);
  }
}

}  // namespace
}  // namespace zumbrix::testing
