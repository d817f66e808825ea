// The editor on a machine: what the window, the harness, the tests and the
// benchmarks all run.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "hub/editor_state.h"
#include "platform/pc/machine.h"

namespace zumbrix {

struct RunOptions {
  // A picture file of the drive the first start begins with, as if it had
  // been loaded from the menu; empty for none.
  std::string picture{};
  // When given, sees the editor's state as the run ends, also when the host
  // stops the run.
  std::function<void(const EditorState&)> finished{};
  // Where the run says where it kept a picture left unsaved (standard error
  // when not given).
  std::ostream* notices = nullptr;
  // Notices the host shows as the run starts (a picture an earlier run kept
  // in the drive).
  std::vector<std::string> startNotices{};
  // Told the name of a picture the run kept in the drive, so that the next
  // start there can tell of it.
  std::function<void(const std::string& name)> kept{};
};

// Runs the editor on the machine from its first step until it ends; returns
// its exit code. When a person ends the run with the picture unsaved, the
// picture is kept in the drive (app/recovery.h) and the run says where.
int RunEditor(platform::Machine& machine, const RunOptions& options = {});

}  // namespace zumbrix
