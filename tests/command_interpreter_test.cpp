/*
 * Runs command lines and teletype output on a machine driven by a test host, then checks the text,
 * attributes and pixels left in display memory. Keys are queued in the host before the command
 * starts, and the host keeps a copy of the screen at each wait for a key, so a test can also check
 * screens that are gone when the command returns. Text cells are two bytes, the character and then
 * its attribute, and rows and columns count from 1. Output starts at the cursor, so a test clears
 * the text or places the cursor before a command whose rows it checks.
 */
#include "platform/dos/command_interpreter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos_text.h"
#include "platform/pc/glyphs.h"
#include "platform/pc/machine.h"
#include "tests/pixels.h"
#include "tests/test_host.h"

namespace zumbrix::platform {
namespace {

namespace fs = std::filesystem;

using testing::TestHost;
using DisplayMemory = std::array<std::uint8_t, kDisplayBytes>;

// Builds a file time from local wall-clock time, because listings are expected to show local time.
// std::tm counts years from 1900 and months from 0, so 2026 and 12 become 126 and 11.
fs::file_time_type LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A negative value lets mktime find out whether daylight saving applies on that date; a fixed 0
  // could shift summer times by an hour.
  local.tm_isdst = -1;
  const auto system = std::chrono::system_clock::from_time_t(std::mktime(&local));
  return std::chrono::time_point_cast<fs::file_time_type::duration>(
      std::chrono::file_clock::from_sys(system));
}

// Gives each test a folder of its own with an empty drive and an empty resources folder, and a
// machine whose text screen starts blank.
class CommandInterpreterTest : public ::testing::Test {
 protected:
  CommandInterpreterTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The random number keeps parallel or repeated runs of one test out of each other's folders.
    std::string unique = std::string("zumbrix_command_") + info->name() + "_" +
                         std::to_string(std::random_device{}());
    // Parameterized test names contain slashes, which would otherwise turn the name into nested
    // folders.
    std::replace(unique.begin(), unique.end(), '/', '_');
    root_ = fs::temp_directory_path() / unique;
    fs::create_directories(root_ / "drive");
    fs::create_directories(root_ / "resources");
    machine_ = std::make_unique<Machine>(host_, Disk(root_ / "drive", root_ / "resources"));
    host_.machine = machine_.get();
    // Without this, screensAtWait would not hold the screens the pause, viewer and magnifier tests
    // look at.
    host_.keepScreens = true;
    ClearText(0x07);
  }
  ~CommandInterpreterTest() override {
    // The error_code overload reports a failure instead of throwing, since an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Makes a file of `size` bytes dated 12-23-26 5:32a, the stamp the expected listings show. A
  // folder in `name` must already exist.
  fs::path MakeFile(const std::string& name, std::size_t size) {
    const fs::path path = root_ / "drive" / name;
    // The temporary stream closes at the end of this statement. Were it still open on the next
    // line, its late flush would overwrite the time set there.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    fs::last_write_time(path, LocalTime(2026, 12, 23, 5, 32));
    return path;
  }

  // Blanks the 25 text rows and puts the cursor at the top left. The adapter's mode is left as it
  // is.
  void ClearText(std::uint8_t attribute) {
    Adapter& a = machine_->adapter();
    for (int cell = 0; cell < 80 * kTextRows; ++cell) {
      a.memory[2 * cell] = ' ';
      a.memory[2 * cell + 1] = attribute;
    }
    a.row = 1;
    a.column = 1;
  }

  // Reads one text row without its trailing blanks. A row takes 160 bytes, so row 5 starts at byte
  // 640.
  static std::string RowOf(const std::array<std::uint8_t, kDisplayBytes>& memory, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
      text.push_back(static_cast<char>(memory[(row - 1) * 160 + (column - 1) * 2]));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string Row(int row) const { return RowOf(machine_->adapter().memory, row); }
  // Unlike Row, this keeps trailing blanks, so the padding of a column can be checked. Both
  // `first` and `last` are included.
  std::string Cells(int row, int first, int last) const {
    std::string text;
    for (int column = first; column <= last; ++column)
      text.push_back(
          static_cast<char>(machine_->adapter().memory[(row - 1) * 160 + (column - 1) * 2]));
    return text;
  }
  std::uint8_t Attribute(int row, int column) const {
    return machine_->adapter().memory[(row - 1) * 160 + (column - 1) * 2 + 1];
  }

  // Queues each character as a keystroke of its own, a string of length one; '\r' is Enter.
  void Type(std::string_view text) {
    for (char c : text) host_.keys.emplace_back(1, c);
  }

  // Counts the key events in the host's log. The log grows over the whole test, so a test that
  // counts per round has to clear it or expect the sum.
  int KeysTaken() const {
    return static_cast<int>(
        std::count_if(host_.events.begin(), host_.events.end(),
                      [](const std::string& e) { return e.find(" key ") != std::string::npos; }));
  }

  fs::path root_;
  // Declared before machine_, so that it is destroyed after the machine that was constructed with
  // it.
  TestHost host_;
  std::unique_ptr<Machine> machine_;
};

// Pins the exact columns: name in 1 to 8, extension in 10 to 12, size ending in 21. The first row
// stays empty because the listing begins with a blank line.
TEST_F(CommandInterpreterTest, DirLayoutIsTheOneTheLoaderReadsBack) {
  MakeFile("PIC1.PIC", 16391);
  ClearText(0x77);  // invisible text, as the load dialog lists
  RunCommandLine(*machine_, "dir pic1.pic");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), " Volume in drive C has no label");
  EXPECT_EQ(Row(3), " Directory of  C:\\");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Cells(5, 1, 8), "PIC1    ");
  EXPECT_EQ(Cells(5, 9, 9), " ");
  EXPECT_EQ(Cells(5, 10, 12), "PIC");
  EXPECT_EQ(Cells(5, 17, 21), "16391");
  EXPECT_EQ(Row(5), "PIC1     PIC    16391  12-23-26   5:32a");
  EXPECT_TRUE(Row(6).starts_with("        1 File(s) ")) << Row(6);
  EXPECT_TRUE(Row(6).ends_with(" bytes free")) << Row(6);
  EXPECT_EQ(machine_->adapter().row, 7);
  EXPECT_EQ(machine_->adapter().column, 1);
  // The listing must leave the attributes alone. With 0x77 the foreground equals the background,
  // so the characters can be read from memory while nothing is visible.
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(Attribute(5, column), 0x77) << column;
}

