// A graphics screen of its own to draw an expected picture on with the
// services.
#pragma once

#include "tests/pixels.h"
#include "tests/test_host.h"

namespace zumbrix::testing {

struct Canvas : ServicesFixture {
  Canvas() { sv.SetScreenMode(2); }
  void Line(services::Point a, services::Point b, double colour = 1) {
    sv.DrawLine(a, b, colour, std::nullopt, services::LineKind::kLine);
  }
  void Box(services::Point a, services::Point b, double colour = 1) {
    sv.DrawLine(a, b, colour, std::nullopt, services::LineKind::kFilledBox);
  }
  // The whole screen foreground: what an inverted blank picture is.
  void Fill() { Box({0, 0}, {639, 199}); }
  services::FullScreenBlock Picture() {
    services::FullScreenBlock picture{};
    sv.GetBlock({0, 0}, {639, 199}, picture);
    return picture;
  }
  const testing::Memory& Memory() const { return machine.adapter().memory; }
};

}  // namespace zumbrix::testing
