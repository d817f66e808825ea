// Draw mode and CAD mode run whole through the harness from the menu, with
// the editor's state when the run ended.
#pragma once

#include <string>

#include "tests/canvas.h"
#include "tests/harness_runner.h"

namespace zumbrix::testing {

// From the title screen to draw mode: the star starts on "Enter some text",
// two steps up is "Enter draw mode".
inline const std::string kIntoDrawMode = "{Up}{Up}{Enter}";

using DrawRun = StateRun;

inline DrawRun RunDraw(const std::string& keys, const RunSetup& setup = {}) {
  return RunWithState(std::string(kPastTitle) + kIntoDrawMode + keys, setup);
}

// From the title screen to CAD mode: one step down is "Enter  CAD mode".
inline const std::string kIntoCadMode = "{Down}{Enter}";

inline StateRun RunCad(const std::string& keys) {
  return RunWithState(std::string(kPastTitle) + kIntoCadMode + keys);
}

inline std::string Times(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

}  // namespace zumbrix::testing
