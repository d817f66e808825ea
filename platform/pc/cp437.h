// Code page 437, the adapter's character set, and the Unicode characters its
// 256 glyphs show (codes 1-31 and 127 as the symbols the adapter draws).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace zumbrix::platform {

// Code 0 maps to U+0020: a cell holding 0 shows as blank.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The code whose glyph shows `ch`, if code page 437 has one.
std::optional<unsigned char> UnicodeToCp437(char32_t ch);

// One code as UTF-8.
std::string Cp437ToUtf8(unsigned char code);

}  // namespace zumbrix::platform
