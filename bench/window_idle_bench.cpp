// The window under a virtual X display: what it costs while the program
// waits for a key, what it holds of the machine, what one frame costs, and
// how soon a key shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/render.h"
#include "platform/window/display.h"
#include "tests/child_process.h"

namespace {

using zumbrix::testing::ChildProcess;
using zumbrix::testing::EnvironmentWith;
using zumbrix::testing::Installed;
using zumbrix::testing::VirtualDisplay;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const fs::path kZumbrix = ZUMBRIX_BINARY;

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[65536];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Processor time of all the threads of a process, in seconds.
double CpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The editor in a window on its own virtual display, on the title screen.
struct RunningWindow {
  explicit RunningWindow(int scale) {
    if (display.name().empty()) return;
    trace = fs::temp_directory_path() / ("zumbrix-bench-trace-" + std::to_string(getpid()));
    window.emplace(
        std::vector<std::string>{kZumbrix.string(), "--scale", std::to_string(scale), "--mute",
                                 "--resources", ZUMBRIX_TEST_RESOURCES, "--drive",
                                 fs::temp_directory_path().string(), "--trace", trace.string()},
        EnvironmentWith({"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"}), true);
    const auto until = Clock::now() + 20s;
    while (id.empty() && Clock::now() < until) {
      id = X("xdotool search --name '^Zumbrix$'");
      if (!id.empty()) id = id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    while (Slurp(trace).find(" mode 0 80\n") == std::string::npos && Clock::now() < until)
      std::this_thread::sleep_for(20ms);
    X("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 50 50");
    std::this_thread::sleep_for(500ms);
  }
  ~RunningWindow() {
    std::error_code error;
    fs::remove(trace, error);
  }
  bool ok() const { return window && window->pid() > 0 && !id.empty(); }
  std::string X(const std::string& command) {
    return Shell("DISPLAY=" + display.name() + " " + command + " 2>/dev/null");
  }
  // The share of one core the program used over `seconds`.
  double CpuPercent(double seconds) {
    const double before = CpuSeconds(window->pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return 100.0 * (CpuSeconds(window->pid()) - before) / wall;
  }

  VirtualDisplay display;
  fs::path trace;
  std::optional<ChildProcess> window;
  std::string id;
};

bool ToolsMissing(benchmark::State& state) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!Installed(tool)) {
      state.SkipWithError((std::string(tool) + " is not installed").c_str());
      return true;
    }
  }
  return false;
}

// The program waiting for a key, two and a half seconds each: on the title screen (a
// waiting read), on the main menu (a loop of polls), and in the drawing
// modes, each a loop that shows its cursor around every poll: draw mode, text
// entry, CAD mode with either cursor style, and the circle tool with a circle
// larger than the screen.
void BM_WindowIdleCpu(benchmark::State& state) {
  // The clock ticks processor time is counted in (10 ms) are 0.4 % of this;
  // a run of both scales stays within a minute.
  constexpr double kIdleSeconds = 2.5;
  if (ToolsMissing(state)) return;
  RunningWindow run(static_cast<int>(state.range(0)));
  if (!run.ok()) {
    state.SkipWithError("the window did not start");
    return;
  }
  const auto keys = [&run](std::initializer_list<const char*> names) {
    for (const char* key : names) {
      run.X(std::string("xdotool key ") + key);
      std::this_thread::sleep_for(150ms);
    }
    std::this_thread::sleep_for(500ms);
  };
  // How many times the graphics screen has been set up: start-up does it
  // once to build its icons, and each drawing mode once more.
  const auto graphicsSetUps = [&run] {
    const std::string trace = Slurp(run.trace);
    int n = 0;
    for (auto at = trace.find(" mode 2 80\n"); at != std::string::npos;
         at = trace.find(" mode 2 80\n", at + 1))
      ++n;
    return n;
  };
  double title = 0, menu = 0, draw = 0, text = 0, cad = 0, crossLines = 0, circle = 0;
  for (auto _ : state) {
    title = run.CpuPercent(kIdleSeconds);
    keys({"space"});
    menu = run.CpuPercent(kIdleSeconds);
    // The star to "Enter draw mode", two rows down, and that item.
    keys({"Down", "Down", "Return"});
    if (graphicsSetUps() != 2) {
      state.SkipWithError("draw mode did not start");
      return;
    }
    draw = run.CpuPercent(kIdleSeconds);
    // Back on the menu the star is on "Enter some text".
    keys({"Escape", "Return"});
    if (graphicsSetUps() != 3) {
      state.SkipWithError("text entry did not start");
      return;
    }
    text = run.CpuPercent(kIdleSeconds);
    // "Enter  CAD mode" is one row down; the rubber band is then drawn from
    // (320, 100) to 50 pixels right and down.
    keys({"Escape", "Down", "Return", "6", "6", "6", "6", "6", "3"});
    if (graphicsSetUps() != 4) {
      state.SkipWithError("CAD mode did not start");
      return;
    }
    cad = run.CpuPercent(kIdleSeconds);
    keys({"slash"});
    crossLines = run.CpuPercent(kIdleSeconds);
    // The circle tool, its radius raised from 25 to 725, past every edge.
    keys({"asterisk"});
    run.X("xdotool key --delay 30 --repeat 70 6");
    std::this_thread::sleep_for(1s);
    if (Slurp(run.trace).find(" key *\n") == std::string::npos) {
      state.SkipWithError("the circle tool did not start");
      return;
    }
    circle = run.CpuPercent(kIdleSeconds);
  }
  state.counters["title_cpu_percent"] = title;
  state.counters["menu_cpu_percent"] = menu;
  state.counters["draw_cpu_percent"] = draw;
  state.counters["text_cpu_percent"] = text;
  state.counters["cad_cpu_percent"] = cad;
  state.counters["cad_cross_lines_cpu_percent"] = crossLines;
  state.counters["circle_tool_cpu_percent"] = circle;
}
BENCHMARK(BM_WindowIdleCpu)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// A line of /proc/PID/status ("VmRSS", "Threads"), as a number.
double StatusValue(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
  return -1;
}