// Covers the edges of the format: 17:05 becomes 5:05p and 0:10 becomes 12:10a, the month is padded
// with a blank but the day with a zero, and a folder has <DIR> in place of a size.
TEST_F(CommandInterpreterTest, DirListsFoldersSizesAndTimesInDosColumns) {
  MakeFile("AFTERNN.TXT", 5);
  fs::last_write_time(root_ / "drive" / "AFTERNN.TXT", LocalTime(2025, 1, 4, 17, 5));
  MakeFile("BIG.PIC", 116391);
  MakeFile("MIDNIGHT", 0);
  fs::last_write_time(root_ / "drive" / "MIDNIGHT", LocalTime(2026, 10, 9, 0, 10));
  fs::create_directory(root_ / "drive" / "Pics");
  fs::last_write_time(root_ / "drive" / "Pics", LocalTime(2026, 12, 23, 5, 32));
  RunCommandLine(*machine_, "DIR");
  EXPECT_EQ(Row(5), "AFTERNN  TXT        5   1-04-25   5:05p");
  EXPECT_EQ(Row(6), "BIG      PIC   116391  12-23-26   5:32a");
  EXPECT_EQ(Row(7), "MIDNIGHT            0  10-09-26  12:10a");
  EXPECT_EQ(Row(8), "PICS         <DIR>     12-23-26   5:32a");
  // The count includes folders: three files and PICS make 4. In a subfolder the entries "." and
  // ".." count too, hence 2 for the empty PICS below.
  EXPECT_TRUE(Row(9).starts_with("        4 File(s) ")) << Row(9);

  ClearText(0x07);
  RunCommandLine(*machine_, "dir pics");
  EXPECT_EQ(Row(3), " Directory of  C:\\PICS");
  EXPECT_TRUE(Row(5).starts_with(".            <DIR>")) << Row(5);
  EXPECT_TRUE(Row(6).starts_with("..           <DIR>")) << Row(6);
  EXPECT_TRUE(Row(7).starts_with("        2 File(s) ")) << Row(7);
}

// The heading is still written, but no count line follows the message. PIC1.PIC exists in the
// root, so the third name checks that a missing folder does not fall back to it, and the fourth
// that a trailing dot prevents a match.
TEST_F(CommandInterpreterTest, DirOfNothingSaysFileNotFound) {
  MakeFile("PIC1.PIC", 16391);
  for (const char* line :
       {"dir nosuch.pic", "dir *.txt", "dir nosuch\\pic1.pic", "dir pic1.pic."}) {
    ClearText(0x07);
    RunCommandLine(*machine_, line);
    EXPECT_EQ(Row(2), " Volume in drive C has no label") << line;
    EXPECT_EQ(Row(5), "File not found") << line;
    EXPECT_EQ(Row(6), "") << line;
  }
}

