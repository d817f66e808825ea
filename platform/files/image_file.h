// Images of the kinds people have, made into the picture: PNG, JPEG, GIF
// (its first frame), BMP, WebP, TIFF (its first page) and PBM, PGM and PPM,
// read and resampled by GraphicsMagick, its tones ours (picture_convert.h).
// What an image is comes from its first bytes alone, and only that kind's
// reader ever sees it; nothing the file names is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/files/picture_convert.h"

namespace zumbrix::platform {

// The most pixels an image may declare: a larger one is refused from its
// header, before any of its pixels is decoded (GraphicsMagick holds 8 bytes
// a pixel: 512 MiB at the most).
inline constexpr std::uint64_t kMostImagePixels = 64ull << 20;

// The kinds read, as an error line names them.
inline constexpr const char* kImageKinds = "PNG, JPEG, GIF, BMP, WebP, TIFF, PBM, PGM or PPM";

// True when the bytes start as an image of one of those kinds does.
bool IsImage(std::span<const std::uint8_t> bytes);

// The picture an image makes: its tones (light over black where it is
// transparent, turned upright as its orientation says) resampled into its
// area of the picture (PictureAreaFor, by the pixels' shape it gives) with a
// Lanczos filter, then made foreground or background by `tones`. None, with
// the reason in `why`, when it is not an image of those kinds, is too large,
// or cannot be read whole.
std::optional<PictureBits> PictureOfImage(std::span<const std::uint8_t> bytes, Tones tones,
                                          int threshold, std::string& why);

}  // namespace zumbrix::platform
