// What every test of this program runs in: what the editor remembers on the
// host between runs (platform/process/kept_pictures.h) goes into the tests'
// own scratch folder (under TMPDIR, which CTest sets inside the build tree),
// never into the user's, for every editor a test starts.
#include <stdlib.h>

#include <filesystem>

namespace zumbrix::testing {
namespace {

const bool kStateInScratch = [] {
  const auto state = std::filesystem::temp_directory_path() / "zumbrix-state";
  return ::setenv("XDG_STATE_HOME", state.c_str(), 1) == 0;
}();

}  // namespace
}  // namespace zumbrix::testing