TEST_F(CommandInterpreterTest, SwitchesMayBeGluedToTheName) {
  MakeFile("PIC1.PIC", 16391);
  // A second file shows that the name still narrows the listing when a switch is glued to it;
  // otherwise PIC2 would join PIC1 on row 5.
  MakeFile("PIC2.PIC", 16391);
  fs::create_directory(root_ / "drive" / "PICS");
  MakeFile("PICS/INNER.PIC", 7);
  for (const char* line : {"dir pic1.pic/w", "dir/w pic1.pic", "dir pic1.pic /W"}) {
    ClearText(0x07);
    RunCommandLine(*machine_, line);
    EXPECT_EQ(Row(5), "PIC1     PIC") << line;
  }
  // A slash that starts no switch separates folders.
  ClearText(0x07);
  RunCommandLine(*machine_, "dir pics/inner.pic");
  EXPECT_EQ(Row(3), " Directory of  C:\\PICS");
  EXPECT_EQ(Cells(5, 1, 21), "INNER    PIC        7");
}

// Each entry takes 16 columns, 12 for name and extension and 4 blanks, so five fill the 80
// columns. The seven entries here split into five and two, and a folder's name stands in brackets.
TEST_F(CommandInterpreterTest, WideListingPutsFiveEntriesOnALine) {
  for (const char* name : {"A.PIC", "B.PIC", "C.TXT", "D", "E.PIC", "F.PIC"}) MakeFile(name, 3);
  fs::create_directory(root_ / "drive" / "SUB");
  RunCommandLine(*machine_, "dir/w");
  EXPECT_EQ(Row(5), "A        PIC    B        PIC    C        TXT    D               E        PIC");
  EXPECT_EQ(Row(6), "F        PIC    [SUB]");
  EXPECT_TRUE(Row(7).starts_with("        7 File(s) ")) << Row(7);
}

// A pause comes after 23 lines, and only if another line follows. With 18 files there are 4 + 18 +
// 1 = 23 lines and no pause, with 19 there are 24 and one pause; 41 files make 46 lines and one
// pause, 42 make 47 and two.
TEST_F(CommandInterpreterTest, PauseWaitsForOneKeyAfterEachScreenful) {
  struct Case {
    int files;
    int pauses;
  };
  // Lines written: four of heading, one per file, the count line.
  for (const Case c : {Case{18, 0}, Case{19, 1}, Case{41, 1}, Case{42, 2}}) {
    fs::remove_all(root_ / "drive");
    fs::create_directory(root_ / "drive");
    for (int i = 0; i < c.files; ++i) {
      std::string name(1, 'F');
      // Counting from 100 keeps every number at three digits, so name order is also numeric order.
      name += std::to_string(100 + i);
      name += ".PIC";
      MakeFile(name, 1);
    }
    ClearText(0x07);
    host_.events.clear();
    host_.screensAtWait.clear();
    // More keys than any case needs, so a surplus pause would show up as a key too many taken
    // rather than as a run without input.
    host_.keys = {"a", "b", "c"};
    RunCommandLine(*machine_, "dir /p");
    EXPECT_EQ(KeysTaken(), c.pauses) << c.files;
    EXPECT_EQ(host_.keys.size(), 3u - c.pauses) << c.files;
    char count[32];
    std::snprintf(count, sizeof count, "%9d File(s)", c.files);
    // The cursor rests on the row below the last line written, so the count line is one row above
    // it.
    EXPECT_TRUE(Row(machine_->adapter().row - 1).starts_with(count)) << c.files;
    // Each pause comes when the screen is full: nothing unseen has scrolled away.
    ASSERT_EQ(host_.screensAtWait.size(), static_cast<std::size_t>(c.pauses));
    if (c.pauses > 0) {
      const auto& first = host_.screensAtWait[0];
      EXPECT_EQ(RowOf(first, 2), " Volume in drive C has no label");
      // Four heading lines and F100 to F118 fill rows 1 to 23, which leaves row 24 for the prompt.
      EXPECT_TRUE(RowOf(first, 23).starts_with("F118     PIC")) << RowOf(first, 23);
      EXPECT_EQ(RowOf(first, 24), "Strike a key when ready . . .");
    }
    if (c.pauses > 1) {
      const auto& second = host_.screensAtWait[1];
      // The first prompt has scrolled to the top; the 23 lines F119 to F141 follow in rows 2 to
      // 24, and the second prompt takes row 25.
      EXPECT_EQ(RowOf(second, 1), "Strike a key when ready . . .");
      EXPECT_TRUE(RowOf(second, 2).starts_with("F119     PIC")) << RowOf(second, 2);
      EXPECT_EQ(RowOf(second, 25), "Strike a key when ready . . .");
    }
  }
}

