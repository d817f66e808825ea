// Draw mode run whole through the harness from the menu, the editor's state
// when the run ended, and a second screen to draw the expected picture on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/harness_runner.h"
#include "tests/pixels.h"

namespace zumbrix::testing {

// From the title screen to draw mode: the star starts on "Enter some text",
// two steps up is "Enter draw mode".
inline const std::string kIntoDrawMode = "{Up}{Up}{Enter}";

// A whole run and the editor's state when it ended.
struct DrawRun {
  RunResult run;
  std::shared_ptr<EditorState> state;
  const EditorState& st() const { return *state; }
};

inline DrawRun RunDraw(const std::string& keys, const RunSetup& setup = {}) {
  auto state = std::make_shared<EditorState>();
  const auto program = [state](platform::Machine& machine) {
    return RunEditor(machine, {.finished = [state](const EditorState& end) { *state = end; }});
  };
  return {RunScript(std::string(kPastTitle) + kIntoDrawMode + keys, setup, program), state};
}

// A graphics screen to draw the expected picture on with the services.
struct Canvas : ServicesFixture {
  Canvas() { sv.SetScreenMode(2); }
  void Line(services::Point a, services::Point b, double colour = 1) {
    sv.DrawLine(a, b, colour, std::nullopt, 0);
  }
  void Box(services::Point a, services::Point b, double colour = 1) {
    sv.DrawLine(a, b, colour, std::nullopt, 2);
  }
  services::FullScreenBlock Picture() {
    services::FullScreenBlock picture{};
    sv.GetBlock({0, 0}, {639, 199}, picture);
    return picture;
  }
  const testing::Memory& Memory() const { return machine.adapter().memory; }
};

// The events of the trace in this order, others allowed between them.
inline bool InOrder(const std::vector<std::string>& trace, const std::vector<std::string>& events) {
  std::size_t next = 0;
  for (const auto& e : trace)
    if (next < events.size() && e == events[next]) ++next;
  return next == events.size();
}

// The events after the first `from` and before the next `to`.
inline std::vector<std::string> Between(const std::vector<std::string>& trace,
                                        const std::string& from, const std::string& to) {
  std::vector<std::string> events;
  bool inside = false;
  for (const auto& e : trace) {
    if (inside && e == to) break;
    if (inside) events.push_back(e);
    if (e == from) inside = true;
  }
  return events;
}

inline std::string Times(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

}  // namespace zumbrix::testing
