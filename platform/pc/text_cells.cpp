/*
 * Draws, reads back, blanks and scrolls character cells directly in the adapter's memory. Mode 0
 * stores a character and an attribute byte per cell, while the graphics modes store eight pixel
 * lines per cell, so each function branches on the mode. Pixel lines are always located through
 * Adapter::PixelByte, and scrolling ends by blanking the row it vacated. Rows and columns are not
 * range-checked here, so callers must pass ones that exist.
 */
#include "platform/pc/text_cells.h"

#include <algorithm>
#include <cstring>

namespace zumbrix::platform {

namespace {

constexpr int kCellLines = 8;
constexpr int kRowBytes = kScreenWidth / 8;  // a pixel row in either graphics mode

// The two bytes of a mode 1 cell's pixel line: four two-bit pixels each.
int Mode1Byte(int column, int y) {
  // PixelByte gets x in 640-wide terms, where a mode 1 cell spans 16: column 3 starts at x = 32.
  return Adapter::PixelByte((column - 1) * 2 * kCellLines, y);
}

}  // namespace

void DrawGlyphCell(Adapter& adapter, int row, int column, unsigned char code, int mode1Colour) {
  const Glyph& glyph = CharacterRom()[code];
  for (int line = 0; line < kCellLines; ++line) {
    const int y = (row - 1) * kCellLines + line;
    if (adapter.mode == 2) {
      adapter.memory[Adapter::PixelByte((column - 1) * kCellLines, y)] = glyph[line];
      continue;
    }
    std::uint16_t wide = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (glyph[line] & (0x80 >> bit))
        wide |= static_cast<std::uint16_t>((mode1Colour & 3) << (14 - 2 * bit));
    const int at = Mode1Byte(column, y);
    adapter.memory[at] = static_cast<std::uint8_t>(wide >> 8);
    adapter.memory[at + 1] = static_cast<std::uint8_t>(wide & 0xFF);
  }
}

Glyph ReadGlyphCell(const Adapter& adapter, int row, int column) {
  Glyph cell{};
  for (int line = 0; line < kCellLines; ++line) {
    const int y = (row - 1) * kCellLines + line;
    if (adapter.mode == 2) {
      cell[line] = adapter.memory[Adapter::PixelByte((column - 1) * kCellLines, y)];
      continue;
    }
    const int at = Mode1Byte(column, y);
    const unsigned pair = (adapter.memory[at] << 8) | adapter.memory[at + 1];
    for (int x = 0; x < kCellLines; ++x)
      if ((pair >> (14 - 2 * x)) & 3) cell[line] |= static_cast<std::uint8_t>(0x80 >> x);
  }
  return cell;
}

void BlankTextRow(Adapter& adapter, int row, std::uint8_t attribute) {
  if (adapter.mode == 0) {
    const int base = (row - 1) * adapter.columns * 2;
    for (int column = 0; column < adapter.columns; ++column) {
      adapter.memory[base + column * 2] = ' ';
      adapter.memory[base + column * 2 + 1] = attribute;
    }
    return;
  }
  for (int y = (row - 1) * kCellLines; y < row * kCellLines; ++y)
    std::memset(&adapter.memory[Adapter::PixelByte(0, y)], 0, kRowBytes);
}

void ScrollTextRows(Adapter& adapter, int lastRow, std::uint8_t attribute) {
  if (adapter.mode == 0) {
    const int rowBytes = adapter.columns * 2;
    // Source and target overlap, hence memmove; with 80 columns and lastRow 25 it moves 24 * 160 =
    // 3840 bytes, and with lastRow 1 none.
    std::memmove(&adapter.memory[0], &adapter.memory[rowBytes],
                 static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(lastRow - 1));
  } else {
    // Goes line by line because pixel rows are interleaved in memory, and from the top down so
    // that each line is copied before it is overwritten.
    for (int y = 0; y < (lastRow - 1) * kCellLines; ++y)
      std::memcpy(&adapter.memory[Adapter::PixelByte(0, y)],
                  &adapter.memory[Adapter::PixelByte(0, y + kCellLines)], kRowBytes);
  }
  BlankTextRow(adapter, lastRow, attribute);
}

}  // namespace zumbrix::platform