// Each row gets its own letter and attribute, A and 1 up to Y and 25, so after a scroll every row
// shows where it came from.
TEST_F(CommandInterpreterTest, TeletypeWritesKeepsAttributesAndScrollsAllRows) {
  Adapter& a = machine_->adapter();
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= 80; ++column) {
      a.memory[(row - 1) * 160 + (column - 1) * 2] = static_cast<std::uint8_t>('A' + row - 1);
      a.memory[(row - 1) * 160 + (column - 1) * 2 + 1] = static_cast<std::uint8_t>(row);
    }
  a.memory[24 * 160 + 9 * 2 + 1] = 0x1E;  // the cell under the cursor on row 25
  a.row = 25;
  a.column = 10;
  TeletypeOutput(*machine_, '*');
  EXPECT_EQ(Cells(25, 10, 10), "*");
  EXPECT_EQ(Attribute(25, 10), 0x1E);
  EXPECT_EQ(a.column, 11);
  // Back onto the cell marked 0x1E: the row a scroll opens takes the attribute under the cursor,
  // not the 25 of the rest of the old bottom row.
  a.column = 10;
  TeletypeOutput(*machine_, '\n');
  EXPECT_EQ(a.row, 25);
  // A line feed moves down only; going back to column 1 takes a carriage return.
  EXPECT_EQ(a.column, 10);
  EXPECT_EQ(Row(1), std::string(80, 'B'));
  EXPECT_EQ(Attribute(1, 1), 2);
  EXPECT_EQ(Row(23), std::string(80, 'X'));
  EXPECT_EQ(Row(24), std::string(9, 'Y') + "*" + std::string(70, 'Y'));
  EXPECT_EQ(Row(25), "");
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(Attribute(25, column), 0x1E) << column;

  // Behind the last column the next character wraps; CR and BS stay on the row.
  a.row = 3;
  // Column 81 is the state after writing in column 80: the wrap is put off until another character
  // arrives, so a full line does not scroll by itself.
  a.column = 81;
  TeletypeOutput(*machine_, '\r');
  EXPECT_EQ(a.row, 3);
  EXPECT_EQ(a.column, 1);
  TeletypeOutput(*machine_, '\b');
  EXPECT_EQ(a.column, 1);
  a.column = 81;
  TeletypeOutput(*machine_, '\b');
  EXPECT_EQ(a.column, 80);
  a.column = 81;
  TeletypeOutput(*machine_, 'q');
  EXPECT_EQ(a.row, 4);
  EXPECT_EQ(a.column, 2);
  EXPECT_EQ(Cells(4, 1, 1), "q");
  // Row 3 shows D, not C, since the scroll above moved every row up by one. The wrapped character
  // leaves this last cell untouched.
  EXPECT_EQ(Cells(3, 80, 80), "D");

  EXPECT_EQ(host_.bells, 0);
  TeletypeOutput(*machine_, 7);
  EXPECT_EQ(host_.bells, 1);
  EXPECT_EQ(a.column, 2);
  EXPECT_EQ(Cells(4, 2, 2), "E");
}

// In mode 2 a cell is 8 by 8 pixels at one bit each, so the last cell starts at x = 79 * 8 = 632,
// y = 24 * 8 = 192.
TEST_F(CommandInterpreterTest, TeletypeDrawsGlyphsOnTheGraphicsScreen) {
  Adapter& a = machine_->adapter();
  a.mode = 2;
  a.memory.fill(0);
  a.row = 25;
  a.column = 80;
  TeletypeOutput(*machine_, 'Z');
  const Glyph& z = CharacterRom()['Z'];
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(a.memory[Adapter::PixelByte(79 * 8, 192 + line)], z[line]) << line;
  EXPECT_EQ(a.column, 81);
  // The scroll moves the picture by 8 pixel lines, so Z goes from 192 to 184, and the freed lines
  // are cleared to 0 before W is drawn at the left.
  TeletypeOutput(*machine_, 'W');  // wraps: the screen scrolls up one cell row
  const Glyph& w = CharacterRom()['W'];
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(a.memory[Adapter::PixelByte(79 * 8, 184 + line)], z[line]) << line;
    EXPECT_EQ(a.memory[Adapter::PixelByte(0, 192 + line)], w[line]) << line;
    EXPECT_EQ(a.memory[Adapter::PixelByte(79 * 8, 192 + line)], 0) << line;
  }
  EXPECT_EQ(a.row, 25);
  EXPECT_EQ(a.column, 2);
}

