// The printer: each job a PNG page in the drive or through a command, the
// page compared dot for dot with the screens and lines it was sent.
#include "platform/outside/printer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/pc/glyphs.h"
#include "tests/hostile_printer.h"
#include "tests/pixels.h"
#include "tests/printed_page.h"
#include "tests/test_host.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using platform::Adapter;

using platform::DosError;
constexpr DosError kWriteFault = DosError::kWriteFault, kNone = DosError::kNone;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

Adapter GraphicsScreen() {
  Adapter a;
  a.mode = 2;
  a.colourSelect = 2;  // green: printed dark all the same
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x * x + 3 * y) % 7 == 0 || (x > 600 && y > 180))
        a.memory[Adapter::PixelByte(x, y)] |= Adapter::PixelMask(x);
  return a;
}

// Text in four attributes: plain, coloured, blinking, and grey on grey.
Adapter TextScreen() {
  Adapter a;
  constexpr std::uint8_t kAttributes[] = {0x07, 0x1E, 0xF9, 0x77};
  for (int cell = 0; cell < 80 * 25; ++cell) {
    a.memory[cell * 2] = static_cast<std::uint8_t>('A' + cell % 50);
    a.memory[cell * 2 + 1] = kAttributes[(cell / 80) % 4];
  }
  a.cursorVisible = true;
  a.cursorFirst = 0;
  a.cursorLast = 7;
  a.row = 3;
  a.column = 5;
  return a;
}

// What the person saw of the text screen: the glyphs of the characters,
// blinking ones too, where their colour differs from the cell's background;
// no cursor.
bool TextDot(const Adapter& a, int x, int y) {
  const int cell = (y / 8) * 80 + x / 8;
  const std::uint8_t attribute = a.memory[cell * 2 + 1];
  if (platform::kPalette[attribute & 15] == platform::kPalette[(attribute >> 4) & 7]) return false;
  const auto& glyph = platform::CharacterRom()[a.memory[cell * 2]];
  return (glyph[y % 8] >> (7 - x % 8)) & 1;
}

struct PrinterTest : ::testing::Test, ServicesFixture {
  platform::Printer& printer = machine.printer();

  void PrintJob(const Adapter& screen) {
    for (int i = 0; i < 2; ++i) ASSERT_EQ(printer.NewLine(), kNone);
    printer.PrintScreen(screen);
    ASSERT_EQ(printer.NewLine(), kNone);
  }
};

TEST_F(PrinterTest, AJobIsOnePageOfItsLinesAndScreensAsTheyWereSeen) {
  struct Case {
    const char* name;
    Adapter screen;
    std::function<bool(const Adapter&, int, int)> dot;
  };
  const Case cases[] = {
      {"graphics", GraphicsScreen(),
       [](const Adapter& a, int x, int y) { return MemoryPixel(a.memory, x, y) == 1; }},
      {"text", TextScreen(), TextDot},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob(c.screen);
    ASSERT_EQ(printer.EndJob(), kNone);
    const Image page = ReadPng(drive / platform::PageFileName(++number));
    // Two blank lines, the screen, one blank line.
    EXPECT_EQ(PageDifferences(page, 3 * kPaperLine + 200,
                              [&](int x, int row) {
                                const int y = row - 2 * kPaperLine;
                                return y >= 0 && y < 200 && c.dot(c.screen, x, y);
                              }),
              "");
  }
  // Nothing but the pages is left in the drive.
  EXPECT_EQ(Entries(drive), (std::set<std::string>{"ZUMBP001.PNG", "ZUMBP002.PNG"}));
}

TEST_F(PrinterTest, PagesTakeTheFirstFreeNumberAndNeverReplaceAFile) {
  std::ofstream(drive / "ZUMBP001.PNG") << "mine";
  std::ofstream(drive / "zumbp002.png") << "mine too";  // the same name to DOS
  fs::create_directory(drive / "ZUMBP003.PNG");
  for (int job = 0; job < 2; ++job) {
    ASSERT_EQ(printer.NewLine(), kNone);
    ASSERT_EQ(printer.EndJob(), kNone);
  }
  EXPECT_EQ(Entries(drive), (std::set<std::string>{"ZUMBP001.PNG", "zumbp002.png", "ZUMBP003.PNG",
                                                   "ZUMBP004.PNG", "ZUMBP005.PNG"}));
  std::string kept;
  std::getline(std::ifstream(drive / "ZUMBP001.PNG"), kept);
  EXPECT_EQ(kept, "mine");
  // A page of one blank line.
  EXPECT_EQ(
      PageDifferences(ReadPng(drive / "ZUMBP004.PNG"), kPaperLine, [](int, int) { return false; }),
      "");
  // No job, no page.
  EXPECT_EQ(printer.EndJob(), kNone);
  EXPECT_FALSE(fs::exists(drive / "ZUMBP006.PNG"));
}

