#pragma once

#include <filesystem>
#include <span>

#include "platform/render.h"

namespace zumbrix::platform {

// Writes an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const std::filesystem::path& file, std::span<const Rgb> pixels, int width,
              int height);

}  // namespace zumbrix::platform
