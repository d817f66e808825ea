// The adapter's character ROM: an 8 x 8 glyph for each of the 256 codes of
// code page 437, shared by the text screen, text on the graphics screen and
// the screen shots. Built from a packaged console font at build time.
#pragma once

#include <array>
#include <cstdint>

namespace zumbrix::platform {

// Rows top to bottom; bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

const std::array<Glyph, 256>& CharacterRom();

// The code of the first glyph equal to `cell`; 32 when none matches or the
// match is code 0 (a blank cell reads as 32).
int MatchGlyph(const Glyph& cell);

}  // namespace zumbrix::platform