TEST_F(PrinterTest, ACommandTakesEachPageOnItsStandardInput) {
  const fs::path received = drive / "received.png";
  printer.PrintThrough("  dd   of=" + received.string() + " status=none ");
  PrintJob(GraphicsScreen());
  ASSERT_EQ(printer.EndJob(), kNone);
  const Image page = ReadPng(received);
  const Adapter screen = GraphicsScreen();
  EXPECT_EQ(PageDifferences(page, 3 * kPaperLine + 200,
                            [&](int x, int row) {
                              const int y = row - 2 * kPaperLine;
                              return y >= 0 && y < 200 && MemoryPixel(screen.memory, x, y) == 1;
                            }),
            "");
  EXPECT_EQ(Entries(drive), std::set<std::string>{"received.png"});
}

// Where a page cannot go, the write fault is told once: by the job's empty
// lines when the printer cannot start on it, else when the job ends.
TEST(Printer, APageThatCannotBeTakenIsAWriteFault) {
  TempFolder outside;
  const fs::path marker = outside.path() / "marker";
  struct Case {
    const char* name;
    std::string command;  // "" files in the drive
    bool driveGone;
    int lines;          // empty lines after a print-screen, which reports nothing
    DosError eachLine;  // what each empty line returns
    DosError end;       // what the end of the job returns
  };
  const Case cases[] = {
      {"drive gone", "", true, 2, kWriteFault, kNone},
      {"drive gone, a screen alone", "", true, 0, kNone, kWriteFault},
      {"no such program", "/no/such/printer", false, 2, kWriteFault, kNone},
      {"non-zero status", "false", false, 2, kNone, kWriteFault},
      // Run without a shell: ";" is an operand dd refuses, and touch never runs.
      {"no shell", "dd of=/dev/null ; touch " + marker.string(), false, 2, kNone, kWriteFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesFixture f;
    if (c.driveGone) fs::remove_all(f.drive);
    platform::Printer& p = f.machine.printer();
    p.PrintThrough(c.command);
    p.PrintScreen(GraphicsScreen());
    for (int i = 0; i < c.lines; ++i) EXPECT_EQ(p.NewLine(), c.eachLine);
    EXPECT_EQ(p.EndJob(), c.end);
    EXPECT_FALSE(fs::exists(marker));
    if (!c.driveGone) {
      EXPECT_TRUE(fs::is_empty(f.drive));
    }
    // The next job starts afresh.
    p.PrintThrough("");
    if (c.driveGone) fs::create_directory(f.drive);
    EXPECT_EQ(p.NewLine(), kNone);
    EXPECT_EQ(p.EndJob(), kNone);
    EXPECT_TRUE(fs::exists(f.drive / "ZUMBP001.PNG"));
  }
}

// A host that counts the printer's waits and, when told, ends the run at
// the tenth as a person stopping it would.
struct WaitingHost : TestHost {
  int waits = 0;
  bool stopAtTenth = false;
  void WaitingOutside() override {
    if (++waits == 10 && stopAtTenth) throw platform::RunStopped{0, true};
  }
};

// The page out, the command has the printer's patience to take it and exit;
// a command not done by then is a write fault, and its whole group is ended,
// as it is when the run is stopped while it waits. The host is let act all
// the while.
TEST(Printer, ACommandNotDoneInTimeIsAWriteFaultAndGoesWithItsGroup) {
  constexpr double kPatienceMs = 300;
  for (const char* reads : {"all", "half", "none"}) {
    for (const bool stop : {false, true}) {
      SCOPED_TRACE(std::string(reads) + (stop ? ", stopped while it waits" : ""));
      TempFolder folder;
      WaitingHost host;
      host.stopAtTenth = stop;
      platform::Machine machine(host, platform::Disk(folder.path(), folder.path()));
      host.machine = &machine;
      platform::Printer& printer = machine.printer();
      const fs::path pid = folder.path() / "pid";
      printer.PrintThrough(HostilePrinter(folder.path()).string() + " " + pid.string() + " " +
                           reads);
      printer.SetPatience(kPatienceMs);
      for (int i = 0; i < 5; ++i) ASSERT_EQ(printer.NewLine(), kNone);
      printer.PrintScreen(GraphicsScreen());
      for (int i = 0; i < 4; ++i) ASSERT_EQ(printer.NewLine(), kNone);
      const auto start = std::chrono::steady_clock::now();
      if (stop) {
        EXPECT_THROW(printer.NewLine(), platform::RunStopped);
      } else {
        EXPECT_EQ(printer.NewLine(), kWriteFault);
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      // In time: the patience, and the making of the page before it, which
      // under the sanitizers on a loaded machine can take a second or more.
      EXPECT_LT(ms, kPatienceMs + 3000);
      if (!stop) {
        EXPECT_GE(ms, kPatienceMs);
        EXPECT_GE(host.waits, 10) << "the host acted while the printer waited";
      }
      EXPECT_TRUE(fs::exists(pid));
      EXPECT_FALSE(GroupRunning(pid)) << "a process of the printer's is left";
      EndGroup(pid);
      // The next page starts afresh.
      printer.PrintThrough("");
      EXPECT_EQ(printer.NewLine(), kNone);
      EXPECT_EQ(printer.EndJob(), kNone);
      EXPECT_TRUE(fs::exists(folder.path() / "ZUMBP001.PNG"));
    }
  }
}

}  // namespace
}  // namespace zumbrix::testing
