// The first parallel printer. The stand-in keeps what it was sent so a test or
// the window can show it; it never reports trouble unless told to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/adapter.h"

namespace zumbrix::platform {

struct PrinterJob {
  bool screen;  // false: an empty line (CR LF); true: a print-screen of `image`
  Adapter image;
};

class Printer {
 public:
  // Failure number to raise on the next output (24, 25, 27, 57), 0 for none.
  int trouble = 0;
  std::vector<PrinterJob> output;
};

}  // namespace zumbrix::platform