// A command word has to match as a whole: "dirx" is not "dir" with something behind it. With the
// cursor in column 10 the message first moves to a new line, so row 3 stays empty.
TEST_F(CommandInterpreterTest, OtherCommandsAreBadCommands) {
  for (const char* line : {"viewer pixv", "zoomy magn", "dirx", "copy a b", "exit2"}) {
    ClearText(0x07);
    machine_->adapter().row = 3;
    machine_->adapter().column = 10;
    RunCommandLine(*machine_, line);
    EXPECT_EQ(Row(3), "") << line;
    EXPECT_EQ(Row(4), "Bad command or file name") << line;
    EXPECT_EQ(machine_->adapter().row, 5) << line;
    EXPECT_EQ(machine_->adapter().column, 1) << line;
  }
}

TEST_F(CommandInterpreterTest, ClsAndVer) {
  ClearText(0x1F);
  RunCommandLine(*machine_, "cls");
  for (int row = 1; row <= kTextRows; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Attribute(1, 1), 0x07);
  EXPECT_EQ(Attribute(25, 80), 0x07);
  EXPECT_EQ(machine_->adapter().row, 1);

  RunCommandLine(*machine_, "ver");
  // Row 2, because ver writes an empty line first, while cls left the cursor on row 1.
  EXPECT_EQ(Row(2), "Zumbrix command interpreter 1.00");
}

// The command word is taken in either case, but its launch word must match exactly: "PIXV",
// "pixv2" and the other program's word all lead to the usage text. The mode must not change and no
// key may be awaited.
TEST_F(CommandInterpreterTest, PictureProgramsWithoutTheirLaunchWordSayHowTheyAreStarted) {
  for (const char* line : {"view", "VIEW PIXV", "view pixv2", "zoom pixv", "Zoom", "zoom  magnx"}) {
    ClearText(0x07);
    machine_->adapter().row = 3;
    machine_->adapter().column = 10;
    const Adapter before = machine_->adapter();
    RunCommandLine(*machine_, line);
    const bool view = SameIgnoringCase(std::string_view(line).substr(0, 4), "view");
    EXPECT_EQ(Row(4), view ? "Zumbrix picture viewer" : "Zumbrix magnifier") << line;
    EXPECT_EQ(Row(5), view ? "Usage: VIEW pixv" : "Usage: ZOOM magn") << line;
    EXPECT_EQ(machine_->adapter().mode, before.mode) << line;
    EXPECT_EQ(KeysTaken(), 0) << line;
  }
}

TEST_F(CommandInterpreterTest, TheEmptyLineRunsTheUsersShellInTheDrive) {
  MakeFile("INDRIVE.TXT", 1);
  // An interactive shell reads and writes files in the home folder (its
  // history): here that is the test's own.
  const fs::path home = root_ / "home";
  fs::create_directories(home);
  testing::EnvironmentVariable homeVariable("HOME", home.c_str());
  struct Case {
    const char* shell;  // nullptr: SHELL not set
    const char* ran;    // what $0 shows
  };
  // An unset SHELL and an empty one both fall back to /bin/sh.
  for (const Case c :
       {Case{"/bin/bash", "/bin/bash"}, Case{nullptr, "/bin/sh"}, Case{"", "/bin/sh"}}) {
    SCOPED_TRACE(c.shell ? c.shell : "unset");
    testing::EnvironmentVariable shell("SHELL", c.shell);
    ClearText(0x07);
    Type("echo $0 $TERM\r");
    Type("ls\r");
    // The doubled backslash sends the four characters \033 to the shell, whose printf makes the
    // escape. The echoed command line therefore does not change the colour itself.
    Type("printf 'a\\033[31mb\\n'\r");
    Type("exit\r");
    RunCommandLine(*machine_, "");
    EXPECT_TRUE(host_.keys.empty());
    std::vector<std::string> rows;
    for (int row = 1; row <= kTextRows; ++row) rows.push_back(Row(row));
    // Gives the row that equals `text`, or 26 if there is none, which is why the checks compare
    // with kTextRows. Whole rows are compared, so the echo of a typed command behind its prompt
    // does not count as its output.
    const auto shown = [&rows](const std::string& text) {
      return std::find(rows.begin(), rows.end(), text) - rows.begin() + 1;
    };
    EXPECT_LE(shown(c.ran + std::string(" xterm-256color")), kTextRows);
    EXPECT_LE(shown("INDRIVE.TXT"), kTextRows);  // it runs in the drive's folder
    // The shell's colours reach the text screen: "b" in red on black.
    const int colours = static_cast<int>(shown("ab"));
    ASSERT_LE(colours, kTextRows);
    EXPECT_EQ(Attribute(colours, 1), 0x07);
    // The escape code 31 counts red as colour 1, while in a text attribute red is 4, so the number
    // has to be translated.
    EXPECT_EQ(Attribute(colours, 2), 0x04);
  }
}

