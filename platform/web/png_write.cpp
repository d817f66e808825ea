// PNG files for the web page, where there is no libpng: written by hand with
// the deflate format's stored blocks (no compression, so no zlib), which any
// PNG reader takes. Images of ink and paper alone, printed pages and the
// picture, are written one bit a pixel, which keeps them small; others as
// 8-bit RGB. The page reads PNG images with the browser's own decoder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/files/png.h"

namespace zumbrix::platform {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A stored block gives its length in 16 bits.
constexpr std::size_t kLongestStoredBlock = 65535;

// Entry n is the CRC remainder of the single byte n, low bit first, worked out at compile time so
// that Chunk can take a byte per step instead of a bit.
constexpr std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = CrcTable();

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one chunk: length, type, data, CRC. The length counts the data alone, while the CRC
// covers type and data, which is why `start` is taken after the length is written.
void Chunk(std::vector<std::uint8_t>& out, std::string_view type,
           const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = start; i < out.size(); ++i)
    crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutBigEndian(out, crc ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  // Runs at least once, so empty input still gets the final block a stream must end with. 70000
  // bytes become a block of 65535 and a last one of 4465.
  do {
    const std::size_t length = std::min(kLongestStoredBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    // The length goes low byte first, then its complement as a check: 4465 is 0x1171, written 71
    // 11 8E EE.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 of the raw bytes, block headers left out. Reducing at each byte keeps both sums below
  // 65521, so b fits the upper half of the result.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

// `rows` holds each row's bytes after a filter byte of 0 (none).
std::vector<std::uint8_t> Png(int width, int height, int bitDepth, int colourType,
                              const std::vector<std::uint8_t>& rows, bool tallPixels) {
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  // The three zeros are the deflate method, the standard filter method and no interlacing.
  header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth),
                               static_cast<std::uint8_t>(colourType), 0, 0, 0});
  Chunk(out, "IHDR", header);
  // pHYs has to come before IDAT. Its unit byte of 0 means the two numbers give a ratio, not a
  // physical size.
  if (tallPixels) {
    // 12 pixels a unit across and 5 down: each pixel 2.4 times as tall as wide.
    std::vector<std::uint8_t> physical;
    PutBigEndian(physical, 12);
    PutBigEndian(physical, 5);
    physical.push_back(0);
    Chunk(out, "pHYs", physical);
  }
  Chunk(out, "IDAT", Stored(rows));
  Chunk(out, "IEND", {});
  return out;
}

constexpr int kGrey = 0, kRgb = 2;

}  // namespace

// Returns an empty vector for a size that is not positive or for too few pixels; pixels beyond
// width * height are ignored. One pixel that is neither black nor white sends the whole image to
// RGB.
std::vector<std::uint8_t> EncodePng(std::span<const Rgb> pixels, int width, int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const bool inkAndPaper =
      std::all_of(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count),
                  [](Rgb p) { return p == 0x000000 || p == 0xFFFFFF; });
  std::vector<std::uint8_t> rows;
  if (inkAndPaper) {
    // Rounded up to whole bytes: a row 10 pixels wide takes 2, its last six bits left 0.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    rows.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      rows.push_back(0);
      // Taken after the filter byte, so that x / 8 counts from the first pixel byte.
      const std::size_t start = rows.size();
      rows.resize(start + rowBytes, 0);
      // The leftmost pixel is the highest bit, and a set bit is white: x = 10 sets 0x20 in the
      // row's second byte.
      for (int x = 0; x < width; ++x)
        if (pixels[static_cast<std::size_t>(y) * width + x] != 0)
          rows[start + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    return Png(width, height, 1, kGrey, rows, false);
  }
  // Three bytes a pixel and one filter byte a row: a width of 2 takes 7 bytes.
  rows.reserve((static_cast<std::size_t>(width) * 3 + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const Rgb p = pixels[static_cast<std::size_t>(y) * width + x];
      rows.insert(rows.end(), {static_cast<std::uint8_t>(p >> 16),
                               static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)});
    }
  }
  return Png(width, height, 8, kRgb, rows, false);
}

// The picture's rows are already packed one bit a pixel, so they are copied unchanged, each behind
// its filter byte. Unlike the pixel version, this one marks the pixels as tall.
std::vector<std::uint8_t> EncodePng(const PictureBits& picture) {
  std::vector<std::uint8_t> rows;
  rows.reserve((kPictureRowBytes + 1) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), picture.begin() + y * kPictureRowBytes,
                picture.begin() + (y + 1) * kPictureRowBytes);
  }
  return Png(kScreenWidth, kScreenHeight, 1, kGrey, rows, true);
}

// An image that cannot be encoded returns false before the file is opened, leaving an existing one
// alone. A failure later on can leave it cut short.
bool WritePng(const std::filesystem::path& file, std::span<const Rgb> pixels, int width,
              int height) {
  const std::vector<std::uint8_t> png = EncodePng(pixels, width, height);
  if (png.empty()) return false;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes what is still buffered, so the stream's state is tested only afterwards; a
  // failed open or write shows there too.
  out.close();
  return static_cast<bool>(out);
}

// Looks at the signature alone, not at the chunks behind it. The size test comes first because the
// comparison reads eight bytes.
bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kSignature.size() &&
         std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

}  // namespace zumbrix::platform
