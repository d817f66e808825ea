/*
 * Converts between the one-bit picture, display memory, and grey or RGB pixels. A grey image
 * enters through FitPicture, which finds its place with PictureAreaFor, averages it to that size
 * with Resample, and passes the real-valued shades to TonesInPicture to become bits. Shades
 * resampled elsewhere can enter at TonesInPicture directly. Nothing is kept between calls, and a
 * bitmap starts all background, since drawing only sets bits.
 */
#include "platform/files/picture_convert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zumbrix::platform {

namespace {

// How much of each source pixel the output pixels [0, outSize) cover when
// `inSize` source pixels are stretched over `outSize` of them starting at
// output position `start`: for every output pixel, the source range and the
// weights of its first and last source pixel (the inner ones weigh 1).
struct Span {
  int first, last;  // source pixels, inclusive
  double firstWeight, lastWeight;
  double total;
};

// Cuts the source into outSize equal ranges, each as whole pixels with partial ends. For 5 pixels
// over 2, the first range is 0 to 2.5: pixels 0 to 2, weights 1, 1 and 0.5, total 2.5. The second
// starts with the other half of pixel 2.
std::vector<Span> Spans(int inSize, int outSize) {
  std::vector<Span> spans(static_cast<std::size_t>(outSize));
  const double scale = static_cast<double>(inSize) / outSize;
  for (int o = 0; o < outSize; ++o) {
    const double from = o * scale, to = (o + 1) * scale;
    Span& s = spans[static_cast<std::size_t>(o)];
    // Rounding in o * scale could put an index past the source; the clamps keep both ends inside
    // it and the range at least one pixel long.
    s.first = std::min(static_cast<int>(std::floor(from)), inSize - 1);
    s.last = std::min(static_cast<int>(std::ceil(to)) - 1, inSize - 1);
    s.last = std::max(s.last, s.first);
    if (s.first == s.last) {
      s.firstWeight = s.lastWeight = s.total = to - from;
    } else {
      s.firstWeight = (s.first + 1) - from;
      s.lastWeight = to - s.last;
      s.total = to - from;
    }
  }
  return spans;
}

// For a range within one pixel the first weight equals the total, so dividing by the total gives
// that pixel's own value.
double Weight(const Span& s, int i) {
  if (i == s.first) return s.firstWeight;
  if (i == s.last) return s.lastWeight;
  return 1;
}

// The image resampled to width x height by area averaging, as reals 0-255.
std::vector<double> Resample(const GreyImage& image, int width, int height) {
  // Coverage of a rectangle is its column share times its row share, so two one-way passes give
  // the full area average. Both sizes must be positive and the pixels complete; FitPicture checks
  // this.
  const auto xs = Spans(image.width, width), ys = Spans(image.height, height);
  // Columns first, row by row of the source.
  std::vector<double> narrow(static_cast<std::size_t>(image.height) * width);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
    for (int x = 0; x < width; ++x) {
      const Span& s = xs[static_cast<std::size_t>(x)];
      double sum = 0;
      for (int i = s.first; i <= s.last; ++i) sum += Weight(s, i) * row[i];
      narrow[static_cast<std::size_t>(y) * width + x] = sum / s.total;
    }
  }
  std::vector<double> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const Span& s = ys[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int i = s.first; i <= s.last; ++i)
        sum += Weight(s, i) * narrow[static_cast<std::size_t>(i) * width + x];
      out[static_cast<std::size_t>(y) * width + x] = sum / s.total;
    }
  }
  return out;
}

