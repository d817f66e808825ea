// Pixels of the graphics screen's display memory and of full-screen blocks,
// and how two pictures differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/adapter.h"
#include "services/services.h"

namespace zumbrix::testing {

using Memory = std::array<std::uint8_t, platform::kDisplayBytes>;

// Pixel (x, y) of display memory in mode 2 (a Memory, or a run's dump).
template <typename Bytes>
int MemoryPixel(const Bytes& memory, int x, int y) {
  return (memory[platform::Adapter::PixelByte(x, y)] & platform::Adapter::PixelMask(x)) ? 1 : 0;
}

// Pixel (x, y) of a full-screen block: 80 bytes a row after the two words
// of its size, low byte of each element first.
inline int BlockPixel(const services::FullScreenBlock& block, int x, int y) {
  const int k = y * 80 + x / 8;
  const auto element = static_cast<std::uint16_t>(block[2 + k / 2]);
  const int byte = k % 2 ? element >> 8 : element & 0xFF;
  return (byte >> (7 - x % 8)) & 1;
}

// "" when the two pictures agree pixel for pixel, else how many pixels
// differ and where the first few are. Each picture is a pixel(x, y) callable.
template <typename Got, typename Want>
std::string Differences(Got got, Want want) {
  int count = 0;
  std::string where;
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (got(x, y) != want(x, y) && ++count <= 5)
        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return count == 0 ? "" : std::to_string(count) + " pixels differ:" + where;
}

template <typename Got, typename Want>
std::string ScreenDifferences(const Got& got, const Want& want) {
  return Differences([&](int x, int y) { return MemoryPixel(got, x, y); },
                     [&](int x, int y) { return MemoryPixel(want, x, y); });
}

inline std::string PictureDifferences(const services::FullScreenBlock& got,
                                      const services::FullScreenBlock& want) {
  if (got[0] != platform::kScreenWidth || got[1] != platform::kScreenHeight)
    return "not a full-screen block";
  return Differences([&](int x, int y) { return BlockPixel(got, x, y); },
                     [&](int x, int y) { return BlockPixel(want, x, y); });
}

}  // namespace zumbrix::testing
