#include "app/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "app/command_files.h"
#include "platform/dos/memory_image.h"
#include "platform/files/png.h"
#include "platform/files/whole_file.h"

namespace zumbrix {

namespace {

// What of the source pixels [0, from) output pixel i of `to` covers: from
// `first` on, each source pixel's share of it, counted in `to`ths of a
// source pixel (the shares add up to `from`), so that the sums are exact.
struct Cover {
  int first = 0;
  std::vector<int> shares;
};

std::vector<Cover> Covers(int from, int to) {
  std::vector<Cover> covers(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    // Output pixel i is [i * from, (i + 1) * from) and source pixel s is
    // [s * to, (s + 1) * to), both in those units.
    const int start = i * from, end = (i + 1) * from;
    Cover& cover = covers[static_cast<std::size_t>(i)];
    cover.first = start / to;
    for (int s = cover.first; s * to < end && s < from; ++s)
      cover.shares.push_back(std::min((s + 1) * to, end) - std::max(s * to, start));
  }
  return covers;
}

}  // namespace

Thumbnail ThumbnailOf(const platform::PictureBits& picture, int size) {
  constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kDisplayHeight;
  constexpr int kRows = platform::kScreenHeight;
  Thumbnail thumbnail;
  const int width = thumbnail.width = std::clamp(size, 1, kWidth);
  const int height = thumbnail.height =
      std::max(1, static_cast<int>(std::lround(width * static_cast<double>(kHeight) / kWidth)));
  thumbnail.grey.resize(static_cast<std::size_t>(width) * height);
  const auto lit = [&picture](int x, int row) {
    const std::uint8_t byte =
        picture[static_cast<std::size_t>(row) * platform::kPictureRowBytes + x / 8];
    return (byte >> (7 - x % 8)) & 1;
  };
  // The window shows picture row y * 200 / 480 as its row y.
  const auto rowShown = [](int y) { return y * kRows / kHeight; };
  if (width == kWidth) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        thumbnail.grey[static_cast<std::size_t>(y) * width + x] = lit(x, rowShown(y)) ? 255 : 0;
    return thumbnail;
  }
  const std::vector<Cover> across = Covers(kWidth, width), down = Covers(kHeight, height);
  // Each picture row narrowed first, then the window's rows that show them;
  // a sum of shares of both is the whole output pixel at kWidth * kHeight.
  constexpr int kWhole = kWidth * kHeight;
  std::vector<int> narrow(static_cast<std::size_t>(kRows) * width);
  for (int row = 0; row < kRows; ++row) {
    int* out = &narrow[static_cast<std::size_t>(row) * width];
    for (const Cover& cover : across) {
      int sum = 0;
      for (std::size_t k = 0; k < cover.shares.size(); ++k)
        sum += cover.shares[k] * lit(cover.first + static_cast<int>(k), row);
      *out++ = sum;
    }
  }
  std::vector<int> sums(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const Cover& cover = down[static_cast<std::size_t>(y)];
    std::fill(sums.begin(), sums.end(), 0);
    for (std::size_t k = 0; k < cover.shares.size(); ++k) {
      const int* in =
          &narrow[static_cast<std::size_t>(rowShown(cover.first + static_cast<int>(k))) * width];
      for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += cover.shares[k] * in[i];
    }
    for (int x = 0; x < width; ++x)
      thumbnail.grey[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(
          (255 * sums[static_cast<std::size_t>(x)] + kWhole / 2) / kWhole);
  }
  return thumbnail;
}

int MakeThumbnail(const ThumbnailOptions& options, std::ostream& errors) {
  const auto fail = [&](const std::filesystem::path& file, const std::string& why) {
    errors << "zumbrix: " << file.string() << ": " << why << "\n";
    return 1;
  };
  // Only a regular file is opened, and only what a picture file can hold is
  // read of it.
  platform::RegularFile file;
  std::vector<std::uint8_t> bytes;
  if (const int error = file.Open(options.in))
    return fail(options.in, "cannot read it: " + FileError(error));
  if (const int error = file.Read(platform::kMostMemoryImageBytes, bytes))
    return fail(options.in, "cannot read it: " + FileError(error));
  const auto picture = PictureOfFile(bytes, file.Size());
  if (!picture)
    return fail(options.in, "not a picture file (" + std::to_string(platform::kPictureFileBytes) +
                                " bytes: an image of the graphics screen)");
  const Thumbnail thumbnail = ThumbnailOf(*picture, options.size);
  // Grey, unfiltered, quickly compressed: a file manager asks for many at once.
  const std::vector<std::uint8_t> png = platform::EncodeGreyPng(
      thumbnail.grey, thumbnail.width, thumbnail.height, platform::PngCompression::kQuick);
  if (png.empty()) return fail(options.out, "cannot encode the PNG");
  if (const int error = platform::WriteHostFile(options.out, png))
    return fail(options.out, "cannot write it: " + FileError(error));
  return 0;
}

}  // namespace zumbrix
