#include "platform/files/image_file.h"

#include <magick/api.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace zumbrix::platform {

namespace {

// GraphicsMagick's reader of each kind, by the bytes the kind starts with.
const char* ReaderOf(std::span<const std::uint8_t> bytes) {
  const auto startsWith = [bytes](std::string_view start, std::size_t at = 0) {
    return bytes.size() >= at + start.size() &&
           std::memcmp(bytes.data() + at, start.data(), start.size()) == 0;
  };
  using namespace std::string_view_literals;
  if (startsWith("\x89PNG\r\n\x1a\n"sv)) return "PNG";
  if (startsWith("\xFF\xD8\xFF"sv)) return "JPEG";
  if (startsWith("GIF87a"sv) || startsWith("GIF89a"sv)) return "GIF";
  if (startsWith("BM"sv)) return "BMP";
  if (startsWith("RIFF"sv) && startsWith("WEBP"sv, 8)) return "WEBP";
  // Classic TIFF and BigTIFF, in either byte order.
  if (startsWith("II*\0"sv) || startsWith("MM\0*"sv) || startsWith("II+\0"sv) ||
      startsWith("MM\0+"sv))
    return "TIFF";
  // PBM, PGM and PPM, in text (P1-P3) or binary (P4-P6), then white space.
  if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
      std::strchr(" \t\r\n#", bytes[2]) && bytes[2] != '\0')
    return "PNM";
  return nullptr;
}

struct ImageDeleter {
  void operator()(Image* image) const { DestroyImageList(image); }
};
using ImagePointer = std::unique_ptr<Image, ImageDeleter>;

struct InfoDeleter {
  void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};

// An exception record for one call, with what it says as an error line's end.
class Exception {
 public:
  Exception() { GetExceptionInfo(&info_); }
  ~Exception() { DestroyExceptionInfo(&info_); }
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  ExceptionInfo* operator&() { return &info_; }

  // An error, or a warning that the image is damaged (a truncated JPEG still
  // gives its rows so far): either way it is not read whole.
  bool Failed() const {
    return info_.severity >= ErrorException || info_.severity == CorruptImageWarning;
  }
  std::string Said() const {
    std::string said = "cannot read the image";
    if (info_.reason && *info_.reason) said += std::string(": ") + info_.reason;
    if (info_.description && *info_.description)
      said += std::string(" (") + info_.description + ")";
    return said;
  }

 private:
  ExceptionInfo info_;
};

// Nothing an image names (a file, a URL) is ever opened.
MagickPassFail RefuseAccess(ConfirmAccessMode, const char*, ExceptionInfo*) {
  return MagickFail;
}

// The library's own limit on an image's pixels, none unless its environment
// sets one.
magick_int64_t libraryPixelLimit = 0;

void StartLibrary() {
  static std::once_flag started;
  std::call_once(started, [] {
    Exception exception;
    // The program's own signal handling stays as it is.
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
    MagickSetConfirmAccessHandler(RefuseAccess);
    // Pixels are held in memory alone, never in files on the disk.
    SetMagickResourceLimit(DiskResource, 0);
    SetMagickResourceLimit(MapResource, 0);
    libraryPixelLimit = GetMagickResourceLimit(PixelsResource);
  });
}

std::unique_ptr<ImageInfo, InfoDeleter> ReadingInfo(const char* reader) {
  std::unique_ptr<ImageInfo, InfoDeleter> info(CloneImageInfo(nullptr));
  // "KIND:" makes the library use that reader and no other, whatever it
  // would make of the bytes.
  std::snprintf(info->magick, sizeof info->magick, "%s", reader);
  std::snprintf(info->filename, sizeof info->filename, "%s:", reader);
  // The first frame or page alone.
  info->subimage = 0;
  info->subrange = 1;
  return info;
}

// The height-to-width ratio of the image's pixels from its resolution, 1
// where it gives none.
double PixelAspect(const Image& image) {
  if (image.x_resolution > 0 && image.y_resolution > 0)
    return image.x_resolution / image.y_resolution;
  return 1;
}

}  // namespace

bool IsImage(std::span<const std::uint8_t> bytes) {
  return ReaderOf(bytes) != nullptr;
}

std::optional<PictureBits> PictureOfImage(std::span<const std::uint8_t> bytes, Tones tones,
                                          int threshold, std::string& why) {
  const char* reader = ReaderOf(bytes);
  if (!reader) {
    why = std::string("not an image of a kind read here (") + kImageKinds + ")";
    return std::nullopt;
  }
  StartLibrary();
  const auto info = ReadingInfo(reader);
  // Its size first, from its header alone: our own limit says why an image
  // is refused, whichever its kind.
  SetMagickResourceLimit(PixelsResource, libraryPixelLimit);
  {
    Exception exception;
    const ImagePointer header(PingBlob(info.get(), bytes.data(), bytes.size(), &exception));
    if (!header || exception.Failed()) {
      why = exception.Said();
      return std::nullopt;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(header->columns) * header->rows;
    if (pixels == 0 || pixels > kMostImagePixels) {
      why = "the image is too large (" + std::to_string(header->columns) + " x " +
            std::to_string(header->rows) + " pixels; the most is " +
            std::to_string(kMostImagePixels) + ")";
      return std::nullopt;
    }
  }
  // Whatever the header said, the reader holds no more pixels than that.
  SetMagickResourceLimit(PixelsResource, static_cast<magick_int64_t>(kMostImagePixels));
  Exception exception;
  ImagePointer image(BlobToImage(info.get(), bytes.data(), bytes.size(), &exception));
  if (!image || exception.Failed()) {
    why = exception.Said();
    return std::nullopt;
  }
  // Only the first frame counts.
  if (image->next) {
    DestroyImageList(image->next);
    image->next = nullptr;
  }
  const auto replace = [&image, &why](Image* made, Exception& failure) {
    if (!made || failure.Failed()) {
      if (made) DestroyImageList(made);
      why = failure.Said();
      return false;
    }
    image.reset(made);
    return true;
  };
  if (image->orientation > TopLeftOrientation) {
    Exception turning;
    if (!replace(AutoOrientImage(image.get(), image->orientation, &turning), turning))
      return std::nullopt;
  }
  if (image->matte) {
    // Over black: the canvas is the background colour, opaque.
    image->background_color.red = image->background_color.green = image->background_color.blue = 0;
    image->background_color.opacity = OpaqueOpacity;
    Exception flattening;
    if (!replace(FlattenImages(image.get(), &flattening), flattening)) return std::nullopt;
    image->matte = MagickFalse;
  }
  if (!IsRGBCompatibleColorspace(image->colorspace))
    TransformColorspace(image.get(), RGBColorspace);

  const PictureArea area = PictureAreaFor(static_cast<int>(image->columns),
                                          static_cast<int>(image->rows), PixelAspect(*image));
  if (image->columns != static_cast<unsigned long>(area.width) ||
      image->rows != static_cast<unsigned long>(area.height)) {
    Exception resizing;
    if (!replace(
            ResizeImage(image.get(), static_cast<unsigned long>(area.width),
                        static_cast<unsigned long>(area.height), LanczosFilter, 1.0, &resizing),
            resizing))
      return std::nullopt;
  }
  std::vector<double> shades(static_cast<std::size_t>(area.width) * area.height);
  Exception exporting;
  if (!DispatchImage(image.get(), 0, 0, image->columns, image->rows, "I", DoublePixel,
                     shades.data(), &exporting)) {
    why = exporting.Said();
    return std::nullopt;
  }
  for (double& shade : shades) shade *= 255;
  return TonesInPicture(shades, area, tones, threshold);
}

}  // namespace zumbrix::platform