TEST_F(CommandInterpreterTest, AShellThatCannotStartSaysSoAndReturns) {
  testing::EnvironmentVariable shell("SHELL", "/no/such/shell");
  machine_->adapter().row = 3;
  machine_->adapter().column = 10;
  // This key must still be unused afterwards: a shell that fails to start may not consume input.
  Type("x");
  RunCommandLine(*machine_, "");
  EXPECT_EQ(Row(4), "Cannot start the shell /no/such/shell: No such file or directory");
  EXPECT_EQ(KeysTaken(), 0);
}

TEST_F(CommandInterpreterTest, AShellLeftRunningWhenTheRunStopsIsEnded) {
  testing::EnvironmentVariable shell("SHELL", "/bin/sh");
  const fs::path pidFile = root_ / "drive" / "pid";
  // The shell writes its own process number into the drive, its working folder. No exit follows,
  // so the host runs out of keys while the shell still waits for input.
  Type("echo $$ > pid\r");
  EXPECT_THROW(RunCommandLine(*machine_, ""), RunStopped);
  std::ifstream in(pidFile);
  pid_t pid = 0;
  ASSERT_TRUE(in >> pid);
  // Gone, and reaped: no process of that number is left.
  EXPECT_NE(::kill(pid, 0), 0);
  // Signal 0 sends nothing and just asks whether the process exists. A child that has ended but
  // was not waited for would still be found, so ESRCH shows that it was reaped as well.
  EXPECT_EQ(errno, ESRCH);
}

// Each name carries shell syntax that would create the marker file if a host shell ever read it.
// It is tried as an argument of dir, as a whole command line and as a file to open, and the marker
// must be absent after each round.
TEST_F(CommandInterpreterTest, TypedNamesNeverReachAHostShell) {
  const fs::path marker = fs::temp_directory_path() / ("pwned_" + root_.filename().string());
  const std::string target = marker.string();
  const std::vector<std::string> names = {
      "x;touch " + target,      "x|touch " + target,     "$(touch " + target + ")",
      "`touch " + target + "`", "\"x\";touch " + target, "'x'&&touch " + target,
      "x&touch " + target,      "x>" + target,           "x\ntouch " + target,
  };
  for (const auto& name : names) {
    ClearText(0x07);
    RunCommandLine(*machine_, "dir " + name);
    EXPECT_EQ(Row(5), "File not found") << name;
    ClearText(0x07);
    RunCommandLine(*machine_, name);
    EXPECT_EQ(Row(1), "Bad command or file name") << name;
    EXPECT_FALSE(machine_->disk().CanOpenForReading(name)) << name;
    EXPECT_FALSE(fs::exists(marker)) << name;
  }
  // Characters DOS allows in names are matched literally.
  MakeFile("a$(b).pic", 16391);
  MakeFile("`x`.pic", 3);
  ClearText(0x07);
  RunCommandLine(*machine_, "dir a$(b).pic");
  EXPECT_EQ(Cells(5, 1, 21), "A$(B)    PIC    16391");
  EXPECT_TRUE(Row(6).starts_with("        1 File(s)")) << Row(6);
  ClearText(0x07);
  RunCommandLine(*machine_, "dir `x`.pic");
  EXPECT_EQ(Cells(5, 1, 21), "`X`      PIC        3");
  ClearText(0x07);
  RunCommandLine(*machine_, "dir $(ls).pic");
  EXPECT_EQ(Row(5), "File not found");
  EXPECT_FALSE(fs::exists(marker));
}

