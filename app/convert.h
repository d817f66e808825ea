// zumbrix convert: picture files to PNG and PNG images to picture files.
#pragma once

#include <filesystem>
#include <iosfwd>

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

}  // namespace zumbrix
