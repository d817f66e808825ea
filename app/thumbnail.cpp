#include "app/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "app/convert.h"
#include "platform/dos/memory_image.h"
#include "platform/files/png.h"
#include "platform/files/whole_file.h"

namespace zumbrix {

namespace {

// The foreground's colour in a thumbnail: the window's at its start.
constexpr int kThumbnailColour = 15;

// What of the source pixels [0, from) output pixel i of `to` covers: from
// `first` on, each source pixel's share of it (the shares add up to 1).
struct Cover {
  int first = 0;
  std::vector<float> shares;
};

std::vector<Cover> Covers(int from, int to) {
  std::vector<Cover> covers(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double start = i * scale, end = (i + 1) * scale;
    Cover& cover = covers[static_cast<std::size_t>(i)];
    cover.first = static_cast<int>(start);
    for (int s = cover.first; s < end && s < from; ++s)
      cover.shares.push_back(
          static_cast<float>((std::min<double>(s + 1, end) - std::max<double>(s, start)) / scale));
  }
  return covers;
}

}  // namespace

Thumbnail ThumbnailOf(const platform::PictureBits& picture, int size) {
  constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kDisplayHeight;
  Thumbnail thumbnail;
  thumbnail.width = std::clamp(size, 1, kWidth);
  thumbnail.height = std::max(
      1, static_cast<int>(std::lround(thumbnail.width * static_cast<double>(kHeight) / kWidth)));
  std::vector<platform::Rgb> shown = platform::DisplayPixels(picture, kThumbnailColour);
  if (thumbnail.width == kWidth) {
    thumbnail.pixels = std::move(shown);
    return thumbnail;
  }
  const int width = thumbnail.width, height = thumbnail.height;
  const std::vector<Cover> across = Covers(kWidth, width), down = Covers(kHeight, height);
  // Each row narrowed first, as red, green and blue.
  std::vector<float> narrow(static_cast<std::size_t>(kHeight) * width * 3);
  for (int y = 0; y < kHeight; ++y) {
    const platform::Rgb* row = &shown[static_cast<std::size_t>(y) * kWidth];
    float* out = &narrow[static_cast<std::size_t>(y) * width * 3];
    for (const Cover& cover : across) {
      float r = 0, g = 0, b = 0;
      for (std::size_t k = 0; k < cover.shares.size(); ++k) {
        const platform::Rgb p = row[cover.first + static_cast<int>(k)];
        r += cover.shares[k] * static_cast<float>((p >> 16) & 0xFF);
        g += cover.shares[k] * static_cast<float>((p >> 8) & 0xFF);
        b += cover.shares[k] * static_cast<float>(p & 0xFF);
      }
      *out++ = r;
      *out++ = g;
      *out++ = b;
    }
  }
  // Then the columns.
  thumbnail.pixels.resize(static_cast<std::size_t>(width) * height);
  std::vector<float> sums(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const Cover& cover = down[static_cast<std::size_t>(y)];
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (std::size_t k = 0; k < cover.shares.size(); ++k) {
      const float* in =
          &narrow[static_cast<std::size_t>(cover.first + static_cast<int>(k)) * width * 3];
      for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += cover.shares[k] * in[i];
    }
    const auto channel = [](float value) {
      return static_cast<platform::Rgb>(std::clamp(std::lround(value), 0l, 255l));
    };
    for (int x = 0; x < width; ++x) {
      const float* rgb = &sums[static_cast<std::size_t>(x) * 3];
      thumbnail.pixels[static_cast<std::size_t>(y) * width + x] =
          channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
    }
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
  const std::vector<std::uint8_t> png =
      platform::EncodePng(thumbnail.pixels, thumbnail.width, thumbnail.height);
  if (png.empty()) return fail(options.out, "cannot encode the PNG");
  if (const int error = platform::WriteWholeFile(options.out, png))
    return fail(options.out, "cannot write it: " + FileError(error));
  return 0;
}

}  // namespace zumbrix
