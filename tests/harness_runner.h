// Runs the whole editor headless, in process, and collects what the run left:
// its exit status, trace, display memory and screen text.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "hub/editor_state.h"
#include "platform/headless/harness.h"
#include "tests/test_host.h"

namespace zumbrix::testing {

struct RunResult {
  int status = -1;
  std::vector<std::string> trace;  // events without their times
  std::vector<std::string> timedTrace;
  std::vector<unsigned char> memory;
  std::string text;
  std::string errors;

  bool Traced(const std::string& event) const {
    for (const auto& e : trace)
      if (e == event) return true;
    return false;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : trace) n += e == event;
    return n;
  }
  // Character and attribute of a cell of the final 80-column text screen.
  unsigned char Char(int row, int column) const {
    return memory[((row - 1) * 80 + column - 1) * 2];
  }
  unsigned char Attr(int row, int column) const {
    return memory[((row - 1) * 80 + column - 1) * 2 + 1];
  }
  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += static_cast<char>(Char(row, c));
    return s;
  }
};

// A shell command's exit status (-1 when it did not exit) and its standard
// output.
struct CommandResult {
  int status;
  std::string output;
};

inline CommandResult Shell(const std::string& command) {
  CommandResult result{-1, {}};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[65536];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct RunSetup {
  std::filesystem::path drive;      // empty: a fresh scratch folder
  std::filesystem::path resources;  // empty: the built resource screens
  std::string atEnd;                // more directives after {mem}{text}
  std::string printer = {};         // the command printed pages go to; "" files in the drive
};

// The key that dismisses the title screen at start-up.
inline constexpr const char* kPastTitle = " ";

inline RunResult RunScript(
    const std::string& keys, const RunSetup& setup = {},
    const platform::Program& program = [](platform::Machine& machine) {
      return RunEditor(machine);
    }) {
  TempFolder scratch;
  platform::headless::Options options;
  options.keys = keys;
  options.drive = setup.drive.empty() ? scratch.path() : setup.drive;
  options.resources =
      setup.resources.empty() ? std::filesystem::path(ZUMBRIX_TEST_RESOURCES) : setup.resources;
  const auto traceFile = scratch.path() / "trace.txt";
  const auto memFile = scratch.path() / "mem.bin";
  const auto textFile = scratch.path() / "text.txt";
  options.traceFile = traceFile.string();
  options.atEnd = "{mem " + memFile.string() + "}{text " + textFile.string() + "}" + setup.atEnd;
  options.printer = setup.printer;
  std::ostringstream errors;
  RunResult result;
  result.status = platform::headless::RunHeadless(options, program, errors);
  result.errors = errors.str();
  std::istringstream trace(Slurp(traceFile));
  for (std::string line; std::getline(trace, line);) {
    result.timedTrace.push_back(line);
    result.trace.push_back(line.substr(line.find(' ') + 1));
  }
  const std::string mem = Slurp(memFile);
  result.memory.assign(mem.begin(), mem.end());
  result.text = Slurp(textFile);
  return result;
}

// A whole run and the editor's state when it ended.
struct StateRun {
  RunResult run;
  std::shared_ptr<EditorState> state;
  const EditorState& st() const { return *state; }
};

inline StateRun RunWithState(const std::string& keys, const RunSetup& setup = {}) {
  auto state = std::make_shared<EditorState>();
  const auto program = [state](platform::Machine& machine) {
    return RunEditor(machine, {.finished = [state](const EditorState& end) { *state = end; }});
  };
  return {RunScript(keys, setup, program), state};
}

// Whether the run ended with the text screen showing the resource screen
// `file` of the built resources, cell for cell.
inline bool ShowsResourceScreen(const RunResult& run, const std::string& file) {
  const std::string screen = Slurp(std::filesystem::path(ZUMBRIX_TEST_RESOURCES) / file);
  constexpr std::size_t kHeader = 7, kCells = 80 * 25 * 2;
  return screen.size() >= kHeader + kCells && run.memory.size() >= kCells &&
         std::equal(run.memory.begin(), run.memory.begin() + kCells, screen.begin() + kHeader,
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

// The events of the trace in this order, others allowed between them.
inline bool InOrder(const std::vector<std::string>& trace, const std::vector<std::string>& events) {
  std::size_t next = 0;
  for (const auto& e : trace)
    if (next < events.size() && e == events[next]) ++next;
  return next == events.size();
}

// The events after the first `from` and before the next `to`. Both must be
// in the trace: a check of what lies between two events that never came
// would pass on nothing.
inline std::vector<std::string> Between(const std::vector<std::string>& trace,
                                        const std::string& from, const std::string& to) {
  std::vector<std::string> events;
  bool inside = false;
  for (const auto& e : trace) {
    if (inside && e == to) return events;
    if (inside) events.push_back(e);
    if (e == from) inside = true;
  }
  ADD_FAILURE() << (inside ? "no \"" + to + "\" after \"" + from + "\"" : "no \"" + from + "\"")
                << " in the trace";
  return events;
}

}  // namespace zumbrix::testing
