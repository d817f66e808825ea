// The stand-in colour graphics adapter: its 16 KB of display memory and the
// registers and BIOS variables the services program (mode, text columns,
// colour-select register, border, text position and cursor).
#pragma once

#include <array>
#include <cstdint>

namespace zumbrix::platform {

inline constexpr int kDisplayBytes = 16384;
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 200;
inline constexpr int kTextRows = 25;

struct Adapter {
  // On a cache line, as the block moves and the fills read it 32 bytes at a time.
  alignas(64) std::array<std::uint8_t, kDisplayBytes> memory{};
  int mode = 0;      // 0 text, 1 320x200 four colours, 2 640x200 two colours
  int columns = 80;  // text columns of the mode in force
  // False for an adapter without the graphics modes (a monochrome card).
  bool graphicsCapable = true;
  std::uint8_t colourSelect = 15;  // port 3D9h; bits 0-3 shade the 1-pixels in mode 2
  std::uint8_t border = 0;         // overscan colour 0-15
  // Text position (1-based); the column may be columns + 1 (pending wrap).
  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  int cursorFirst = 6;  // scan lines of the text cursor; lines above 7 show nothing
  int cursorLast = 7;

  // Address of pixel (x, y) in mode 2 and the bit within that byte.
  static constexpr int PixelByte(int x, int y) {
    return (y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3);
  }
  static constexpr std::uint8_t PixelMask(int x) {
    return static_cast<std::uint8_t>(0x80 >> (x & 7));
  }
};

}  // namespace zumbrix::platform
