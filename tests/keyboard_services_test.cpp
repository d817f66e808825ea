// The keyboard services and line input.
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace zumbrix::testing {
namespace {

using namespace std::string_literals;

// Keys reach the services by two routes here: `host.keys` queues what a wait will be given, one
// string per key, while `Type` puts a key straight into the buffer that polls read and a flush
// empties. GoogleTest builds the fixture anew for each test, so no held scan code or cursor
// position carries over.
class Keyboard : public ::testing::Test, public ServicesFixture {};

TEST_F(Keyboard, WaitKeyHandsAnExtendedKeyOverInTwoCalls) {
  // The `s` suffix matters: as a plain literal, "\0H" would end at its leading zero and give an
  // empty string.
  host.keys = {"\0H"s, "x"};
  EXPECT_EQ(sv.WaitKey(), "\0"s);
  const int readsBefore = host.emptyReads;
  EXPECT_EQ(sv.WaitKey(), "H");
  EXPECT_EQ(host.emptyReads, readsBefore);  // no waiting for the held scan code
  EXPECT_EQ(sv.WaitKey(), "x");
}

TEST_F(Keyboard, PollKeyReturnsWholeKeyStringsOrNothing) {
  EXPECT_EQ(sv.PollKey(), "");
  machine.keyboard().Type("\0;"s);
  EXPECT_EQ(sv.PollKey(), "\0;"s);
  EXPECT_EQ(sv.PollKey(), "");
  EXPECT_EQ(host.events.back(), "0 key {F1}");
}

// A poll reads only the buffer: the scan code WaitKey held back is the next
// wait's, handed out at once, however many polls come between.
TEST_F(Keyboard, APollLeavesAHeldScanCodeForTheNextWait) {
  machine.keyboard().Type("\0P"s);
  EXPECT_EQ(sv.WaitKey(), "\0"s);
  EXPECT_EQ(sv.PollKey(), "");
  // "P" was typed before "x" yet comes out after it, since the poll passes over the held code.
  machine.keyboard().Type("x");
  EXPECT_EQ(sv.PollKey(), "x");
  EXPECT_EQ(sv.WaitKey(), "P");
  host.keys = {"y"};
  EXPECT_EQ(sv.WaitKey(), "y");
}

TEST_F(Keyboard, FlushDropsTypedAheadKeysButNotAHeldScanCode) {
  machine.keyboard().Type("\0P"s);
  EXPECT_EQ(sv.WaitKey(), "\0"s);
  machine.keyboard().Type("a");
  machine.keyboard().Type("b");
  sv.FlushKeyboard();
  EXPECT_TRUE(machine.keyboard().Empty());
  EXPECT_EQ(sv.WaitKey(), "P");
}

TEST_F(Keyboard, TheBufferHoldsFifteenKeys) {
  // Of the twenty keys "a" to "t", the last five find the buffer full and are dropped; the fifteen
  // already there stay in order.
  for (int i = 0; i < 20; ++i) machine.keyboard().Type(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(machine.keyboard().Size(), 15u);
  std::string taken;
  while (!machine.keyboard().Empty()) taken += sv.PollKey();
  EXPECT_EQ(taken, "abcdefghijklmno");
}

// Splits plain text into one key per character, "\r" included. An extended key can't go through
// here, as its two bytes would become two separate keys.
std::deque<std::string> Typed(const std::string& text) {
  std::deque<std::string> keys;
  for (const char c : text) keys.push_back(std::string(1, c));
  return keys;
}

struct EntryCase {
  const char* typed;
  const char* entry;
};

TEST_F(Keyboard, ReadLineTakesTheEntryOutOfTheLine) {
  // Blanks around an entry go and those inside stay; quotes let a comma through, and a quote left
  // open runs to the end of the line.
  const EntryCase cases[] = {
      {"  abc  \r", "abc"},         {"\"ab,cd\"\r", "ab,cd"}, {"\r", ""},
      {"\t x y \r", "x y"},         {"\"open\r", "open"},     {"\"q\"   \r", "q"},
      {"MiXeD.Pic\r", "MiXeD.Pic"},
  };
  for (const auto& c : cases) {
    host.keys = Typed(c.typed);
    EXPECT_EQ(sv.ReadLine("", true), c.entry) << c.typed;
  }
}

TEST_F(Keyboard, MoreThanBlanksAfterTheEntryAsksAgain) {
  sv.MoveCursor(3, 1);
  // The unquoted comma ends the entry at "ab", and the "cd" left over gets the line refused; "ok"
  // answers the second prompt.
  host.keys = Typed("ab,cd\rok\r");
  EXPECT_EQ(sv.ReadLine("Name", true), "ok");
  EXPECT_EQ(Row(3).substr(0, 11), "Name? ab,cd");
  EXPECT_EQ(Row(5).substr(0, 15), "Redo from start");
  EXPECT_EQ(Row(6).substr(0, 8), "Name? ok");
  EXPECT_EQ(machine.adapter().row, 7);
  host.keys = Typed("\"a\"b\rz\r");
  EXPECT_EQ(sv.ReadLine("", false), "z");
}

TEST_F(Keyboard, ReadLineEditingKeys) {
  struct EditCase {
    std::deque<std::string> keys;
    const char* entry;
  };
  const std::string left = "\0K"s, right = "\0M"s, home = "\0G"s, end = "\0O"s, del = "\0S"s,
                    ins = "\0R"s;
  // Left after "ac" puts the cursor on "c", so "b" replaces it, or goes before it once Ins is
  // pressed. In the last case Backspace and Left at the start of an empty line change nothing.
  const EditCase cases[] = {
      {{"a", "c", left, "b", "\r"}, "ab"},        // overwriting at first
      {{"a", "c", left, ins, "b", "\r"}, "abc"},  // Ins switches to inserting
      {{"a", "b", "c", "\b", "\r"}, "ab"},
      {{"a", "b", "c", home, del, "\r"}, "bc"},
      {{"a", "b", home, end, "c", "\r"}, "abc"},
      {{"a", "b", home, right, "\b", "\r"}, "b"},
      {{"x", "y", "\x1b", "z", "\r"}, "z"},  // Esc clears the line
      {{"\b", left, "q", "\r"}, "q"},
  };
  for (const auto& c : cases) {
    host.keys = c.keys;
    EXPECT_EQ(sv.ReadLine("", false), c.entry);
  }
}

TEST_F(Keyboard, ReadLineEchoesWhatIsLeftOnTheScreen) {
  sv.SetTextColour(9, 7);
  sv.MoveCursor(22, 10);
  host.keys = {"a", "b", "c", "\b", "\b", "X", "\r"};
  EXPECT_EQ(sv.ReadLine("", true), "aX");
  // With `true` the prompt gets "? " in columns 10 and 11, so "X" lands in column 13 and the
  // erased "c" leaves column 14 blank.
  EXPECT_EQ(Row(22).substr(9, 6), "? aX  ");
  EXPECT_EQ(Attr(22, 13), 0x79);
  EXPECT_EQ(machine.adapter().row, 23);
}

TEST_F(Keyboard, ReadLineKeepsAtMost255Characters) {
  host.keys = Typed(std::string(300, 'k') + "\r");
  EXPECT_EQ(sv.ReadLine("", false), std::string(255, 'k'));
}

TEST_F(Keyboard, ALongLineWrapsAndScrollsTheTextViewport) {
  // Columns 70 to 80 take eleven of the twenty letters and nine wrap; two scrolls then lift the
  // first part from row 24 to row 22.
  sv.MoveCursor(24, 70);
  host.keys = Typed(std::string(20, 'w') + "\r");
  EXPECT_EQ(sv.ReadLine("", false), std::string(20, 'w'));
  // The line wrapped onto a scrolled row 24, and Enter scrolled once more.
  EXPECT_EQ(Row(22).substr(69), std::string(11, 'w'));
  EXPECT_EQ(Row(23).substr(0, 10), std::string(9, 'w') + " ");
  EXPECT_EQ(machine.adapter().row, 24);
}

TEST_F(Keyboard, GraphicsScreenInputMarksTheCellAndLeavesTheText) {
  sv.SetScreenMode(2);
  sv.MoveCursor(5, 5, std::nullopt, 1, 31);
  host.keys = Typed("hi\r");
  EXPECT_EQ(sv.ReadLine("", false), "hi");
  EXPECT_EQ(sv.ReadScreenChar(5, 5), 'h');
  EXPECT_EQ(sv.ReadScreenChar(5, 6), 'i');
  EXPECT_EQ(sv.ReadScreenChar(5, 7), 32);  // the input cursor was removed
}

}  // namespace
}  // namespace zumbrix::testing
