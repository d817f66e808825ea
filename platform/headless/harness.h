// A headless run: the whole editor driven by a key script on a simulated
// clock, recording what a person would see and hear.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/pc/machine.h"

namespace zumbrix::platform::headless {

struct Options {
  std::string keys;                   // the script (file part first, then --keys)
  std::filesystem::path drive = ".";  // the program's current directory
  std::filesystem::path resources;    // ZUMB.001 ... ZUMB.008
  std::string traceFile;              // "" none, "-" standard output
  std::string atEnd;                  // directives run once when the run ends
  std::string printer;                // the command each printed page goes to; "" files
  double hangSeconds = 10.0;          // real time without a key request
};

// Runs the program under the script; returns the exit status of the harness
// (the program's own, 0 for idle, 2 for a bad script or a trace that could
// not be written whole, 3 for a hang). Messages about bad scripts and files
// that could not be written go to `errors`.
int RunHeadless(const Options& options, const Program& program, std::ostream& errors);

}  // namespace zumbrix::platform::headless
