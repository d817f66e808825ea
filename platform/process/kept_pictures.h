// What the program remembers on this host between runs, never in the drive:
// the pictures a run kept on its way out (app/recovery.h) whose notice the
// next start in that drive still owes. They live under $XDG_STATE_HOME/zumbrix
// (~/.local/state/zumbrix when it is not set), a file for each drive named
// by a hash of the drive's real path; with neither variable set nothing is
// remembered.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zumbrix::platform {

// The folder of the program's state on this host; empty when there is none.
std::filesystem::path StateFolder();

// Remembers that `name` was kept in `drive`. Runs at the same time may
// remember pictures of the same drive; none is lost.
void RememberKeptPicture(const std::filesystem::path& drive, std::string_view name);

// The pictures remembered for `drive`, oldest first, forgotten as they are
// taken: each is told once.
std::vector<std::string> TakeKeptPictures(const std::filesystem::path& drive);

}  // namespace zumbrix::platform
