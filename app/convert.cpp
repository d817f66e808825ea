/*
 * Reads the input, reduces it to one picture whatever its kind, then encodes that picture as the
 * kind OUT is to become and writes it. The picture file test comes first, and the image decoder
 * gets just what fails it. Failures go through one helper that prints the line and gives status 1,
 * and OUT is not touched until the output is complete in memory.
 */
#include "app/convert.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/memory_image.h"
#include "platform/files/image_file.h"
#include "platform/files/picture_convert.h"
#include "platform/files/png.h"
#include "platform/files/whole_file.h"

namespace zumbrix {

namespace {

// An image may be large; a picture file is read no further than its size.
constexpr std::size_t kMaxInputBytes = 256u * 1024 * 1024;

// What OUT's name asks for, when it names a kind.
ConvertTarget TargetByName(const std::filesystem::path& out) {
  // To std::filesystem a file called just .png has no extension, so such a name asks for no kind.
  std::string extension = out.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold for bytes above 127.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return ConvertTarget::kPng;
  if (extension == ".pbm") return ConvertTarget::kPbm;
  return ConvertTarget::kByName;
}

}  // namespace

int Convert(const ConvertOptions& options, std::ostream& errors) {
  const auto fail = [&](const std::filesystem::path& file, const std::string& why) {
    errors << "zumbrix: " << file.string() << ": " << why << "\n";
    return 1;
  };
  std::vector<std::uint8_t> input;
  if (const int error = platform::ReadHostFile(options.in, kMaxInputBytes, input))
    return fail(options.in, "cannot read it: " + FileError(error));

  std::optional<platform::PictureBits> picture = PictureOfFile(input, input.size());
  // Noted now because picture is filled in for images too, and the default target depends on which
  // kind IN was.
  const bool fromPictureFile = picture.has_value();
  if (!picture) {
    if (!platform::IsImage(input))
      return fail(options.in, std::string("neither a picture file nor an image (") +
                                  platform::kImageKinds + ")");
    std::string why;
    picture = platform::PictureOfImage(
        input, options.dither ? platform::Tones::kErrorDiffusion : platform::Tones::kThreshold,
        options.threshold, why);
    if (!picture) return fail(options.in, why);
  }
  // Each step decides only what the one before left open: --display, then --to, then the name,
  // then the kind of IN. An image going to a.PBM becomes a PBM by its name; going to a.pic, a
  // picture file.
  ConvertTarget to = options.display ? ConvertTarget::kPng : options.to;
  if (to == ConvertTarget::kByName) to = TargetByName(options.out);
  if (to == ConvertTarget::kByName)
    to = fromPictureFile ? ConvertTarget::kPng : ConvertTarget::kPicture;

  std::vector<std::uint8_t> output;
  switch (to) {
    case ConvertTarget::kPng:
      output = options.display
                   ? platform::EncodePng(platform::DisplayPixels(*picture, options.colour),
                                         platform::kScreenWidth, platform::kDisplayHeight)
                   : platform::EncodePng(*picture);
      // An empty result counts as failure, so that an empty file is never written as a PNG.
      if (output.empty()) return fail(options.out, "cannot encode the PNG");
      break;
    case ConvertTarget::kPbm:
      output = platform::PbmOf(*picture);
      break;
    // The steps above leave no kByName; it shares this case so that the switch names each
    // enumerator.
    case ConvertTarget::kPicture:
    case ConvertTarget::kByName:
      output =
          platform::MemoryImage(platform::DisplayMemoryOf(*picture), 0, platform::kDisplayBytes);
      break;
  }
  if (const int error = platform::WriteWholeFile(options.out, output))
    return fail(options.out, "cannot write it: " + FileError(error));
  return 0;
}

}  // namespace zumbrix
