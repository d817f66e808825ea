// Pictures to and from ordinary images: the 640 x 200 picture as a bitmap of
// rows (80 bytes a row, the leftmost pixel in the top bit, a set bit
// foreground), and grey images of any size fitted into it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/adapter.h"
#include "platform/pc/render.h"

namespace zumbrix::platform {

inline constexpr int kPictureRowBytes = kScreenWidth / 8;
using PictureBits = std::array<std::uint8_t, kPictureRowBytes * kScreenHeight>;

// The picture of display memory in mode 2, and back (the unshown bytes 0).
PictureBits PictureOf(std::span<const std::uint8_t, kDisplayBytes> memory);
std::array<std::uint8_t, kDisplayBytes> DisplayMemoryOf(const PictureBits& picture);

// An 8-bit grey image, row after row; 0 black, 255 white. Its pixels are
// `aspect` times as tall as they are wide (1 for square pixels).
struct GreyImage {
  int width = 0;
  int height = 0;
  double aspect = 1;
  std::vector<std::uint8_t> pixels;
};

// A picture pixel is this many times as tall as it is wide on the screen.
inline constexpr double kPixelAspect = 2.4;

enum class Tones {
  kThreshold,      // grey >= threshold is foreground
  kErrorDiffusion  // Floyd-Steinberg error diffusion
};

// Fits `image` into the picture keeping its look on the 4:3 screen, where a
// picture pixel is 2.4 times as tall as it is wide: the largest such size
// that fits, centred, the rest background. Light becomes foreground.
PictureBits FitPicture(const GreyImage& image, Tones tones, int threshold);

// The picture as the window shows it: 640 x 480, each row 2.4 rows tall, the
// foreground in `colour` (0-15) of the palette, the background black.
std::vector<Rgb> DisplayPixels(const PictureBits& picture, int colour);
inline constexpr int kDisplayHeight = 480;

}  // namespace zumbrix::platform
