// Files named on the command line of zumbrix convert, thumbnail and sheet:
// what their errors mean, and the picture a picture file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/files/picture_convert.h"

namespace zumbrix {

// The picture a picture file holds, from the file's first bytes (its header
// and block at least) and its size; none when the file is not a picture file.
std::optional<platform::PictureBits> PictureOfFile(std::span<const std::uint8_t> bytes,
                                                   std::uintmax_t size);

// What an errno from reading or writing a file named on the command line
// means, in the words of an error line.
std::string FileError(int error);

}  // namespace zumbrix
