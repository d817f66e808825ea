#include "platform/png.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace zumbrix::platform {

bool WritePng(const std::filesystem::path& file, std::span<const Rgb> pixels, int width,
              int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const Rgb p = pixels[i];
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool ok =
      png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace zumbrix::platform
