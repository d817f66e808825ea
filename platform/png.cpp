/*
 * Encodes 0x00RRGGBB pixels as PNG through libpng's simplified API, either into a file or into
 * memory. Both routes first check the dimensions against the pixel count, then repack the pixels
 * into tight three-byte rows and describe them in a png_image. Failure comes back as false or an
 * empty vector, not as an exception from libpng.
 */
#include "platform/png.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zumbrix::platform {

namespace {

// The signs are tested before the casts, since a negative int would become a huge size_t. Surplus
// pixels are accepted and left unused.
bool Fits(std::span<const Rgb> pixels, int width, int height) {
  return width > 0 && height > 0 &&
         pixels.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::vector<std::uint8_t> RgbBytes(std::span<const Rgb> pixels, int width, int height) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const Rgb p = pixels[i];
    // Red goes first, as PNG_FORMAT_RGB expects: 0x00AA5500 becomes AA 55 00.
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }
  return bytes;
}

png_image Image(int width, int height) {
  // Zeroed first, because libpng requires the opaque pointer to be null before the structure is
  // used.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return image;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, std::span<const Rgb> pixels, int width,
              int height) {
  if (!Fits(pixels, width, height)) return false;
  const std::vector<std::uint8_t> bytes = RgbBytes(pixels, width, height);
  png_image image = Image(width, height);
  const bool ok =
      png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::vector<std::uint8_t> EncodePng(std::span<const Rgb> pixels, int width, int height) {
  if (!Fits(pixels, width, height)) return {};
  const std::vector<std::uint8_t> bytes = RgbBytes(pixels, width, height);
  png_image image = Image(width, height);
  // The first call tells the size, the second writes.
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> png;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), width * 3, nullptr)) {
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(), width * 3, nullptr))
      png.clear();
    // The second call sets size to the bytes written; taking the minimum trims to that without
    // regrowing a cleared buffer.
    png.resize(std::min<std::size_t>(png.size(), size));
  }
  png_image_free(&image);
  return png;
}

}  // namespace zumbrix::platform
