// The menu's utilities: printing the picture, the magnifier's frame and the
// piece it hands over, the directory listing and the shell; in process on a
// started editor, and whole through the harness.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/pc/render.h"
#include "tests/harness_runner.h"
#include "tests/pixels.h"
#include "tests/printed_page.h"
#include "tests/started_editor.h"
#include "utilities/directory.h"
#include "utilities/magnify.h"
#include "utilities/print.h"
#include "utilities/shell.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using services::Point;

const std::string kUp{'\0', 'H'}, kDown{'\0', 'P'}, kLeft{'\0', 'K'}, kRight{'\0', 'M'};
const std::string kEsc = "\x1b";

// Something in every part of the picture, so a piece out of place shows.
int PicturePixel(int x, int y) {
  return ((x * 7 + y * 13) % 11 < 4) != ((x / 37 + y / 23) % 2 == 0);
}

// A graphics screen to draw the expected pictures on with the services.
struct Canvas : ServicesFixture {
  Canvas() { sv.SetScreenMode(2); }
  void Put(const services::FullScreenBlock& picture) {
    sv.PutBlock({0, 0}, picture, services::kCopy);
  }
  const Memory& Shown() const { return machine.adapter().memory; }
};

// A started editor on the menu's text screen with the picture in
// PictureBuffer; the screen is kept at every wait for a key.
struct Utilities : ::testing::Test, StartedEditor {
  Utilities() {
    Canvas c;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (PicturePixel(x, y)) c.sv.SetPixel({static_cast<double>(x), static_cast<double>(y)});
    c.sv.GetBlock({0, 0}, {639, 199}, st().pictures.PictureBuffer);
    pictureBlock = st().pictures.PictureBuffer;
    picture = c.Shown();
    host.events.clear();
    host.keepScreens = true;
  }

  // Runs the routine on these keys, until it returns or waits with none left.
  void Run(void (*routine)(Editor&), const std::vector<std::string>& keys) {
    host.keys.assign(keys.begin(), keys.end());
    try {
      routine(editor);
    } catch (const platform::RunStopped&) {
    }
  }
  // The picture with the frame on it, as the window shows it at a poll.
  Memory Framed(int x, int y) const {
    Canvas c;
    c.Put(st().pictures.PictureBuffer);
    c.sv.DrawLine({static_cast<double>(x), static_cast<double>(y)},
                  {static_cast<double>(x + 80), static_cast<double>(y + 40)}, 1, std::nullopt,
                  services::LineKind::kBox);
    return c.Shown();
  }
  const EditorState& st() const { return editor.st; }
  using StartedEditor::st;
  const Memory& Shown() const { return machine.adapter().memory; }

  services::FullScreenBlock pictureBlock;
  Memory picture;
};

std::vector<std::string> Repeated(const std::string& key, int times) {
  return std::vector<std::string>(static_cast<std::size_t>(times), key);
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

std::vector<std::string> Events(std::initializer_list<std::vector<std::string>> parts) {
  return Joined(parts);
}

TEST_F(Utilities, EscPrintsFiveLinesTheScreenAndFiveLines) {
  st().settings.ForegroundColour = 4;  // not used: the mode's own colour shows
  Run(utilities::PrintPicture, {"a", kUp, kEsc});
  const std::vector<std::string> lines = Repeated("printer line", 5);
  EXPECT_EQ(host.Trace(), Events({{"tone 25000 1", "mode 2 80", "key a", "tone 20000 1", "key {Up}",
                                   "tone 20000 1", "key {Esc}", "tone 20000 1"},
                                  lines,
                                  {"printer screen"},
                                  lines,
                                  {"tone 5000 1"}}));
  EXPECT_EQ(machine.adapter().colourSelect, 15);
  // While it waits: the two prompt lines over the picture.
  Canvas prompt;
  prompt.Put(st().pictures.PictureBuffer);
  prompt.sv.MoveCursor(18, 23);
  prompt.sv.PrintLine("_ PRESS ESC TO PRINT THIS PICTURE _");
  prompt.sv.MoveCursor(19, 23);
  prompt.sv.PrintLine("  OR PRESS THE SPACE BAR TO ABORT  ");
  ASSERT_FALSE(host.screensAtWait.empty());
  EXPECT_EQ(ScreenDifferences(host.screensAtWait.front(), prompt.Shown()), "");
  // Printed: the picture alone.
  const auto& job = machine.printer().Job();
  ASSERT_EQ(job.size(), 11u);
  EXPECT_TRUE(job[5].screen);
  EXPECT_EQ(ScreenDifferences(job[5].image.memory, picture), "");
  EXPECT_EQ(st().pictures.PictureSaved, true);
  EXPECT_EQ(PictureDifferences(st().pictures.PictureBuffer, pictureBlock), "");
}

TEST_F(Utilities, SpaceGivesUpWithoutPrinting) {
  Run(utilities::PrintPicture, {" "});
  EXPECT_EQ(host.Trace(),
            (std::vector<std::string>{"tone 25000 1", "mode 2 80", "key {Space}", "tone 20000 1"}));
  EXPECT_TRUE(machine.printer().Job().empty());
}

// Draw mode's pencil, pen down, three steps right from (320, 100), then back
// to the menu and "Print  picture".
const std::string kDrawAndPrint = "{Up}{Up}{Enter} 666{Esc}{Down}{Left}{Enter}{Esc}";

TEST(Printing, ThePageInTheDriveIsThePictureBetweenItsEmptyLines) {
  TempFolder drive;
  const RunResult run = RunScript(std::string(kPastTitle) + kDrawAndPrint,
                                  {.drive = drive.path(), .resources = {}, .atEnd = {}});
  EXPECT_EQ(run.Count("printer line"), 10);
  const Image page = ReadPng(drive.path() / "ZUMBP001.PNG");
  // Five empty lines, the screen, five more.
  EXPECT_EQ(PageDifferences(page, 10 * kPaperLine + 200,
                            [](int x, int row) {
                              const int y = row - 5 * kPaperLine;
                              return y == 100 && x >= 320 && x <= 350;
                            }),
            "");
}

// A notice says where each page went, once it is taken; a page the printer
// did not take gets none.
TEST(Printing, ANoticeSaysWhereEachPageWent) {
  struct Case {
    std::string printer;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"", {"notice \"Page printed: ZUMBP001.PNG\"", "notice \"Page printed: ZUMBP002.PNG\""}},
      {"dd of=/dev/null status=none",
       {"notice \"Page sent to the printer\"", "notice \"Page sent to the printer\""}},
      {"false", {}},
  };
  const std::string print = "{Down}{Left}{Enter}{Esc}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    TempFolder drive;
    const RunResult run =
        RunScript(std::string(kPastTitle) + print + (c.notices.empty() ? "" : print),
                  {.drive = drive.path(), .resources = {}, .atEnd = {}, .printer = c.printer});
    std::vector<std::string> notices;
    for (const std::string& event : run.trace)
      if (event.starts_with("notice ")) notices.push_back(event);
    EXPECT_EQ(notices, c.notices);
    // Each after its page's last line.
    if (!c.notices.empty()) {
      EXPECT_TRUE(InOrder(run.trace, {"printer line", c.notices[0]}));
    }
  }
}

