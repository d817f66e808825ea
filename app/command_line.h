// The parts of the command line that more than one of the programs reads:
// zumbrix and zumbrix-window parse every command, then hand a conversion
// over to zumbrix-convert, which parses it again.
#pragma once

#include <CLI/CLI.hpp>

#include "app/convert.h"

namespace zumbrix {

// A whole number written in decimal digits alone (CLI11 would take 0x3 or
// 0b11 as numbers too, and 010 as eight): leading zeros are dropped.
CLI::Validator DecimalNumber();

// Adds the convert command with its options, filling `options`.
CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options);

}  // namespace zumbrix
