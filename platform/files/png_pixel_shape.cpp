/*
 * Walks a PNG's chunks from behind the 8-byte signature and returns the pHYs density across
 * divided by the one down, or 1 when no usable pHYs comes before IDAT.
 */
#include <cstdint>
#include <string_view>

#include "platform/files/png.h"

namespace zumbrix::platform {

namespace {

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(bytes[at]) << 24) | (bytes[at + 1] << 16) |
         (bytes[at + 2] << 8) | bytes[at + 3];
}

}  // namespace

double PngPixelAspect(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = BigEndian(bytes, at);
    const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    // The loop condition keeps this subtraction from wrapping, so a length running past the end
    // stops the walk.
    if (type == "IDAT" || length > bytes.size() - at - 12) break;
    if (type == "pHYs" && length == 9) {
      const std::uint32_t across = BigEndian(bytes, at + 8), down = BigEndian(bytes, at + 12);
      if (across != 0 && down != 0) return static_cast<double>(across) / down;
    }
    at += 12 + length;
  }
  return 1;
}

}  // namespace zumbrix::platform
