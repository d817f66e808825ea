// What the quick start adds to the program's own start: `./zumbrix --version`
// in the source tree (the start script, its check that nothing is to be
// installed or built, then the program) against the program alone. The goal
// is at most 50 ms more when nothing changed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kScript = fs::path(ZUMBRIX_SOURCE_DIR) / "zumbrix";
// The program the script starts: the tree's own release build.
const fs::path kProgram = fs::path(ZUMBRIX_SOURCE_DIR) / "build" / "release" / "zumbrix";

// Runs `program --version` to its end, its output thrown away; the seconds
// it took, or a negative number when it did not end well.
double Run(const fs::path& program) {
  std::vector<std::string> argv{program.string(), "--version"};
  std::vector<char*> args{argv[0].data(), argv[1].data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The two in turns, so that the machine's load weighs on both alike; the
// time reported is the script's, the counters say what it adds.
void BM_QuickStartAgainstTheProgramAlone(benchmark::State& state) {
  if (!fs::exists(kProgram)) {
    state.SkipWithError(("no " + kProgram.string() + ": build the release folder").c_str());
    return;
  }
  // Once first: whatever it has to build is built now, not timed.
  if (Run(kScript) < 0) {
    state.SkipWithError("./zumbrix --version failed");
    return;
  }
  double script = 0, alone = 0;
  for (auto _ : state) {
    const double s = Run(kScript), a = Run(kProgram);
    if (s < 0 || a < 0) {
      state.SkipWithError("a start failed");
      return;
    }
    script += s;
    alone += a;
    state.SetIterationTime(s);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["script_ms"] = script / n * 1e3;
  state.counters["alone_ms"] = alone / n * 1e3;
  state.counters["added_ms"] = (script - alone) / n * 1e3;
}
BENCHMARK(BM_QuickStartAgainstTheProgramAlone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace
