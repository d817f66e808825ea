// The peak memory of a headless run as a person starts it, against the
// length of its script: a million keys read from standard input, and ten
// million typed by one repeat.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The largest resident size of the program's run in KiB, or -1 when it could
// not be run or did not end idle. The script goes to its standard input.
long PeakKilobytes(const std::string& script, const std::string& keys) {
  std::vector<std::string> args{ZUMBRIX_PEAK_MEMORY,
                                ZUMBRIX_BINARY,
                                "--headless",
                                "--keys-file",
                                "-",
                                "--keys",
                                keys,
                                "--resources",
                                ZUMBRIX_TEST_RESOURCES,
                                "--drive",
                                std::filesystem::temp_directory_path().string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  for (std::size_t done = 0; spawned == 0 && done < script.size();) {
    const ssize_t n = ::write(in[1], script.data() + done, script.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  std::string printed;
  char buffer[64];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || printed.empty())
    return -1;
  return std::stol(printed);
}

// A million keys of the menu: the star round the grid, the sound switch now
// and then.
std::string MillionMenuKeys() {
  const char* moves[] = {"{Right}", "{Down}", "{Left}", "{Up}", "6", "2", "4", "8", "{F2}", "M"};
  std::string script = " ";
  for (int i = 0; i < 1000000; ++i) script += moves[(i * 7 + i / 10) % 10];
  return script;
}

void BM_PeakMemoryOfAHeadlessRun(benchmark::State& state, const std::string& script,
                                 const char* keys, double count) {
  long peak = 0;
  for (auto _ : state) {
    peak = PeakKilobytes(script, keys);
    if (peak < 0) state.SkipWithError("the run did not end idle");
  }
  state.counters["keys"] = count;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK_CAPTURE(BM_PeakMemoryOfAHeadlessRun, MillionKeys, MillionMenuKeys(), "", 1e6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemoryOfAHeadlessRun, TenMillionByOneRepeat, std::string(" "),
                  "{6*10000000}", 1e7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
