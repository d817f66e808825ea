// Hands the process over to another program of ours: the program without the
// window starts the window program in its place when a window is wanted, so
// that a headless run never loads the window system's libraries, and both
// start the conversion program for a conversion, so that neither loads the
// image library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zumbrix::platform {

// Replaces this process with `program`, given `arguments` (the first one is
// its name). Returns only when that cannot be done, with the reason.
std::string ReplaceProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments);

// The running program's own file, or empty when it cannot be told.
std::filesystem::path RunningProgram();

}  // namespace zumbrix::platform
