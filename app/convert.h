// zumbrix convert: picture files to PNG and PNG images to picture files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "platform/files/picture_convert.h"

namespace zumbrix {

struct ConvertOptions {
  std::filesystem::path in{}, out{};
  bool display = false;  // picture to PNG: as the window shows it, 640 x 480
  int colour = 15;       // the foreground colour of --display
  int threshold = 128;   // PNG to picture: grey at or above it is foreground
  bool dither = false;   // PNG to picture: error diffusion instead of the threshold
};

// Converts by what `in` is: a picture file becomes a PNG, a PNG becomes a
// picture file. Returns the exit status: 0, or 1 with one line on `errors`.
int Convert(const ConvertOptions& options, std::ostream& errors);

// The picture a picture file holds, from the file's first bytes (its header
// and block at least) and its size; none when the file is not a picture file.
std::optional<platform::PictureBits> PictureOfFile(std::span<const std::uint8_t> bytes,
                                                   std::uintmax_t size);

// What an errno from reading or writing a file named on the command line
// means, in the words of an error line.
std::string FileError(int error);

}  // namespace zumbrix
