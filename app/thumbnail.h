// zumbrix thumbnail: a picture file as the small PNG a file manager shows,
// at the window's 4:3 look.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "platform/files/picture_convert.h"

namespace zumbrix {

struct ThumbnailOptions {
  std::filesystem::path in{}, out{};
  int size = 128;  // the most pixels on the long side
};

// The picture as the window shows it (640 x 480, the foreground white),
// scaled down to `size` pixels across, never up, and three quarters of that
// down: each pixel the mean of the screen under it, in grey (0 black, 255
// white), row after row.
struct Thumbnail {
  int width = 0, height = 0;
  std::vector<std::uint8_t> grey;
};
Thumbnail ThumbnailOf(const platform::PictureBits& picture, int size);

// Writes the thumbnail of the picture file `in` to `out` as a PNG, whole or
// not at all. Returns the exit status: 0, or 1 with one line on `errors` and
// nothing written when `in` is not a picture file or `out` cannot be written.
int MakeThumbnail(const ThumbnailOptions& options, std::ostream& errors);

}  // namespace zumbrix
