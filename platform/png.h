#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/render.h"

namespace zumbrix::platform {

// Writes an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const std::filesystem::path& file, std::span<const Rgb> pixels, int width,
              int height);

// The same PNG in memory; empty when it cannot be made.
std::vector<std::uint8_t> EncodePng(std::span<const Rgb> pixels, int width, int height);

}  // namespace zumbrix::platform
