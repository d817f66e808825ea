// The editor in a window of its own: the adapter's screen on the display, the
// keyboard into the BIOS buffer, the speaker on the sound card, all on the
// wall clock.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/pc/machine.h"

namespace zumbrix::platform::window {

struct Options {
  std::filesystem::path drive = ".";  // the program's current directory
  std::filesystem::path resources;    // ZUMB.001 ... ZUMB.008
  int scale = 3;                      // start size: scale x 640 by scale x 480
  bool mute = false;                  // no sound at all
  std::string traceFile;              // the event log: "" none, "-" standard output
  std::string printer;                // the command each printed page goes to; "" files
  std::string title = "Zumbrix";      // the window's title
};

// Runs the program in a window until it ends, the window is closed or the
// process is asked to stop (SIGINT, SIGTERM, SIGHUP: process/stop_signals.h),
// and returns the exit status: the program's own, 0 when closed or stopped,
// 1 when no window can be opened, 2 when the trace cannot be written.
// Messages go to `errors`. While the program waits on a program outside, the
// window stays alive and a stop is let through.
int RunWindow(const Options& options, const Program& program, std::ostream& errors);

}  // namespace zumbrix::platform::window