// A picture file of display memory patterned by `seed`, as the editor saves it.
std::string PictureBytes(int seed, char segmentHigh = '\xB8') {
  // The 7-byte BSAVE header: a marker byte, then segment, offset and length, low byte first, here
  // B800, 0 and 4000 hex or 16384. The lengths 2 and 4 are given because the literals hold zero
  // bytes, at which a plain conversion would stop.
  std::string bytes = std::string("\xFD\x00", 2) + segmentHigh + std::string("\x00\x00\x00\x40", 4);
  for (int i = 0; i < kDisplayBytes; ++i)
    bytes.push_back(static_cast<char>((i * seed + seed) & 0xFF));
  return bytes;
}

// Must use the same formula as PictureBytes, since the viewer's screen is compared with it. For
// seed 5 the bytes run 5, 10, 15 and so on, and byte 51 is 260 & 0xFF = 4.
DisplayMemory PatternedMemory(int seed) {
  DisplayMemory memory{};
  for (int i = 0; i < kDisplayBytes; ++i)
    memory[i] = static_cast<std::uint8_t>((i * seed + seed) & 0xFF);
  return memory;
}

// The characters of a text row drawn in inverse on the graphics screen.
std::string InverseRow(const DisplayMemory& memory, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    // The status line is dark on lit, so each byte is complemented to get the glyph's normal shape
    // before it is looked up.
    Glyph cell;
    for (int line = 0; line < 8; ++line)
      cell[line] =
          static_cast<std::uint8_t>(~memory[Adapter::PixelByte(column * 8, (row - 1) * 8 + line)]);
    text.push_back(static_cast<char>(MatchGlyph(cell)));
  }
  return text;
}

// `rows` counts pixel lines, not text rows: 192 leaves out just the last text row. A byte holds 8
// pixels, hence the step in x.
bool SameAbove(const DisplayMemory& a, const DisplayMemory& b, int rows) {
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 640; x += 8)
      if (a[Adapter::PixelByte(x, y)] != b[Adapter::PixelByte(x, y)]) return false;
  return true;
}

TEST_F(CommandInterpreterTest, TheViewerStepsThroughThePictureFilesInNameOrder) {
  std::ofstream(root_ / "drive" / "C.PIC", std::ios::binary) << PictureBytes(3);
  // Written after C.PIC, so that the order in which the files were made differs from the order of
  // their names.
  std::ofstream(root_ / "drive" / "A.PIC", std::ios::binary) << PictureBytes(5);
  // Not pictures to "Load a picture": the wrong segment, too short, a folder.
  std::ofstream(root_ / "drive" / "B.PIC", std::ios::binary) << PictureBytes(7, '\0');
  std::ofstream(root_ / "drive" / "D.PIC", std::ios::binary) << PictureBytes(9).substr(0, 100);
  fs::create_directory(root_ / "drive" / "E.PIC");
  const Adapter before = machine_->adapter();
  // Keys without a character are two-character strings, a zero followed by the key's code.
  const std::string right{'\0', 'M'}, left{'\0', 'K'}, pageDown{'\0', 'Q'};
  host_.keys = {right, right, " ", left, pageDown, "\x1b"};
  RunCommandLine(*machine_, "view pixv");
  EXPECT_TRUE(host_.keys.empty());
  struct Shown {
    int seed;
    bool status;
  };
  // The screens as each key is awaited, so entry i precedes key i: A, Right to C, Right again
  // stays on C with a bell, Space hides the status line, Left to A, Page Down to C. Esc then ends
  // the viewer and leaves no further screen.
  const Shown shown[] = {{5, true}, {3, true}, {3, true}, {3, false}, {5, false}, {3, false}};
  ASSERT_EQ(host_.screensAtWait.size(), std::size(shown));
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    SCOPED_TRACE(i);
    const DisplayMemory& screen = host_.screensAtWait[i];
    const DisplayMemory picture = PatternedMemory(shown[i].seed);
    if (!shown[i].status) {
      EXPECT_TRUE(screen == picture);
      continue;
    }
    // The picture above the status line, which names the file.
    EXPECT_TRUE(SameAbove(screen, picture, 192));
    const std::string status = InverseRow(screen, 25);
    EXPECT_TRUE(status.starts_with(shown[i].seed == 5 ? " A.PIC   1 of 2" : " C.PIC   2 of 2"))
        << status;
    EXPECT_TRUE(status.ends_with("Esc: back ")) << status;
  }
  EXPECT_EQ(host_.bells, 1);  // Right on the last picture
  // Back on the screen it found.
  EXPECT_EQ(machine_->adapter().mode, 0);
  EXPECT_TRUE(machine_->adapter().memory == before.memory);
}

