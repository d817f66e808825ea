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

// Where an image of width x height pixels, each `aspect` times as tall as
// wide, stands in the picture: at its look on the 4:3 screen, where a picture
// pixel is 2.4 times as tall as it is wide, the largest such size that fits,
// centred. An image of exactly 640 x 200 fills the picture pixel for pixel,
// whatever aspect it gives, so that a picture sent out and read back is the
// same picture. An aspect that is not a ratio a picture could have (not
// between 1/100 and 100) counts as square pixels.
struct PictureArea {
  int left = 0, top = 0, width = 0, height = 0;
};
PictureArea PictureAreaFor(int width, int height, double aspect);

enum class Tones {
  kThreshold,      // grey >= threshold is foreground
  kErrorDiffusion  // Floyd-Steinberg error diffusion
};

// The picture of an image already resampled to its area's size: `shades` its
// grey row after row (0 black, 255 white, any real value between), light
// becoming foreground by `tones`; the rest of the picture background.
PictureBits TonesInPicture(std::span<const double> shades, const PictureArea& area, Tones tones,
                           int threshold);

// `image` resampled into its area by averaging the pixels each covers, then
// its tones: for a build without the image library (a web page, whose
// browser decodes the image).
PictureBits FitPicture(const GreyImage& image, Tones tones, int threshold);

// The picture as a binary PBM (P4): 640 x 200, the foreground white (bit 0),
// the background black (bit 1), as PBM's bits are ink.
std::vector<std::uint8_t> PbmOf(const PictureBits& picture);

// The picture as the window shows it: 640 x 480, each row 2.4 rows tall, the
// foreground in `colour` (0-15) of the palette, the background black.
std::vector<Rgb> DisplayPixels(const PictureBits& picture, int colour);
inline constexpr int kDisplayHeight = 480;

}  // namespace zumbrix::platform
