/*
 * Puts errno values into the words of an error line, and recognises a picture file from its
 * leading bytes, rebuilding display memory to read the picture out.
 */
#include "app/command_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/dos/memory_image.h"

namespace zumbrix {

std::string FileError(int error) {
  if (error == EINVAL) return "not a regular file";
  if (error == EFBIG) return "too large";
  return std::strerror(error);
}

std::optional<platform::PictureBits> PictureOfFile(std::span<const std::uint8_t> bytes,
                                                   std::uintmax_t size) {
  const auto header = platform::ReadMemoryImageHeader(bytes);
  // Since size is the whole file's and bytes may be only its start, the block's presence needs its
  // own test before the copy.
  if (!header || !platform::IsPictureFile(*header, size) ||
      bytes.size() < platform::kMemoryImageHeaderBytes + header->length)
    return std::nullopt;
  std::array<std::uint8_t, platform::kDisplayBytes> memory{};
  std::copy_n(bytes.begin() + platform::kMemoryImageHeaderBytes, header->length,
              memory.begin() + header->offset);
  return platform::PictureOf(memory);
}

}  // namespace zumbrix
