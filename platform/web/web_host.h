// The editor in a web page: the adapter's screen on the page's canvas, the
// page's keys into the BIOS buffer, the speaker through the page's audio, the
// drive a folder the page keeps in the browser. Built only for the web
// (Emscripten, with Asyncify: a keyboard read that waits gives the browser
// its turn and is resumed when a key or the next frame is due).
//
// A key script given to the page is typed as the headless harness types it
// (platform/headless/script.h), on the harness's clock, so that it gives the
// headless run's screens; once it is used up, the page's own keys take over
// and the clock runs in real time from there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/pc/machine.h"

namespace zumbrix::platform::web {

struct Options {
  std::string keys;                          // the key script of the page's address
  std::filesystem::path drive = "/drive";    // the folder the page keeps
  std::filesystem::path resources = "/res";  // ZUMB.001 ... ZUMB.008
};

// Runs the program in the page until it ends and returns its exit code. A
// bad script is said on the page and not typed.
int RunWeb(const Options& options, const Program& program);

// The machine of the run in the page, for the page's own calls (a file put
// into the drive); null before the run and after it.
Machine* RunningMachine();

// Draws a short text over the picture for kNoticeMs, as the window draws its
// notices, never into display memory. Writes no trace event: the host's
// Notice, which every notice of the run goes through, writes it first.
void ShowNotice(std::string_view text);

}  // namespace zumbrix::platform::web