// Threads of the process whose name starts with `prefix` (a renderer's own).
int ThreadsNamed(pid_t pid, const std::string& prefix) {
  int n = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    n += Slurp(task.path() / "comm").starts_with(prefix);
  return n;
}

// What the window holds of the machine: resident memory and threads after
// start-up (the title screen), and after a minute of drawing in draw mode, at
// the default scale; and the threads of a rasteriser run on the processor.
void BM_WindowFootprint(benchmark::State& state) {
  if (ToolsMissing(state)) return;
  RunningWindow run(3);
  if (!run.ok()) {
    state.SkipWithError("the window did not start");
    return;
  }
  const pid_t pid = run.window->pid();
  const double startKb = StatusValue(pid, "VmRSS"), startThreads = StatusValue(pid, "Threads");
  run.X("xdotool key space");
  std::this_thread::sleep_for(300ms);
  run.X("xdotool key Up Up Return space");
  std::this_thread::sleep_for(300ms);
  // A minute of pencil strokes round a square, a key every 20 ms.
  const auto until = Clock::now() + std::chrono::seconds(state.range(0));
  while (Clock::now() < until) {
    for (const char* side : {"6", "2", "4", "8"})
      run.X(std::string("xdotool key --delay 20 --repeat 10 ") + side);
  }
  for (auto _ : state) {
  }
  const std::string trace = Slurp(run.trace);
  if (trace.find(" mode 2 80\n") == trace.rfind(" mode 2 80\n") ||
      trace.find(" key 6\n") == std::string::npos) {
    state.SkipWithError("draw mode did not take the keys");
    return;
  }
  state.counters["start_rss_mb"] = startKb / 1024;
  state.counters["start_threads"] = startThreads;
  state.counters["drawing_rss_mb"] = StatusValue(pid, "VmRSS") / 1024;
  state.counters["drawing_peak_rss_mb"] = StatusValue(pid, "VmHWM") / 1024;
  state.counters["drawing_threads"] = StatusValue(pid, "Threads");
  state.counters["rasteriser_threads"] = ThreadsNamed(pid, "llvmpipe");
}
BENCHMARK(BM_WindowFootprint)->ArgName("seconds")->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

// From a key sent to the X server to the window showing its effect, watched
// with window dumps: F1 brings the help screen, Enter the menu back (the
// menu's own star blinks, so its moves can hide in the blink's off phase).
// An upper bound: it includes starting xdotool and the dumps' own time (a few
// milliseconds at this size).
void BM_WindowKeyToFrame(benchmark::State& state) {
  if (ToolsMissing(state)) return;
  RunningWindow run(1);
  if (!run.ok()) {
    state.SkipWithError("the window did not start");
    return;
  }
  run.X("xdotool key space");
  std::this_thread::sleep_for(1s);
  const std::string dump = "xwd -silent -id " + run.id;
  std::vector<double> latencies;
  bool help = true;
  for (auto _ : state) {
    const std::string before = run.X(dump);
    const auto sent = Clock::now();
    run.X(std::string("xdotool key ") + (help ? "F1" : "Return"));
    help = !help;
    double ms = -1;
    while (Clock::now() - sent < 2s) {
      if (run.X(dump) != before) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        break;
      }
    }
    latencies.push_back(ms);
    std::this_thread::sleep_for(300ms);
  }
  // What sending a key and one dump cost by themselves: Shift alone types nothing.
  std::vector<double> overheads;
  for (int i = 0; i < 10; ++i) {
    const auto start = Clock::now();
    run.X("xdotool key Shift_L");
    run.X(dump);
    overheads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(latencies.begin(), latencies.end());
  std::sort(overheads.begin(), overheads.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2];
  state.counters["worst_ms"] = latencies.back();
  state.counters["tools_ms"] = overheads[overheads.size() / 2];
}
BENCHMARK(BM_WindowKeyToFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

// One frame of the menu screen: rendering it and putting it in a window of
// scale x 640 by scale x 480.
void BM_WindowFrame(benchmark::State& state) {
  if (ToolsMissing(state)) return;
  VirtualDisplay display;
  if (display.name().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  setenv("DISPLAY", display.name().c_str(), 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::string error;
  {
    auto window = zumbrix::platform::window::Display::Open(static_cast<int>(state.range(0)), error);
    if (!window) {
      state.SkipWithError(error.c_str());
    } else {
      zumbrix::platform::Adapter adapter;
      for (int i = 0; i < 4000; i += 2) {
        adapter.memory[i] = static_cast<std::uint8_t>(33 + (i / 2) % 90);
        adapter.memory[i + 1] = i % 160 == 20 ? 0x92 : 0x71;
      }
      std::vector<zumbrix::platform::Rgb> pixels(zumbrix::platform::kScreenWidth *
                                                 zumbrix::platform::kScreenHeight);
      bool shown = true;
      for (auto _ : state) {
        zumbrix::platform::RenderScreen(
            adapter, {.charactersShown = shown, .cursorShown = shown},
            std::span<zumbrix::platform::Rgb,
                      zumbrix::platform::kScreenWidth * zumbrix::platform::kScreenHeight>(pixels));
        window->Show(pixels);
        shown = !shown;
      }
    }
  }
  SDL_Quit();
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
