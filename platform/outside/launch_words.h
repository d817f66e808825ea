// The launch words of the viewer and the magnifier: the single argument each
// program expects on its command line ("view pixv", "zoom magn"). The editor
// passes them and the command interpreter's programs check them, so both
// reach the one definition here.
#pragma once

#include <string_view>

namespace zumbrix::platform {

inline constexpr std::string_view kViewerLaunchWord = "pixv";
inline constexpr std::string_view kMagnifierLaunchWord = "magn";

}  // namespace zumbrix::platform
