#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/files/picture_convert.h"
#include "platform/pc/render.h"

namespace zumbrix::platform {

// Writes an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const std::filesystem::path& file, std::span<const Rgb> pixels, int width,
              int height);

// PNG files in memory: an 8-bit RGB image, or the picture as a 1-bit grey
// image (foreground white) whose pixels are marked 2.4 times as tall as wide.
// Empty when encoding fails.
std::vector<std::uint8_t> EncodePng(std::span<const Rgb> pixels, int width, int height);
std::vector<std::uint8_t> EncodePng(const PictureBits& picture);
// An 8-bit grey image (0 black, 255 white, row after row) as a PNG, in 1
// bit when it holds black and white alone: small (libpng's filtering, zlib's
// default level), or quick (unfiltered, zlib's quickest level: several times
// faster on noisy images, a little larger). Empty when encoding fails.
enum class PngCompression { kSmall, kQuick };
std::vector<std::uint8_t> EncodeGreyPng(std::span<const std::uint8_t> grey, int width, int height,
                                        PngCompression compression);

// True when the bytes start with the PNG signature.
bool IsPng(std::span<const std::uint8_t> bytes);

// The height-to-width ratio of a PNG's pixels from its pHYs chunk, 1 when
// it gives none (platform/files/png_pixel_shape.cpp: no libpng, so the web page has it).
double PngPixelAspect(std::span<const std::uint8_t> bytes);

// A PNG of any colour type and depth read as grey (luma, with transparency
// over black), with the shape of its pixels where it gives one. False, with
// the reason, when it cannot be read.
bool DecodePngGrey(std::span<const std::uint8_t> bytes, GreyImage& image, std::string& why);

}  // namespace zumbrix::platform
