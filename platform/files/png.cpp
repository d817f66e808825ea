/*
 * Writes and reads PNG through libpng. RGB images go through its simplified interface, after Fits
 * has checked the buffer and RgbBytes has unpacked it; one-bit and grey images go through Encode,
 * which collects the file in a vector. DecodePngGrey goes the other way, filling a GreyImage that
 * FitPicture can take, with the pixel shape read from the chunks by PixelAspect. Each call sets up
 * and frees its own libpng state, so none is shared.
 */
#include "platform/files/png.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zumbrix::platform {

namespace {

// The product is taken in size_t, so large dimensions cannot overflow int. RgbBytes relies on this
// check, as it indexes without one.
bool Fits(std::span<const Rgb> pixels, int width, int height) {
  return width > 0 && height > 0 &&
         pixels.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Each value is split with red highest: 123456h becomes the bytes 12h, 34h, 56h, and anything
// above bit 23 is dropped.
std::vector<std::uint8_t> RgbBytes(std::span<const Rgb> pixels, int width, int height) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const Rgb p = pixels[i];
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }
  return bytes;
}

png_image Image(int width, int height) {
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
  // The stride is width * 3 because libpng counts it in components, here one byte each, and the
  // rows have no padding.
  const bool ok =
      png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

namespace {

// Images larger than this are refused rather than read into memory.
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

// Called by libpng for each piece of output; the io pointer is the vector that Encode registered
// with png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but a null here would select libpng's default, which treats the io
// pointer as a stdio FILE.
void NoFlush(png_structp) {}

// How a PNG is written beyond its pixels.
struct Writing {
  bool tallPixels = false;  // marked 2.4 times as tall as wide
  bool quick = false;       // no filtering and zlib's quickest level: speed over size
};

// Encodes rows of `rowBytes` bytes with libpng's full interface, which alone
// writes 1-bit images.
std::vector<std::uint8_t> Encode(int width, int height, int bitDepth, int colourType,
                                 const std::uint8_t* rows, std::size_t rowBytes,
                                 Writing writing = {}) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp, so a failure in the calls below ends
  // here: the structs are freed and the result is empty. It must stay ahead of those calls.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // 12 pixels a unit across and 5 down: each pixel 2.4 times as tall as wide.
  if (writing.tallPixels) png_set_pHYs(png, info, 12, 5, PNG_RESOLUTION_UNKNOWN);
  // The shape, filter and level must all be set before png_write_info and the rows, which put them
  // to use.
  if (writing.quick) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows + static_cast<std::size_t>(y) * rowBytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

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
    // Trims to the size really written. The min keeps a buffer cleared after a failure empty,
    // where a plain resize would fill it with zeros.
    png.resize(std::min<std::size_t>(png.size(), size));
  }
  png_image_free(&image);
  return png;
}

// The rows go out unchanged: PNG also puts the leftmost pixel in the top bit, and 1 in one-bit
// grey is white, the foreground.
std::vector<std::uint8_t> EncodePng(const PictureBits& picture) {
  return Encode(kScreenWidth, kScreenHeight, 1, PNG_COLOR_TYPE_GRAY, picture.data(),
                kPictureRowBytes, {.tallPixels = true});
}

std::vector<std::uint8_t> EncodeGreyPng(std::span<const std::uint8_t> grey, int width, int height,
                                        PngCompression compression) {
  if (width <= 0 || height <= 0 ||
      grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  const bool quick = compression == PngCompression::kQuick;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // Only the first width * height bytes are examined, so extra bytes in the span do not affect the
  // depth. An image of one tone, all 0 or all 255, counts too.
  const bool twoTones = std::all_of(grey.begin(), grey.begin() + static_cast<std::ptrdiff_t>(count),
                                    [](std::uint8_t v) { return v == 0 || v == 255; });
  if (!twoTones)
    return Encode(width, height, 8, PNG_COLOR_TYPE_GRAY, grey.data(),
                  static_cast<std::size_t>(width), {.quick = quick});
  // Rows are rounded up to whole bytes: a width of 10 takes 2, the last 6 bits staying 0.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint8_t> bits(rowBytes * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (grey[static_cast<std::size_t>(y) * width + x])
        bits[static_cast<std::size_t>(y) * rowBytes + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
  return Encode(width, height, 1, PNG_COLOR_TYPE_GRAY, bits.data(), rowBytes, {.quick = quick});
}

bool IsPng(std::span<const std::uint8_t> bytes) {
  // The length is tested first, since png_sig_cmp reads 8 bytes.
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

namespace {

// The caller must make sure that four bytes are there from `at`.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(bytes[at]) << 24) | (bytes[at + 1] << 16) |
         (bytes[at + 2] << 8) | bytes[at + 3];
}

// The height-to-width ratio of the pixels from the pHYs chunk, 1 without one.
double PixelAspect(std::span<const std::uint8_t> bytes) {
  // Walks the chunks after the 8-byte signature. Each takes 12 bytes (length, type and checksum)
  // besides its data, so an IHDR of 13 at 8 puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = BigEndian(bytes, at);
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    // pHYs has to precede IDAT, so the search can stop there. The length is compared with what
    // remains, which the loop condition keeps from going below zero.
    if (type == "IDAT" || length > bytes.size() - at - 12) break;
    if (type == "pHYs" && length == 9) {
      // These are pixels per unit, so more across than down means tall pixels: 12 and 5 give 2.4.
      // The ninth byte, the unit, does not change the ratio.
      const std::uint32_t across = BigEndian(bytes, at + 8), down = BigEndian(bytes, at + 12);
      if (across != 0 && down != 0) return static_cast<double>(across) / down;
    }
    at += 12 + length;
  }
  return 1;
}

}  // namespace

bool DecodePngGrey(std::span<const std::uint8_t> bytes, GreyImage& image, std::string& why) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    why = png.message;
    return false;
  }
  // Only the header has been read so far, so an oversized image is refused before its pixel buffer
  // is allocated. `image` is not touched until decoding has succeeded.
  if (static_cast<std::uint64_t>(png.width) * png.height > kMaxPixels) {
    png_image_free(&png);
    why = "the image is too large (" + std::to_string(png.width) + " x " +
          std::to_string(png.height) + ")";
    return false;
  }
  // Grey with its alpha, so that transparency can be laid over black.
  png.format = PNG_FORMAT_GA;
  // PNG_IMAGE_SIZE depends on the format, so that must be set first; it gives two bytes a pixel,
  // grey then alpha.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    why = png.message;
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.aspect = PixelAspect(bytes);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  // Scales grey by alpha, with 127 added to round to nearest: grey 200 at alpha 128 gives 25727 /
  // 255 = 100, and alpha 255 leaves grey as it was.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>((pixels[2 * i] * pixels[2 * i + 1] + 127) / 255);
  png_image_free(&png);
  return true;
}

}  // namespace zumbrix::platform
