#include "platform/pc/render.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/cp437.h"
#include "platform/pc/glyphs.h"
#include "platform/pc/text_cells.h"

namespace zumbrix::platform {

const std::array<Rgb, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int kCell = 8;
constexpr int kFramesPerSecond = 60;
constexpr int kCursorFrames = 8;      // the cursor toggles this often
constexpr int kCharacterFrames = 16;  // blinking characters toggle this often

// Mode 1 as the BIOS leaves it: black background, then the bright cyan,
// magenta and white palette.
constexpr std::array<Rgb, 4> kMode1Palette = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

using Frame = std::span<Rgb, kScreenWidth * kScreenHeight>;

// Writes the 8 pixels of `bits` (leftmost in bit 7), `ink` for 1 and `paper`
// for 0, each `Scale` wide. Branch-free: screen data is too irregular for the
// branch predictor.
template <int Scale>
Rgb* Expand(Rgb* p, std::uint8_t bits, Rgb ink, Rgb paper) {
  const Rgb diff = ink ^ paper;
  for (int x = 0; x < 8; ++x) {
    const Rgb colour = paper ^ (diff & (0u - ((bits >> (7 - x)) & 1u)));
    for (int s = 0; s < Scale; ++s) *p++ = colour;
  }
  return p;
}

void RenderText(const Adapter& adapter, BlinkPhase phase, Frame out) {
  const auto& rom = CharacterRom();
  const int columns = TextColumns(adapter);
  const int scale = kScreenWidth / (columns * kCell);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int at = (row * columns + column) * 2;
      const std::uint8_t code = adapter.memory[at];
      const std::uint8_t attribute = adapter.memory[at + 1];
      const Rgb fg = kPalette[attribute & 15];
      const Rgb bg = kPalette[(attribute >> 4) & 7];
      const bool hidden = (attribute & 0x80) != 0 && !phase.charactersShown;
      for (int line = 0; line < kCell; ++line) {
        const std::uint8_t bits = hidden ? 0 : rom[code][line];
        Rgb* p = &out[(row * kCell + line) * kScreenWidth + column * kCell * scale];
        if (scale == 1) {
          Expand<1>(p, bits, fg, bg);
        } else {
          Expand<2>(p, bits, fg, bg);
        }
      }
    }
  }

  if (!adapter.cursorVisible || !phase.cursorShown) return;
  // The cell has scan lines 0-7: a shape that starts below them, or whose first
  // line comes after its last, shows nothing; one that ends below them is cut
  // at line 7.
  const int first = std::max(adapter.cursorFirst, 0);
  const int last = std::min(adapter.cursorLast, kCell - 1);
  if (first > last) return;
  const int row = std::clamp(adapter.row, 1, kTextRows) - 1;
  const int column = std::clamp(adapter.column, 1, columns) - 1;
  const Rgb fg = kPalette[adapter.memory[(row * columns + column) * 2 + 1] & 15];
  for (int line = first; line <= last; ++line) {
    Rgb* p = &out[(row * kCell + line) * kScreenWidth + column * kCell * scale];
    std::fill(p, p + kCell * scale, fg);
  }
}

void RenderMode2(const Adapter& adapter, Frame out) {
  const Rgb fg = kPalette[adapter.colourSelect & 15];
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* bytes = &adapter.memory[Adapter::PixelByte(0, y)];
    Rgb* p = &out[y * kScreenWidth];
    for (int b = 0; b < kScreenWidth / 8; ++b) p = Expand<1>(p, bytes[b], fg, 0);
  }
}

// 320 x 200, two bits a pixel with the leftmost pixel in the top bits, rows
// interleaved as in mode 2; each pixel is drawn two wide.
void RenderMode1(const Adapter& adapter, Frame out) {
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* bytes = &adapter.memory[Adapter::PixelByte(0, y)];
    Rgb* p = &out[y * kScreenWidth];
    for (int b = 0; b < kScreenWidth / 8; ++b) {
      const std::uint8_t bits = bytes[b];
      for (int shift = 6; shift >= 0; shift -= 2) {
        const Rgb colour = kMode1Palette[(bits >> shift) & 3];
        *p++ = colour;
        *p++ = colour;
      }
    }
  }
}

}  // namespace

BlinkPhase BlinkPhaseAt(double ms) {
  const long long frame =
      ms > 0 ? static_cast<long long>(std::floor(ms * kFramesPerSecond / 1000.0)) : 0;
  return {.charactersShown = (frame / kCharacterFrames) % 2 == 0,
          .cursorShown = (frame / kCursorFrames) % 2 == 0};
}

bool SameScreen(const Adapter& a, const Adapter& b) {
  return a.mode == b.mode && a.columns == b.columns && a.colourSelect == b.colourSelect &&
         a.border == b.border && a.row == b.row && a.column == b.column &&
         a.cursorVisible == b.cursorVisible && a.cursorFirst == b.cursorFirst &&
         a.cursorLast == b.cursorLast && a.graphicsCapable == b.graphicsCapable &&
         a.memory == b.memory;
}

void RenderScreen(const Adapter& adapter, BlinkPhase phase,
                  std::span<Rgb, kScreenWidth * kScreenHeight> out) {
  switch (adapter.mode) {
    case 1:
      RenderMode1(adapter, out);
      break;
    case 2:
      RenderMode2(adapter, out);
      break;
    default:
      RenderText(adapter, phase, out);
      break;
  }
}

std::string ScreenText(const Adapter& adapter) {
  const int columns = adapter.mode == 2   ? kScreenWidth / kCell
                      : adapter.mode == 1 ? 40
                                          : TextColumns(adapter);
  std::string text;
  text.reserve(kTextRows * (columns * 3 + 1));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int code = adapter.mode == 0 ? adapter.memory[(row * columns + column) * 2]
                                         : MatchGlyph(ReadGlyphCell(adapter, row + 1, column + 1));
      text += Cp437ToUtf8(static_cast<unsigned char>(code));
    }
    text += '\n';
  }
  return text;
}

}  // namespace zumbrix::platform
