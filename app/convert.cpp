#include "app/convert.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/dos/memory_image.h"
#include "platform/files/picture_convert.h"
#include "platform/files/png.h"
#include "platform/files/whole_file.h"

namespace zumbrix {

namespace {

// A PNG may be large; a picture file is read no further than its size.
constexpr std::size_t kMaxInputBytes = 256u * 1024 * 1024;

}  // namespace

std::string FileError(int error) {
  if (error == EINVAL) return "not a regular file";
  if (error == EFBIG) return "too large";
  return std::strerror(error);
}

std::optional<platform::PictureBits> PictureOfFile(std::span<const std::uint8_t> bytes,
                                                   std::uintmax_t size) {
  const auto header = platform::ReadMemoryImageHeader(bytes);
  if (!header || !platform::IsPictureFile(*header, size) ||
      bytes.size() < platform::kMemoryImageHeaderBytes + header->length)
    return std::nullopt;
  std::array<std::uint8_t, platform::kDisplayBytes> memory{};
  std::copy_n(bytes.begin() + platform::kMemoryImageHeaderBytes, header->length,
              memory.begin() + header->offset);
  return platform::PictureOf(memory);
}

int Convert(const ConvertOptions& options, std::ostream& errors) {
  const auto fail = [&](const std::filesystem::path& file, const std::string& why) {
    errors << "zumbrix: " << file.string() << ": " << why << "\n";
    return 1;
  };
  std::vector<std::uint8_t> input;
  if (const int error = platform::ReadHostFile(options.in, kMaxInputBytes, input))
    return fail(options.in, "cannot read it: " + FileError(error));

  std::vector<std::uint8_t> output;
  if (const auto picture = PictureOfFile(input, input.size())) {
    output = options.display
                 ? platform::EncodePng(platform::DisplayPixels(*picture, options.colour),
                                       platform::kScreenWidth, platform::kDisplayHeight)
                 : platform::EncodePng(*picture);
    if (output.empty()) return fail(options.out, "cannot encode the PNG");
  } else if (platform::IsPng(input)) {
    platform::GreyImage image;
    std::string why;
    if (!platform::DecodePngGrey(input, image, why)) return fail(options.in, why);
    const platform::PictureBits picture = platform::FitPicture(
        image, options.dither ? platform::Tones::kErrorDiffusion : platform::Tones::kThreshold,
        options.threshold);
    output = platform::MemoryImage(platform::DisplayMemoryOf(picture), 0, platform::kDisplayBytes);
  } else {
    return fail(options.in, "neither a PNG nor a picture file");
  }
  if (const int error = platform::WriteWholeFile(options.out, output))
    return fail(options.out, "cannot write it: " + FileError(error));
  return 0;
}

}  // namespace zumbrix