TEST(Printing, APrinterThatFailsIsAWriteFaultForTheExitQuestion) {
  TempFolder drive;
  const RunResult run =
      RunScript(std::string(kPastTitle) + "{Down}{Left}{Enter}{Esc}",
                {.drive = drive.path(), .resources = {}, .atEnd = {}, .printer = "false"});
  // The page goes to the command when the program next waits for a key.
  const auto lastLine = std::find(run.trace.rbegin(), run.trace.rend(), "printer line");
  const auto failed = std::find(run.trace.rbegin(), run.trace.rend(), "fail 25");
  ASSERT_NE(failed, run.trace.rend());
  EXPECT_LT(failed, lastLine);
  EXPECT_NE(run.Row(22).find("EXITING ZUMBRIX - ARE YOU SURE (Y/N)?"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(drive.path()));
}

TEST_F(Utilities, TheFrameMovesByTheKeysAndStaysOnTheScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // before Esc
    int x, y;
    int corrections;
  };
  const Case cases[] = {
      {"right edge: 520 + 40 is 560", Repeated("6", 7), 559, 80, 1},
      {"right edge twice", Repeated("6", 8), 559, 80, 2},
      {"left edge", Repeated("4", 8), 0, 80, 1},
      {"one pixel past the left", Joined({Repeated("4", 7), {kLeft}}), 0, 80, 1},
      {"top", Repeated("8", 5), 280, 0, 1},
      {"bottom from 150", Joined({Repeated("2", 3), Repeated(kDown, 10), {"2"}}), 280, 159, 1},
      {"corner", Joined({Repeated("4", 8), Repeated("8", 5)}), 0, 0, 2},
      {"arrows and capitals", {kRight, "M", kDown, "P", kUp, "K"}, 281, 81, 0},
      {"other keys", {"a", "5", "{"}, 280, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.events.clear();
    host.screensAtWait.clear();
    Run(utilities::MagnifySpot, Joined({c.keys, {kEsc}}));
    EXPECT_EQ(st().magnifier.ZoomFrameX, c.x);
    EXPECT_EQ(st().magnifier.ZoomFrameY, c.y);
    const auto trace = host.Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "tone 5000 1"), 1 + c.corrections);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "run \"zoom magn\""), 0);
    // At the last wait the frame showed where it ended; Esc left the picture
    // alone on the screen, and the picture kept nothing of the frame.
    ASSERT_FALSE(host.screensAtWait.empty());
    EXPECT_EQ(ScreenDifferences(host.screensAtWait.back(), Framed(c.x, c.y)), "");
    EXPECT_EQ(ScreenDifferences(Shown(), picture), "");
    EXPECT_EQ(PictureDifferences(st().pictures.PictureBuffer, pictureBlock), "");
  }
}

