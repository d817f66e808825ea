// The display modes and the text screen services.
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace zumbrix::testing {
namespace {

// Checks the text services by what they leave in the adapter, on a machine built afresh for each
// test. A test places the cursor and prints through the services, then reads characters and
// attributes back from display memory and the position from the adapter. Rows and columns count
// from 1, and an attribute holds the background in its high half and the foreground in its low
// half. Refused calls are told apart by failure number: 5 for a bad argument or mode, 6 for a
// number too large.
class TextScreen : public ::testing::Test, public ServicesFixture {
 protected:
  const platform::Adapter& a() const { return machine.adapter(); }
  void At(int row, int column) { sv.MoveCursor(row, column); }
  // Read straight from the adapter, so it can report column 81, a pending wrap, which MoveCursor
  // refuses as an argument.
  std::pair<int, int> Position() const { return {a().row, a().column}; }
};

TEST_F(TextScreen, LongTextAfterColumnOneStartsANewLine) {
  // Text mode takes 40 columns when entered from mode 1, so the switch through it sets the width.
  sv.SetScreenMode(1);
  sv.SetScreenMode(0);
  ASSERT_EQ(a().columns, 40);
  At(3, 9);
  // From column 9 the 40 characters would not fit, so they start on row 4. They fill it exactly,
  // yet the line end moves down only one row: "next" lands on row 5, not row 6.
  sv.PrintLine(std::string(40, 'x'));
  EXPECT_EQ(Row(3), std::string(40, ' '));
  EXPECT_EQ(Row(4), std::string(40, 'x'));
  sv.PrintText("next");
  EXPECT_EQ(Row(5).substr(0, 4), "next");
}

TEST_F(TextScreen, AFullRowLeavesTheWrapPendingAndRow24Scrolls) {
  At(1, 1);
  sv.PrintText("top");
  At(24, 1);
  sv.PrintText(std::string(80, 'a'));
  EXPECT_EQ(Position(), std::make_pair(24, 81));
  EXPECT_EQ(Row(1).substr(0, 3), "top");  // nothing scrolled yet
  // The line end uses up the pending wrap instead of adding to it, so the screen moves up once:
  // the row of a's goes to row 23 and "top" is lost.
  sv.PrintLine("");
  EXPECT_EQ(Position(), std::make_pair(24, 1));
  EXPECT_EQ(Row(23), std::string(80, 'a'));
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Row(1).substr(0, 3), "   ");
}

TEST_F(TextScreen, Row25NeverScrolls) {
  At(25, 1);
  sv.PrintText("bottom");
  At(2, 1);
  sv.PrintText("second");
  At(25, 7);
  // A line end on row 25 scrolls rows 1 to 24 and puts the cursor on row 24; "second" moves from
  // row 2 to row 1 while "bottom" stays.
  sv.PrintLine("");
  EXPECT_EQ(Position(), std::make_pair(24, 1));
  EXPECT_EQ(Row(1).substr(0, 6), "second");
  EXPECT_EQ(Row(25).substr(0, 6), "bottom");
}

TEST_F(TextScreen, ScrollingBlanksInTheCurrentAttribute) {
  sv.SetTextColour(1, 3);
  At(24, 1);
  sv.PrintLine("x");
  // Nothing was printed at column 40, so its attribute can only come from the scroll's blanking.
  EXPECT_EQ(Attr(24, 40), 0x31);
  EXPECT_EQ(Attr(23, 1), 0x31);
}

TEST_F(TextScreen, CharacterAtTheWrapPositionGoesToTheNextRow) {
  At(5, 79);
  sv.PrintText("ab");
  sv.PrintText("c");
  EXPECT_EQ(Char(5, 79), 'a');
  EXPECT_EQ(Char(5, 80), 'b');
  EXPECT_EQ(Char(6, 1), 'c');
  // Empty text must not move the cursor on from where "c" left it.
  sv.PrintText("");
  EXPECT_EQ(Position(), std::make_pair(6, 2));
}

TEST_F(TextScreen, TabToMovesForwardOrStartsANewLine) {
  At(3, 5);
  sv.TabTo(10);
  EXPECT_EQ(Position(), std::make_pair(3, 10));
  sv.TabTo(4);
  EXPECT_EQ(Position(), std::make_pair(4, 4));
  sv.TabTo(0);  // below 1 counts as 1, and column 4 is beyond it
  EXPECT_EQ(Position(), std::make_pair(5, 1));
  sv.TabTo(85);  // 85 counts as 5 on 80 columns
  EXPECT_EQ(Position(), std::make_pair(5, 5));
  // Cells passed over are overwritten with blanks.
  At(6, 1);
  sv.PrintText("abcdef");
  At(6, 2);
  // Moving from column 2 to column 5 blanks columns 2 to 4; the target cell itself keeps its "e".
  sv.TabTo(5);
  EXPECT_EQ(Row(6).substr(0, 6), "a   ef");
}

TEST_F(TextScreen, ModeZeroTakesItsWidthFromTheModeBefore) {
  sv.SetScreenMode(1);
  sv.SetScreenMode(0);
  EXPECT_EQ(a().columns, 40);
  // Asking for mode 0 while in it must not fall back to 80 columns.
  sv.SetScreenMode(0);
  EXPECT_EQ(a().columns, 40);
  sv.SetScreenMode(2);
  sv.SetScreenMode(0);
  EXPECT_EQ(a().columns, 80);
}

TEST_F(TextScreen, TheModeInForceChangesNothing) {
  sv.SetTextColour(4, 1);
  At(7, 9);
  sv.PrintText("kept");
  // Emptied here so that the check below sees only events from the repeated mode call.
  host.events.clear();
  sv.SetScreenMode(0);
  EXPECT_EQ(Row(7).substr(8, 4), "kept");
  EXPECT_EQ(Position(), std::make_pair(7, 13));
  sv.PrintText("x");
  EXPECT_EQ(Attr(7, 13), 0x14);
  EXPECT_TRUE(host.events.empty());

  sv.SetScreenMode(2);
  // A marker byte: it outlives a repeated mode 2, but is cleared when the mode is left and entered
  // again.
  machine.adapter().memory[100] = 0x5A;
  sv.SetScreenMode(2);
  EXPECT_EQ(a().memory[100], 0x5A);
  sv.SetScreenMode(0);
  sv.SetScreenMode(2);
  EXPECT_EQ(a().memory[100], 0);
}

TEST_F(TextScreen, ARealSwitchResetsScreenPositionAndAttribute) {
  sv.SetTextColour(14, 1);
  At(9, 9);
  sv.SetScreenMode(2);
  // The leading 0 is the host's clock, which has not moved.
  EXPECT_EQ(host.events.back(), "0 mode 2 80");
  EXPECT_EQ(a().colourSelect, 15);
  EXPECT_EQ(Position(), std::make_pair(1, 1));
  sv.SetScreenMode(0);
  EXPECT_EQ(Position(), std::make_pair(1, 1));
  EXPECT_EQ(Char(12, 40), ' ');
  EXPECT_EQ(Attr(12, 40), 0x07);
  sv.PrintText("a");
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(FailureOf([&] { sv.SetScreenMode(3); }), 5);
}

struct ColourCase {
  int foreground, background, border;
  unsigned char attribute;
};

TEST_F(TextScreen, TextColourMakesTheAttribute) {
  // Foregrounds from 16 up set the top bit: 25 is 16 + 9, so on background 7 it gives 0x80 + 0x70
  // + 9 = 0xF9. Only the background's low three bits reach the attribute, so 15 gives 0x70.
  const ColourCase cases[] = {
      {25, 7, 7, 0xF9}, {0, 15, 0, 0x70}, {16, 7, 7, 0xF0}, {31, 0, 0, 0x8F},
      {7, 0, 0, 0x07},  {1, 3, 3, 0x31},  {18, 7, 7, 0xF2},
  };
  for (const auto& c : cases) {
    sv.SetTextColour(c.foreground, c.background, c.border);
    At(1, 1);
    sv.PrintText("x");
    EXPECT_EQ(Attr(1, 1), c.attribute) << c.foreground << " on " << c.background;
  }
  sv.SetTextColour(3, 9, 2);
  // Background 9 has bit 8 set, which joins border 2 to make 10.
  EXPECT_EQ(a().border, 10);  // the intensity bit of a bright background
  // Left-out values keep their setting.
  sv.SetTextColour(20, 2);
  sv.SetTextColour(std::nullopt, 5);
  sv.PrintText("y");
  // Foreground 20 stays when only the background changes: 0x80 + 0x50 + 4 = 0xD4. The "y" is in
  // column 2, after the loop's last "x".
  EXPECT_EQ(Attr(1, 2), 0xD4);
}

TEST_F(TextScreen, BadColoursAndGraphicsScreenFailWithoutChange) {
  sv.SetTextColour(2, 7, 7);
  // Each case has just one value out of range, so a missing check on any of the three arguments
  // shows up.
  const ColourCase bad[] = {{32, 0, 0, 0}, {-1, 0, 0, 0}, {1, 16, 0, 0}, {1, 0, 16, 0}};
  for (const auto& c : bad)
    EXPECT_EQ(FailureOf([&] { sv.SetTextColour(c.foreground, c.background, c.border); }), 5);
  sv.PrintText("x");
  // Printing after the refused calls shows that the colours set first, 2 on 7, are still in force.
  EXPECT_EQ(Attr(1, 1), 0x72);
  EXPECT_EQ(a().border, 7);
  sv.SetScreenMode(2);
  // These colours are valid in text mode; here the graphics mode alone makes the call fail.
  EXPECT_EQ(FailureOf([&] { sv.SetTextColour(1, 0); }), 5);
}

TEST_F(TextScreen, MoveCursorChecksEveryArgument) {
  At(25, 80);
  EXPECT_EQ(Position(), std::make_pair(25, 80));
  // The later arguments are the cursor's visibility, first line and last line. The final case
  // fails because a last line is given without a first.
  const std::function<void()> bad[] = {
      [&] { sv.MoveCursor(26, 1); },
      [&] { sv.MoveCursor(0, 1); },
      [&] { sv.MoveCursor(1, 81); },
      [&] { sv.MoveCursor(1, 0); },
      [&] { sv.MoveCursor(1, 1, 2); },
      [&] { sv.MoveCursor(1, 1, 1, 32, 1); },
      [&] { sv.MoveCursor(1, 1, 1, std::nullopt, 7); },
  };
  for (const auto& call : bad) EXPECT_EQ(FailureOf(call), 5);
  EXPECT_EQ(Position(), std::make_pair(25, 80));
  // A left-out row keeps its value, and a first line given alone becomes the last line too.
  sv.MoveCursor(std::nullopt, 3, 0, 14);
  EXPECT_EQ(Position(), std::make_pair(25, 3));
  EXPECT_FALSE(a().cursorVisible);
  EXPECT_EQ(a().cursorFirst, 14);
  EXPECT_EQ(a().cursorLast, 14);
  sv.MoveCursor(std::nullopt, std::nullopt, 1, 1, 31);
  EXPECT_TRUE(a().cursorVisible);
  EXPECT_EQ(a().cursorLast, 31);
}

TEST_F(TextScreen, RealsAreRoundedHalfToEvenAndOverflowIsFailure6) {
  sv.MoveCursor(2.5, 3.5);
  EXPECT_EQ(Position(), std::make_pair(2, 4));
  sv.MoveCursor(4.4999, 0.5000001);
  EXPECT_EQ(Position(), std::make_pair(4, 1));
  // The 16-bit range is checked before the row limit, so this is failure 6 rather than 5.
  EXPECT_EQ(FailureOf([&] { sv.MoveCursor(40000, 1); }), 6);
  EXPECT_EQ(FailureOf([&] { sv.TabTo(-32768.6); }), 6);
  // Rounding comes before the range check: -32768.4 becomes -32768 and fits, while -32768.6 above
  // becomes -32769 and does not.
  EXPECT_EQ(sv.Integer(-32768.4), -32768);
}

TEST_F(TextScreen, ClearScreenBlanksInTheAttributeAndHomes) {
  sv.SetTextColour(1, 3);
  At(25, 5);
  sv.PrintText("x");
  sv.ClearScreen(1);  // the graphics viewport only: nothing on text
  EXPECT_EQ(Char(25, 5), 'x');
  sv.ClearScreen();
  EXPECT_EQ(Position(), std::make_pair(1, 1));
  // Unlike scrolling, clearing reaches row 25 as well.
  for (int row : {1, 13, 25}) {
    EXPECT_EQ(Char(row, 5), ' ');
    EXPECT_EQ(Attr(row, 80), 0x31);
  }
}

TEST_F(TextScreen, PrintNumberFormats) {
  sv.PrintNumber(7);
  sv.PrintNumber(-3);
  sv.PrintNumber(0);
  sv.PrintNumber(0.5);
  // A number takes a leading space or a minus sign and one trailing space, and 0.5 loses its zero.
  // That makes 13 characters; the last one compared is an untouched blank.
  EXPECT_EQ(Row(1).substr(0, 14), " 7 -3  0  .5  ");
  At(2, 1);
  sv.PrintNumber(8, "##");
  sv.PrintNumber(23, "##");
  sv.PrintNumber(123, "##");
  // A number too wide for its format is printed whole after a percent sign, so 123 takes four
  // cells.
  EXPECT_EQ(Row(2).substr(0, 8), " 823%123");
}

TEST_F(TextScreen, ReadScreenCharReadsCodesAndChecksTheCell) {
  At(4, 4);
  sv.PrintText("\xC9Q");
  // Codes above 127 must come back unsigned: 0xC9 reads as 201, not as a negative number.
  EXPECT_EQ(sv.ReadScreenChar(4, 4), 201);
  EXPECT_EQ(sv.ReadScreenChar(4, 5), 'Q');
  // Byte 0 is the character of cell (1, 1); a stored code 0 reads back as a space.
  machine.adapter().memory[0] = 0;
  EXPECT_EQ(sv.ReadScreenChar(1, 1), 32);
  EXPECT_EQ(FailureOf([&] { sv.ReadScreenChar(26, 1); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.ReadScreenChar(1, 81); }), 5);
  sv.SetScreenMode(1);
  sv.SetScreenMode(0);
  // The limit follows the current width: column 41 is refused once the screen has 40 columns.
  EXPECT_EQ(FailureOf([&] { sv.ReadScreenChar(1, 41); }), 5);
}

TEST_F(TextScreen, GraphicsTextDrawsGlyphsThatReadBack) {
  sv.SetScreenMode(2);
  sv.MoveCursor(3, 10);
  sv.PrintText("A\xDB");
  EXPECT_EQ(sv.ReadScreenChar(3, 10), 'A');
  EXPECT_EQ(sv.ReadScreenChar(3, 11), 219);
  EXPECT_EQ(sv.ReadScreenChar(3, 12), 32);
  // The 8 x 8 cell is replaced: a full block then a space leave it clear.
  sv.MoveCursor(3, 11);
  sv.PrintText(" ");
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(a().memory[platform::Adapter::PixelByte(80, 16 + line)], 0);
}

}  // namespace
}  // namespace zumbrix::testing
