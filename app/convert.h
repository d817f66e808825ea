// zumbrix convert: picture files to PNG or PBM images, and images of the
// kinds people have (platform/files/image_file.h) to picture files. Built
// into zumbrix-convert alone, the one program that links the image library:
// zumbrix hands a conversion over to it (app/command_line.h).
#pragma once

#include <filesystem>
#include <iosfwd>

#include "app/command_files.h"

namespace zumbrix {

// What OUT becomes.
enum class ConvertTarget {
  kByName,   // a PNG for OUT named *.png, a PBM for *.pbm (in any letter case),
             // else the other kind than IN: a picture file gives a PNG, an
             // image a picture file
  kPicture,  // a picture file
  kPng,      // the picture as a 640 x 200 1-bit PNG
  kPbm       // the picture as a 640 x 200 binary PBM
};

struct ConvertOptions {
  std::filesystem::path in{}, out{};
  ConvertTarget to = ConvertTarget::kByName;
  bool display = false;  // a PNG of the picture as the window shows it, 640 x 480
  int colour = 15;       // the foreground colour of --display
  int threshold = 128;   // image to picture: grey at or above it is foreground
  bool dither = false;   // image to picture: error diffusion instead of the threshold
};

// Converts by what `in` is (from its contents: a picture file, else an image)
// into what `out` is to become. Returns the exit status: 0, or 1 with one
// line on `errors` and nothing written.
int Convert(const ConvertOptions& options, std::ostream& errors);

}  // namespace zumbrix
