// A whole headless run of the editor driven by a long menu script.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/run_editor.h"
#include "platform/headless/harness.h"

namespace {

// 10 000 keys: the star travels round the grid in every direction, with the
// sound switch now and then.
std::string MenuScript() {
  const char* moves[] = {"{Right}", "{Down}", "{Left}", "{Up}", "6", "2", "4", "8", "{F2}", "M"};
  std::string script = " ";  // dismisses the title screen
  for (int i = 0; i < 10000; ++i) script += moves[(i * 7 + i / 10) % 10];
  return script;
}

// The run as the tests make it, with dumps at the end (the harness then
// keeps the machine as it was at each keyboard read), or without.
void BM_MenuScript10000Keys(benchmark::State& state, const char* atEnd) {
  zumbrix::platform::headless::Options options;
  options.keys = MenuScript();
  options.drive = std::filesystem::temp_directory_path();
  options.resources = ZUMBRIX_TEST_RESOURCES;
  options.atEnd = atEnd;
  std::ostringstream errors;
  for (auto _ : state) {
    const int status = zumbrix::platform::headless::RunHeadless(
        options, [](zumbrix::platform::Machine& m) { return zumbrix::RunEditor(m); }, errors);
    if (status != 0) state.SkipWithError("the run did not end idle");
  }
  state.counters["keys"] = 10000;
}
BENCHMARK_CAPTURE(BM_MenuScript10000Keys, NoDumps, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MenuScript10000Keys, DumpsAtEnd, "{mem /dev/null}")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
