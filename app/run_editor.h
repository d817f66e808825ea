// The editor on a machine: what the window, the harness, the tests and the
// benchmarks all run.
#pragma once

#include <functional>

#include "platform/machine.h"
#include "shell/editor_state.h"

namespace zumbrix {

// Runs the editor on the machine from its first step until it ends; returns
// its exit code. `finished`, when given, sees the editor's state as the run
// ends, also when the host stops the run.
int RunEditor(platform::Machine& machine,
              const std::function<void(const EditorState&)>& finished = nullptr);

}  // namespace zumbrix
