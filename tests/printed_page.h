// A printed page read back and compared with the paper it should show.
#pragma once

#include <functional>
#include <string>

#include "platform/outside/printer.h"
#include "tests/png_image.h"

namespace zumbrix::testing {

// One text line of paper is 8 rows; a screen is 200.
inline constexpr int kPaperLine = 8;

// "" when the page shows `dot(x, paperRow)` dark on white everywhere, else
// where it does not. The page is the paper stretched from 200 to 480 rows a
// screen, each page row showing the paper row it falls on.
inline std::string PageDifferences(const Image& page, int paperRows,
                                   const std::function<bool(int, int)>& dot) {
  if (page.width != 640) return "width " + std::to_string(page.width);
  const int height = (paperRows * 480 + 199) / 200;
  if (page.height != height)
    return "height " + std::to_string(page.height) + ", not " + std::to_string(height);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) != (dot(x, y * 200 / 480) ? platform::kInk : platform::kPaper))
        return "at (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return "";
}

}  // namespace zumbrix::testing