TEST_F(CommandInterpreterTest, TheViewerWithoutPictureFilesSaysSoOnAScreenOfItsOwn) {
  // Exactly as long as a picture file, so its size alone must not make it one.
  MakeFile("NOTE.TXT", 16391);
  // Whatever screen it is started from, text in the middle of it or graphics.
  for (const int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Adapter& a = machine_->adapter();
    a.mode = mode;
    // A fill that is neither blank nor 0x07 exposes any cell the message screen fails to clear and
    // any byte not restored afterwards.
    a.memory.fill(0x3A);
    a.row = 15;
    a.column = 33;
    const Adapter before = a;
    host_.keys = {"x"};
    host_.screensAtWait.clear();
    RunCommandLine(*machine_, "view pixv");
    ASSERT_EQ(host_.screensAtWait.size(), 1u);
    const DisplayMemory& shown = host_.screensAtWait[0];
    EXPECT_EQ(RowOf(shown, 1), "No picture files");
    EXPECT_EQ(RowOf(shown, 2), "Strike a key when ready . . .");
    for (int row = 3; row <= kTextRows; ++row) EXPECT_EQ(RowOf(shown, row), "") << row;
    for (int cell = 0; cell < 80 * kTextRows; ++cell)
      ASSERT_EQ(shown[2 * cell + 1], 0x07) << cell;  // light grey on black throughout
    // After the key, the screen it was started from.
    EXPECT_EQ(a.mode, mode);
    EXPECT_TRUE(a.memory == before.memory);
    EXPECT_EQ(a.row, 15);
    EXPECT_EQ(a.column, 33);
  }
  // One key for each of the two rounds, as the event log is not cleared between them.
  EXPECT_EQ(KeysTaken(), 2);
}

// The piece is x 0 to 80 and y 0 to 40. The lit surroundings would show up in the enlargement if
// it reached one pixel too far.
TEST_F(CommandInterpreterTest, TheMagnifierEnlargesTheTopLeftPieceWithAFaintGrid) {
  Adapter& a = machine_->adapter();
  a.mode = 2;
  a.memory.fill(0);
  // The piece patterned, everything around it set.
  const auto piece = [](int x, int y) { return (x * 3 + y * 5) % 7 < 3; };
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if (x > 80 || y > 40 || piece(x, y))
        a.memory[Adapter::PixelByte(x, y)] |= Adapter::PixelMask(x);
  const Adapter before = a;
  host_.keys = {"x"};
  RunCommandLine(*machine_, "zoom magn");
  ASSERT_EQ(host_.screensAtWait.size(), 1u);
  const DisplayMemory& zoomed = host_.screensAtWait[0];
  const auto at = [&zoomed](int x, int y) { return testing::MemoryPixel(zoomed, x, y) == 1; };
  // 81 x 41 cells of 7 x 4 from (36, 18); the grid a dot at each cell's top
  // left corner and along the right and bottom edge of the whole, lit over
  // the background, so that the piece's own pixels are what shows.
  constexpr int kLeft = 36, kTop = 18, kRight = kLeft + 81 * 7, kBottom = kTop + 41 * 4;
  int gridDots = 0, backgroundPixels = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The enlargement spans x 36 to 603 and y 18 to 182, edges included; everything outside must
      // be dark.
      if (x < kLeft || x > kRight || y < kTop || y > kBottom) {
        ASSERT_FALSE(at(x, y)) << x << "," << y;
        continue;
      }
      const int dx = x - kLeft, dy = y - kTop;
      // The right and bottom edges carry grid dots but no cells. At x = 603, dx / 7 is 81, one
      // past the piece, so the bounds are checked before the pattern is asked.
      const bool cell = x < kRight && y < kBottom && piece(dx / 7, dy / 4);
      const bool corner = dx % 7 == 0 && dy % 4 == 0;
      ASSERT_EQ(at(x, y), cell || corner) << x << "," << y;
      if (!cell) {
        // Dots on lit cells cannot be seen, so just the background is counted. One dot in a cell
        // of 7 * 4 = 28 pixels is about 3.6 percent, below the limit of 5.
        ++backgroundPixels;
        gridDots += corner;
      }
    }
  }
  // Faint: a few dots in a hundred of the background.
  EXPECT_LT(gridDots * 100, backgroundPixels * 5);
  EXPECT_TRUE(a.memory == before.memory);  // after the key, the screen as it was
  EXPECT_EQ(a.mode, 2);
}

}  // namespace
}  // namespace zumbrix::platform
