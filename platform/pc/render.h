// Turns the adapter's state into the 640 x 200 picture a person sees. The
// window and the harness's shots both draw through here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/pc/adapter.h"

namespace zumbrix::platform {

using Rgb = std::uint32_t;  // 0x00RRGGBB

// The height the 640 pixel wide picture has at the 4:3 shape of the monitor
// it was made for: each pixel is 1 wide by 2.4 tall.
inline constexpr int kShownHeight = 480;

// The 16 colours of the text screen, the adapter's usual RGB values.
extern const std::array<Rgb, 16> kPalette;

struct BlinkPhase {
  bool charactersShown = true;  // attribute bit 7 characters, on or off now
  bool cursorShown = true;
};

// The adapter's blink rates: the cursor toggles every 8 frames, blinking
// characters every 16 (at 60 frames a second).
BlinkPhase BlinkPhaseAt(double ms);

// Whether two adapter states show the same picture at the same blink phase:
// every field RenderScreen reads is the same.
bool SameScreen(const Adapter& a, const Adapter& b);

void RenderScreen(const Adapter& adapter, BlinkPhase phase,
                  std::span<Rgb, kScreenWidth * kScreenHeight> out);

// The screen's characters as UTF-8: 25 lines of `columns` characters, each
// ended by a line feed. On a graphics screen each cell is matched against the
// glyphs, as ReadScreenChar reads it.
std::string ScreenText(const Adapter& adapter);

}  // namespace zumbrix::platform
