// The terminal the user's shell runs on: keys of the keyboard buffer into
// the bytes a program reads, and what a program writes into text cells.
#include "platform/outside/terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/outside/sequence_cleaner.h"
#include "platform/outside/terminal_screen.h"

namespace zumbrix::platform {
namespace {

std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

TEST(Terminal, KeysBecomeTheBytesOfAnXterm) {
  struct Case {
    std::string key;
    std::string bytes;
  };
  const Case cases[] = {
      {Extended(72), "\x1b[A"},      // Up
      {Extended(80), "\x1b[B"},      // Down
      {Extended(77), "\x1b[C"},      // Right
      {Extended(75), "\x1b[D"},      // Left
      {Extended(71), "\x1b[H"},      // Home
      {Extended(79), "\x1b[F"},      // End
      {Extended(73), "\x1b[5~"},     // PgUp
      {Extended(81), "\x1b[6~"},     // PgDn
      {Extended(82), "\x1b[2~"},     // Ins
      {Extended(83), "\x1b[3~"},     // Del
      {Extended(59), "\x1bOP"},      // F1
      {Extended(68), "\x1b[21~"},    // F10
      {Extended(134), "\x1b[24~"},   // F12
      {Extended(84), "\x1b[1;2P"},   // Shift-F1
      {Extended(115), "\x1b[1;5D"},  // Ctrl-Left
      {Extended(152), "\x1b[1;3A"},  // Alt-Up
      {Extended(15), "\x1b[Z"},      // Shift-Tab
      {Extended(3), ""},             // no such key on a terminal
      {"\r", "\r"},                  // Enter
      {"\b", "\x7f"},                // Backspace
      {"\t", "\t"},                  // Tab
      {"\x1b", "\x1b"},              // Esc
      {"\x03", "\x03"},              // Ctrl-C
      {"\x1a", "\x1a"},              // Ctrl-Z
      {"a", "a"},                    // a character
      {"\x82", "\xC3\xA9"},          // code page 437's e acute, in UTF-8
  };
  Terminal terminal(25, 80);
  for (const Case& c : cases) {
    terminal.Key(c.key);
    EXPECT_EQ(terminal.TakeOutput(), c.bytes) << testing::PrintToString(c.key);
  }
  // A program that switches the cursor keys to their application form gets it.
  terminal.Write("\x1b[?1h");
  terminal.Key(Extended(72));
  EXPECT_EQ(terminal.TakeOutput(), "\x1bOA");
}

// The cell's character and attribute on an 80-column text screen.
struct Cell {
  unsigned char ch;
  std::uint8_t attribute;
};

Cell At(const Adapter& a, int row, int column) {
  const int at = ((row - 1) * 80 + column - 1) * 2;
  return {a.memory[at], a.memory[at + 1]};
}

TEST(Terminal, WhatAProgramWritesShowsInColourInTheTextCells) {
  Terminal terminal(25, 80);
  terminal.Write(
      "a\x1b[1;34mb\x1b[0m\x1b[7mc\x1b[0m\x1b[5;32;44md\x1b[0m\x1b[38;5;196me\x1b[0m"
      "\x1b[103mf\x1b[0m\r\n\xC3\xA9\xE2\x94\x80\xE2\x82\xAC");
  Adapter a;
  a.cursorFirst = 1;
  a.cursorLast = 31;
  DrawTerminalScreen(terminal.Screen(), a);
  struct Case {
    int row, column;
    Cell cell;
  };
  const Case cases[] = {
      {1, 1, {'a', 0x07}},  // the default colours: light grey on black
      {1, 2, {'b', 0x09}},  // bold blue: light blue
      {1, 3, {'c', 0x70}},  // reverse
      {1, 4, {'d', 0x92}},  // blinking green on blue
      {1, 5, {'e', 0x04}},  // a red of the 256: the nearest of the 16, red
      {1, 6, {'f', 0x67}},  // a bright yellow background: brown, the blink bit stays clear
      {1, 7, {' ', 0x07}},  {2, 1, {0x82, 0x07}},  // e acute
      {2, 2, {0xC4, 0x07}},                        // a box-drawing line
      {2, 3, {'?', 0x07}},                         // the euro sign, which code page 437 lacks
  };
  for (const Case& c : cases) {
    const Cell cell = At(a, c.row, c.column);
    EXPECT_EQ(cell.ch, c.cell.ch) << c.row << "," << c.column;
    EXPECT_EQ(cell.attribute, c.cell.attribute) << c.row << "," << c.column;
  }
  // The cursor is where the terminal's is, in the shape the screen had.
  EXPECT_EQ(a.row, 2);
  EXPECT_EQ(a.column, 4);
  EXPECT_TRUE(a.cursorVisible);
  EXPECT_EQ(a.cursorFirst, 1);
  EXPECT_EQ(a.cursorLast, 31);
  // Hidden, then an underline asked for.
  terminal.Write("\x1b[?25l\x1b[4 q\x1b[5;10H");
  DrawTerminalScreen(terminal.Screen(), a);
  EXPECT_FALSE(a.cursorVisible);
  EXPECT_EQ(a.cursorFirst, 6);
  EXPECT_EQ(a.cursorLast, 7);
  EXPECT_EQ(a.row, 5);
  EXPECT_EQ(a.column, 10);
}

TEST(Terminal, BellsAndAnswersGoBack) {
  Terminal terminal(25, 80);
  terminal.Write("x\ay\a");
  EXPECT_EQ(terminal.TakeBells(), 2);
  EXPECT_EQ(terminal.TakeBells(), 0);
  // Asked where the cursor is, the terminal answers the program.
  terminal.Write("\x1b[6n");
  EXPECT_EQ(terminal.TakeOutput(), "\x1b[1;3R");
}

TEST(Terminal, OnAGraphicsScreenTheGlyphsAreDrawn) {
  Terminal terminal(25, 80);
  terminal.Write("\x1b[25;80HZ");
  Adapter a;
  a.mode = 2;
  a.memory.fill(0);
  DrawTerminalScreen(terminal.Screen(), a);
  EXPECT_NE(a.memory[Adapter::PixelByte(79 * 8, 192 + 1)], 0);
  EXPECT_EQ(a.memory[Adapter::PixelByte(78 * 8, 192 + 1)], 0);
}

// Writes `bytes` from a block of exactly their size, as a read brings them:
// a library that reads past them is caught by AddressSanitizer.
void WriteExactly(Terminal& terminal, std::string_view bytes) {
  const auto block = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.get());
  terminal.Write(std::string_view(block.get(), bytes.size()));
}

std::string Row(const TerminalScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < screen.columns; ++column)
    text += static_cast<char>(screen.cells[2 * (row * screen.columns + column)]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Output no terminal library takes well: libvterm 0.1.4 crashes on the first
// four (or reads past them), loops for ever on the repeat with nothing to
// repeat. Each leaves a terminal that goes on working.
TEST(Terminal, OutputThatBreaksTheLibraryNeverReachesIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string firstRow;           // then "ok"
    std::uint8_t attribute = 0x07;  // of "ok"
  };
  const Case cases[] = {
      {"17 numbers", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1m", "ok", 0x0F},
      {"17 numbers with colons", "\x1b[38:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1m", "ok"},
      {"a status-string request",
       "\x1b"
       R"(P$q"p)"
       "\x1b\\",
       "ok"},
      {"another status-string request", "\x1bP$q;\x1b\\", "ok"},
      {"ESC NUL in a device control string", std::string("\x1bP\x1b\0\\", 5), "ok"},
      {"a repeat with nothing to repeat", "\x1b[b", "ok"},
      {"a repeat of a combining mark", "\xcc\x81\x1b[65535b", "ok"},
      {"a repeat of a C1 control written as a character", "\xc2\x85\x1b[3b", "????ok"},
      {"numbers past any screen", "\x1b[99999999999;4294967295H\x1b[2147483647@\x1b[99999X\x1b[H",
       "ok"},
      {"a string cut short by a sequence", "\x1b]0;title\x07\x1b_apc\x1b[31m\x1b\\", "ok", 0x04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal terminal(25, 80);
    WriteExactly(terminal, c.bytes);
    WriteExactly(terminal, "ok");
    const TerminalScreen screen = terminal.Screen();
    EXPECT_EQ(Row(screen, 0), c.firstRow);
    EXPECT_EQ(screen.cells[2 * (c.firstRow.size() - 1) + 1], c.attribute);
    EXPECT_EQ(terminal.TakeOutput(), "") << "no answer to what is dropped";
  }
}

TEST(Terminal, ARepeatPrintsThePrecedingCharacterAgainAsText) {
  struct Case {
    std::string bytes;
    std::string firstRow, secondRow, thirdRow = "";
  };
  const Case cases[] = {
      {"ab\x1b[3b", "abbbb", ""},
      {"x\x1b[b", "xx", ""},         // no count is one
      {"x\x1b[1m\x1b[2b", "x", ""},  // not right after its character
      // As text: on into the next rows, at most a screenful of times.
      {"\x1b[1;76H\xe2\x94\x80\x1b[85b", std::string(75, ' ') + std::string(5, '\xc4'),
       std::string(80, '\xc4'), std::string(1, '\xc4')},
      {"\x1b[24;1Hz\x1b[65535b", std::string(80, 'z'), std::string(80, 'z'), std::string(80, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Terminal terminal(25, 80);
    terminal.Write(c.bytes);
    const TerminalScreen screen = terminal.Screen();
    EXPECT_EQ(Row(screen, 0), c.firstRow);
    EXPECT_EQ(Row(screen, 1), c.secondRow);
    EXPECT_EQ(Row(screen, 2), c.thirdRow);
  }
}

TEST(Terminal, AnswersPastTheirLimitAreDroppedWhole) {
  Terminal terminal(25, 80);
  std::string questions;
  for (int i = 0; i < 2000; ++i) questions += "\x1b[6n";
  terminal.Write(questions);
  const std::string answers = terminal.TakeOutput();
  const std::string answer = "\x1b[1;1R";
  EXPECT_LE(answers.size(), kMostAnswerBytes);
  EXPECT_EQ(answers.size(), kMostAnswerBytes / answer.size() * answer.size());
  EXPECT_EQ(answers.substr(answers.size() - answer.size()), answer);
  terminal.Write("\x1b[6n");
  EXPECT_EQ(terminal.TakeOutput(), answer) << "taken, they make room again";
}

// What the cleaner hands on, a repeat written as "<repeat GLYPH N>".
struct Cleaned final : SequenceCleaner::Sink {
  void Emit(std::string_view bytes) override { out += bytes; }
  void Repeat(std::string_view glyph, int count) override {
    out += "<repeat " + std::string(glyph) + " " + std::to_string(count) + ">";
  }
  std::string out;
};

TEST(SequenceCleaner, HandsOnOnlyWellFormedSequencesWhateverTheSplit) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text\r\n\t\a\b", "plain text\r\n\t\a\b"},
      {std::string("\0\x01\x1c\x7f", 4), ""},  // controls without a meaning
      {"\x1b[1;34;48;5;200m\x1b[?25h\x1b[H", "\x1b[1;34;48;5;200m\x1b[?25h\x1b[H"},
      {"\x1b[38:2::1:2:3m\x1b[;5H", "\x1b[38:2::1:2:3m\x1b[;5H"},  // sub-numbers, numbers left out
      {"\x1b[0000000100000m", "\x1b[65535m"},                      // a number past 65535
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
       "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m"},  // the first 16 numbers
      {"\x1b[4 q\x1b[!p", "\x1b[4 q\x1b[!p"},            // intermediates
      {"\x1b[1 2q\x1b[?1?h\x1b[1$$$p", ""},              // malformed
      {"\x1b[1\x0a"
       "2m",
       "\n\x1b[12m"},                     // a control inside acts at once
      {"\x1b[1\x18m\x1b[31\x1am", "mm"},  // CAN and SUB end a sequence
      {"\x1b"
       "7\x1b"
       "8\x1b=\x1b>\x1b"
       "c\x1b"
       "D\x1b"
       "E\x1bH\x1bM",
       "\x1b"
       "7\x1b"
       "8\x1b=\x1b>\x1b"
       "c\x1b"
       "D\x1b"
       "E\x1bH\x1bM"},
      {"\x1b(0\x1b)B\x1b*A\x1b#8", "\x1b(0\x1b)B\x1b*A\x1b#8"},  // character sets, alignment
      {"\x1bN\x1bO\x1bn\x1b(Z\x1b#3\x1b\\", ""},                 // shifts and the rest
      {"a\x1b]0;title\x07"
       "b\x1b]2;t\x1b\\c",
       "abc"},  // commands end at BEL or ST
      {"a\x1bPq#0;1\x07"
       "b\x1b\\c",
       "ac"},                          // device strings only at ST
      {"\x1b_x\x1b[31m", "\x1b[31m"},  // a string cut short by a sequence
      {"\x1b^pm\x1bXsos\x1b\\d", "d"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\xc3(\x80\xc0\xaf\xed\xa0\x80\xf5\x80", "\xef\xbf\xbd(" + std::string(8 * 3 - 3, '\0')},
      {"\xc2\x9b"
       "31m",
       "\xef\xbf\xbd"
       "31m"},  // C1 controls are no controls
      {"x\x1b[3by\x1b[2b\x1b[b", "x<repeat x 3>y<repeat y 2><repeat y 1>"},
      {"\x1b[3b\n\x1b[3b", "\n"},  // nothing to repeat
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    std::string want = c.out;
    if (c.in.starts_with("\xc3(")) {
      // Each broken piece one U+FFFD: the lead byte before "(", then the lone
      // continuation, the two bytes of an overlong form, the encoded
      // surrogate's three bytes as one, the impossible lead byte and its
      // continuation.
      want = "\xef\xbf\xbd(";
      for (int i = 0; i < 6; ++i) want += "\xef\xbf\xbd";
    }
    Cleaned whole, bytewise;
    SequenceCleaner one, many;
    one.Feed(c.in, whole);
    for (const char byte : c.in) many.Feed(std::string_view(&byte, 1), bytewise);
    EXPECT_EQ(whole.out, want);
    EXPECT_EQ(bytewise.out, want);
  }
}

TEST(TerminalScreen, RepliesArriveAsSentAndBrokenOnesAreRefused) {
  Terminal terminal(25, 80);
  terminal.Write("\x1b[31mred\x1b[?25l\x1b[2 q\a\x1b[5n");
  TerminalReply reply{terminal.TakeOutput(), terminal.TakeBells(), terminal.Screen()};
  const std::string message = EncodeReply(reply);
  EXPECT_EQ(DecodeReply(message), reply);
  EXPECT_EQ(DecodeReply(EncodeReply(TerminalReply{"abc", 3, std::nullopt})),
            (TerminalReply{"abc", 3, std::nullopt}));
  for (const std::string& broken :
       {std::string(), message.substr(0, message.size() - 1), message + "x",
        "x" + message.substr(1), message.substr(0, 5) + std::string(1, 2) + message.substr(6)}) {
    EXPECT_EQ(DecodeReply(broken), std::nullopt) << broken.size();
  }
  const std::string key = EncodeRequest(TerminalRequest::kKey, "\r");
  const auto request = DecodeRequest(key);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->first, TerminalRequest::kKey);
  EXPECT_EQ(request->second, "\r");
  EXPECT_EQ(DecodeRequest("z"), std::nullopt);
}

}  // namespace
}  // namespace zumbrix::platform
