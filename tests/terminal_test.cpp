// The terminal the user's shell runs on: keys of the keyboard buffer into
// the bytes a program reads, and what a program writes into text cells.
#include "platform/outside/terminal.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace zumbrix::platform