TEST_F(Utilities, SpaceHandsTheFramedPieceAloneToTheMagnifier) {
  st().settings.ForegroundColour = 3;
  // To (321, 100), then Space; the magnifier shows its screen until "x".
  Run(utilities::MagnifySpot, {"6", "2", kRight, " ", "x"});
  EXPECT_EQ(host.Trace().back(), "key x");
  const auto trace = host.Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "run \"zoom magn\""), 1);
  // Exactly the 81 x 41 pixels inside and on the frame, at the top-left of
  // a cleared screen, in the chosen colour.
  Canvas piece;
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x <= 80; ++x)
      if (PicturePixel(321 + x, 100 + y))
        piece.sv.SetPixel({static_cast<double>(x), static_cast<double>(y)});
  EXPECT_EQ(ScreenDifferences(Shown(), piece.Shown()), "");
  EXPECT_EQ(machine.adapter().colourSelect, 3);
  EXPECT_EQ(st().pictures.ScratchImage[0], 81);
  EXPECT_EQ(st().pictures.ScratchImage[1], 41);
  // The magnifier's own screen, so it took the launch word the editor passes:
  // each pixel of the piece a 7 x 4 cell.
  const Memory& enlarged = host.screensAtWait.back();
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x <= 80; ++x)
      ASSERT_EQ(MemoryPixel(enlarged, 36 + 7 * x + 3, 18 + 4 * y + 2),
                PicturePixel(321 + x, 100 + y))
          << x << "," << y;
}

TEST_F(Utilities, TheDirectoryDropsTheKeysTypedWhileItWasListed) {
  struct Case {
    int files;
    int pauses;  // screenfuls of the wide listing that wait for a key
  };
  for (const Case c : {Case{3, 0}, Case{100, 1}}) {
    SCOPED_TRACE(c.files);
    for (int i = 0; i < c.files; ++i) std::ofstream(drive / ("F" + std::to_string(i) + ".TXT"));
    host.events.clear();
    host.screensAtWait.clear();
    // Typed ahead while the listing was made.
    for (const char* key : {"a", "b", "c"}) machine.keyboard().Type(key);
    Run(utilities::ViewDirectory, {"z"});
    const auto trace = host.Trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "run \"dir/w/p\"");
    // The pauses take what they need, the rest is dropped, and the prompt
    // waits for the new key.
    EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()),
              (std::vector<std::string>{"key a", "key b", "key c", "key z"}));
    int paused = 0;
    for (int row = 1; row <= 25; ++row) paused += Row(row).starts_with("Strike a key when ready");
    EXPECT_EQ(paused, c.pauses);
    EXPECT_EQ(Row(25),
              std::string(24, ' ') + "- PRESS ANY KEY TO CONTINUE -" + std::string(27, ' '));
    EXPECT_EQ(Attr(25, 25), 0x8F);  // blinking white on black
    EXPECT_EQ(Attr(25, 53), 0x8F);
    EXPECT_EQ(Attr(1, 1), 0x07);
    for (int i = 0; i < c.files; ++i) fs::remove(drive / ("F" + std::to_string(i) + ".TXT"));
  }
}

// From the menu's first item, "Enter a  SHELL": up, then right.
const std::string kIntoShell = "{Up}{Right}{Enter}";

TEST(Shell, TheShellRunsEchoAndExitThroughItsTerminal) {
  EnvironmentVariable shell("SHELL", "/bin/sh");
  const RunResult run =
      RunScript(std::string(kPastTitle) + kIntoShell + "echo hello{Enter}exit{Enter}");
  std::istringstream text(run.text);
  std::vector<std::string> rows;
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  const auto typed = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find("echo hello") != std::string::npos;
  });
  ASSERT_NE(typed, rows.end());
  ASSERT_NE(typed + 1, rows.end());
  EXPECT_EQ(*(typed + 1), "hello" + std::string(75, ' '));
  EXPECT_NE((typed + 2)->find("exit"), std::string::npos);
  EXPECT_EQ(rows[24], std::string(26, ' ') + "PRESS ANY KEY TO CONTINUE" + std::string(29, ' '));
  EXPECT_EQ(run.Attr(25, 27), 0x8F);
  const std::vector<std::string> end(run.trace.end() - 3, run.trace.end());
  EXPECT_EQ(end, (std::vector<std::string>{"key {Enter}", "tone 250 1", "idle"}));
  EXPECT_TRUE(run.Traced("run \"\""));
}

TEST(Shell, ItsOutputNeverReachesTheEditorsOwnOutput) {
  EnvironmentVariable shell("SHELL", "/bin/sh");
  TempFolder folder;
  const fs::path screen = folder.path() / "screen.txt";
  const std::string command =
      std::string(ZUMBRIX_BINARY) + " --headless --drive '" + folder.path().string() +
      "' --resources '" + ZUMBRIX_TEST_RESOURCES + "' --keys ' " + kIntoShell +
      "echo hello; echo oops >&2{Enter}exit{Enter}' --at-end '{text " + screen.string() + "}' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(output, "");
  const std::string shown = Slurp(screen);
  EXPECT_NE(shown.find("\nhello "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\noops "), std::string::npos) << shown;
}

}  // namespace
}  // namespace zumbrix::testing