// Pixel x = 10 is mask 20h of the row's byte 1. Coordinates are not checked here, so callers must
// stay within the picture.
void SetBit(PictureBits& picture, int x, int y) {
  picture[static_cast<std::size_t>(y) * kPictureRowBytes + x / 8] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

bool Bit(const PictureBits& picture, int x, int y) {
  return (picture[static_cast<std::size_t>(y) * kPictureRowBytes + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

PictureBits PictureOf(std::span<const std::uint8_t, kDisplayBytes> memory) {
  PictureBits picture{};
  for (int y = 0; y < kScreenHeight; ++y)
    std::copy_n(&memory[Adapter::PixelByte(0, y)], kPictureRowBytes,
                &picture[static_cast<std::size_t>(y) * kPictureRowBytes]);
  return picture;
}

std::array<std::uint8_t, kDisplayBytes> DisplayMemoryOf(const PictureBits& picture) {
  std::array<std::uint8_t, kDisplayBytes> memory{};
  for (int y = 0; y < kScreenHeight; ++y)
    std::copy_n(&picture[static_cast<std::size_t>(y) * kPictureRowBytes], kPictureRowBytes,
                &memory[Adapter::PixelByte(0, y)]);
  return memory;
}

PictureArea PictureAreaFor(int width, int height, double aspect) {
  if (width <= 0 || height <= 0) return {};
  // This must come before the scaling: with square pixels, 640 x 200 would otherwise shrink to 83
  // rows.
  if (width == kScreenWidth && height == kScreenHeight) return {0, 0, width, height};
  // Written as a negation so that NaN, which fails both comparisons, also becomes 1.
  if (!(aspect >= 0.01 && aspect <= 100)) aspect = 1;
  // On the screen the picture is 640 x 480 of square units; the image is
  // width x height * aspect of them.
  const double shownHeight = height * aspect;
  // The tighter direction decides. A 100 x 100 image of square pixels gets min(6.4, 4.8) = 4.8, so
  // it is 480 wide and 480 / 2.4 = 200 rows high, with left at 80.
  const double scale =
      std::min(static_cast<double>(kScreenWidth) / width, kDisplayHeight / shownHeight);
  PictureArea area;
  // A very thin image can round to 0 pixels, as 1 x 10000 does in width; at least one is kept so
  // that Resample never divides by zero.
  area.width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kScreenWidth);
  area.height = std::clamp(static_cast<int>(std::lround(shownHeight * scale / kPixelAspect)), 1,
                           kScreenHeight);
  area.left = (kScreenWidth - area.width) / 2;
  area.top = (kScreenHeight - area.height) / 2;
  return area;
}

PictureBits TonesInPicture(std::span<const double> shades, const PictureArea& area, Tones tones,
                           int threshold) {
  PictureBits picture{};
  const int width = area.width, height = area.height;
  if (width <= 0 || height <= 0 ||
      shades.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return picture;
  // A working copy, because error diffusion adds to shades not yet visited.
  std::vector<double> grey(shades.begin(),
                           shades.begin() + static_cast<std::ptrdiff_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double value = grey[static_cast<std::size_t>(y) * width + x];
      // Averages of equal samples come out a hair below them.
      const bool on = value >= threshold - 1e-6;
      if (on) SetBit(picture, area.left + x, area.top + y);
      if (tones != Tones::kErrorDiffusion) continue;
      // With threshold 128, a shade of 100 stays off and leaves an error of 100: 43.75 goes right,
      // 18.75 below left, 31.25 below and 6.25 below right.
      const double error = value - (on ? 255 : 0);
      const auto spread = [&](int dx, int dy, double share) {
        const int nx = x + dx, ny = y + dy;
        // Shares that fall outside the area are dropped. The offsets reach only pixels still to
        // come, so ny is never negative.
        if (nx < 0 || nx >= width || ny >= height) return;
        grey[static_cast<std::size_t>(ny) * width + nx] += error * share;
      };
      spread(1, 0, 7.0 / 16);
      spread(-1, 1, 3.0 / 16);
      spread(0, 1, 5.0 / 16);
      spread(1, 1, 1.0 / 16);
    }
  }
  return picture;
}

PictureBits FitPicture(const GreyImage& image, Tones tones, int threshold) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
    return {};
  const PictureArea area = PictureAreaFor(image.width, image.height, image.aspect);
  return TonesInPicture(Resample(image, area.width, area.height), area, tones, threshold);
}

std::vector<std::uint8_t> PbmOf(const PictureBits& picture) {
  const std::string header =
      "P4\n" + std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) + "\n";
  std::vector<std::uint8_t> pbm(header.begin(), header.end());
  for (const std::uint8_t byte : picture) pbm.push_back(static_cast<std::uint8_t>(~byte));
  return pbm;
}

std::vector<Rgb> DisplayPixels(const PictureBits& picture, int colour) {
  std::vector<Rgb> pixels(static_cast<std::size_t>(kScreenWidth) * kDisplayHeight);
  const Rgb ink = kPalette[static_cast<std::size_t>(colour & 15)];
  for (int y = 0; y < kDisplayHeight; ++y) {
    // Rows repeat 3, 2, 3, 2 and 2 times in turn, which puts 5 picture rows on 12 lines.
    const int row = y * kScreenHeight / kDisplayHeight;
    for (int x = 0; x < kScreenWidth; ++x)
      pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = Bit(picture, x, row) ? ink : 0;
  }
  return pixels;
}

}  // namespace zumbrix::platform
