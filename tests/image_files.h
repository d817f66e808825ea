// Image files of every kind zumbrix convert reads, made for the tests by
// GraphicsMagick as image programs write them, and the same files made
// hostile: cut short, or declaring a size far beyond what they hold.
#pragma once

#include <gtest/gtest.h>
#include <magick/api.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zumbrix::testing {

// The kinds, by GraphicsMagick's names for its writers.
inline constexpr const char* kLosslessKinds[] = {"PNG",  "GIF", "BMP", "TIFF",
                                                 "WEBP", "PBM", "PGM", "PPM"};

// `grey` (width x height, row after row) as an image of `kind`: WebP
// lossless, JPEG at quality 90, the rest as their writers do by default;
// with `more` frames after it (a GIF's, a TIFF's pages) where given.
inline std::string ImageFile(const char* kind, int width, int height,
                             const std::vector<std::uint8_t>& grey,
                             const std::vector<std::vector<std::uint8_t>>& more = {}) {
  static const bool started = [] {
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
    DestroyExceptionInfo(&exception);
    return true;
  }();
  (void)started;
  ExceptionInfo exception;
  GetExceptionInfo(&exception);
  // As RGB pixels, the way an image program holds them.
  const auto constitute = [&](const std::vector<std::uint8_t>& values) {
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t v : values) rgb.insert(rgb.end(), 3, v);
    return ConstituteImage(static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                           "RGB", CharPixel, rgb.data(), &exception);
  };
  Image* image = constitute(grey);
  Image* last = image;  // which the library moves on to what it appends
  for (const auto& frame : more)
    if (image) AppendImageToList(&last, constitute(frame));
  std::string bytes;
  if (image) {
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(info->magick, sizeof info->magick, "%s", kind);
    std::snprintf(image->magick, sizeof image->magick, "%s", kind);
    info->quality = 90;
    if (std::strcmp(kind, "WEBP") == 0) AddDefinitions(info, "webp:lossless=true", &exception);
    std::size_t length = 0;
    if (void* blob = ImageToBlob(info, image, &length, &exception)) {
      bytes.assign(static_cast<const char*>(blob), length);
      MagickFree(blob);
    }
    DestroyImageInfo(info);
    DestroyImageList(image);
  }
  EXPECT_FALSE(bytes.empty()) << kind << ": "
                              << (exception.reason ? exception.reason : "no image made");
  DestroyExceptionInfo(&exception);
  return bytes;
}

namespace image_files_internal {

inline std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<unsigned char>(bytes[at + 3]);
}
inline void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size = 4) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}
inline void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
inline std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace image_files_internal

// A small image of `kind` whose header declares it `side` x `side` pixels
// (as much as the kind allows, beyond 64 Mi pixels), the rest as it was: a
// decompression bomb of a few hundred bytes.
inline std::string DeclaringHugeSize(const char* kind, std::string file) {
  using namespace image_files_internal;
  const std::string k = kind;
  if (k == "PNG") {
    // IHDR's width and height, and its CRC made good.
    PutBigEndian(file, 16, 100000);
    PutBigEndian(file, 20, 100000);
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17);
    PutBigEndian(file, 29, static_cast<std::uint32_t>(crc));
  } else if (k == "JPEG") {
    // Segments from the start-of-image marker on: FF, the marker, a 16-bit
    // length; the frame header's height and width follow its precision.
    for (std::size_t at = 2; at + 9 < file.size(); at += 2 + (BigEndian(file, at + 2) >> 16)) {
      const unsigned char marker = static_cast<unsigned char>(file[at + 1]);
      if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
        PutBigEndian(file, at + 5, 65000, 2);
        PutBigEndian(file, at + 7, 65000, 2);
        break;
      }
    }
  } else if (k == "GIF") {
    // The logical screen, and the first image descriptor after the colour
    // table.
    PutLittleEndian(file, 6, 65535, 2);
    PutLittleEndian(file, 8, 65535, 2);
    const unsigned char flags = static_cast<unsigned char>(file[10]);
    std::size_t at = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
    while (at < file.size() && file[at] == '!') {  // extensions
      at += 2;
      while (at < file.size() && file[at] != 0) at += 1 + static_cast<unsigned char>(file[at]);
      ++at;
    }
    if (at + 9 < file.size() && file[at] == ',') {
      PutLittleEndian(file, at + 5, 65535, 2);
      PutLittleEndian(file, at + 7, 65535, 2);
    }
  } else if (k == "BMP") {
    PutLittleEndian(file, 18, 100000, 4);
    PutLittleEndian(file, 22, 100000, 4);
  } else if (k == "WEBP") {
    // A lossless bitstream's 14-bit width and height, less one.
    const std::size_t at = file.find("VP8L");
    if (at != std::string::npos) {
      const std::uint32_t bits = LittleEndian(file, at + 9, 4) | 0x0FFFFFFFu;
      PutLittleEndian(file, at + 9, bits, 4);
    }
  } else if (k == "TIFF") {
    // ImageWidth and ImageLength in the first directory.
    const bool little = file[0] == 'I';
    const auto read = [&](std::size_t at, int size) {
      return little ? LittleEndian(file, at, size) : BigEndian(file, at) >> (8 * (4 - size));
    };
    const std::size_t directory = read(4, 4);
    const int entries = static_cast<int>(read(directory, 2));
    for (int i = 0; i < entries; ++i) {
      const std::size_t entry = directory + 2 + 12 * static_cast<std::size_t>(i);
      const std::uint32_t tag = read(entry, 2), type = read(entry + 2, 2);
      if (tag != 256 && tag != 257) continue;
      const int size = type == 3 ? 2 : 4;
      if (little)
        PutLittleEndian(file, entry + 8, 65535, size);
      else
        PutBigEndian(file, entry + 8, 65535, size);
    }
  } else {  // PBM, PGM, PPM: "P4\n640 200\n...", the size in text
    const std::size_t end = file.find('\n', 3);
    file = file.substr(0, 3) + "100000 100000" + file.substr(end);
  }
  return file;
}

}  // namespace zumbrix::testing
