// A crowded drive: N picture files of long names (every one a short "~" name
// to DOS; N = 500, 1000 and 10 000), 998 printed pages and 998 kept
// pictures, so that the next page and the next kept picture each take the
// last free number. Timed: the viewer from its start to its first picture, a
// print from its first line to its page in place, the recovery file, and
// "dir" (plain, and wide with a pause at each screenful, a key typed at
// each). Goal, with 10 000: the first three within 0.2 s each, "dir" within
// a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "hub/editor_state.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/memory_image.h"
#include "platform/outside/picture_programs.h"
#include "platform/outside/printer.h"
#include "platform/pc/machine.h"

namespace {

namespace fs = std::filesystem;
namespace platform = zumbrix::platform;

constexpr int kTakenNumbers = 998;

// Types a key at every empty read; at a wait for a key, when `stopAtWait`,
// ends the run there instead (the viewer showing its first picture).
class BenchHost final : public platform::Host {
 public:
  explicit BenchHost(bool stopAtWait) : stopAtWait_(stopAtWait) {}
  platform::Machine* machine = nullptr;
  double NowMs() override { return clockMs_; }
  void WaitUntilMs(double ms) override { clockMs_ = std::max(clockMs_, ms); }
  bool CursorBlinkShown() override { return false; }
  void KeyboardEmpty(platform::KeyRead kind) override {
    clockMs_ += 1;
    if (kind == platform::KeyRead::kWait && stopAtWait_) throw platform::RunStopped{0};
    machine->keyboard().Type("x");
  }
  void Trace(std::string_view) override {}
  bool KeysFromScript() const override { return true; }

 private:
  bool stopAtWait_;
  double clockMs_ = 0;
};

// A picture file of `size` bytes whose header names display memory; what
// follows the header is a hole, as the viewer reads no more of it.
void PictureFile(const fs::path& file) {
  static const std::vector<std::uint8_t> memory(platform::kDisplayBytes, 0);
  const auto header = platform::MemoryImage(memory, 0, platform::kDisplayBytes);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, header.data(), platform::kMemoryImageHeaderBytes) < 0 ||
      ::ftruncate(fd, static_cast<off_t>(header.size())) != 0) {
  }
  ::close(fd);
}

// A drive of `longNamed` pictures besides the pages and kept pictures, made
// once for every benchmark of the run and removed at its end.
class CrowdedDrive {
 public:
  explicit CrowdedDrive(int longNamed)
      : folder_(fs::temp_directory_path() /
                ("zumbrix-crowded-drive-" + std::to_string(longNamed))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    char name[96];
    for (int i = 0; i < longNamed; ++i) {
      std::snprintf(name, sizeof name, "a picture with a long name, number %05d.pic", i);
      PictureFile(folder_ / name);
    }
    for (int i = 1; i <= kTakenNumbers; ++i) {
      PictureFile(folder_ / platform::PageFileName(i));
      PictureFile(folder_ / zumbrix::KeptPictureName(i));
    }
  }
  ~CrowdedDrive() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

const fs::path& Drive(int longNamed) {
  static std::map<int, std::unique_ptr<CrowdedDrive>> drives;
  auto& drive = drives[longNamed];
  if (!drive) drive = std::make_unique<CrowdedDrive>(longNamed);
  return drive->folder();
}

struct Bench {
  Bench(const benchmark::State& state, bool stopAtWait)
      : host(stopAtWait),
        machine(host,
                platform::Disk(Drive(static_cast<int>(state.range(0))), ZUMBRIX_TEST_RESOURCES)) {
    host.machine = &machine;
  }
  BenchHost host;
  platform::Machine machine;
};

void BM_CrowdedViewerFirstPicture(benchmark::State& state) {
  Bench bench(state, true);
  for (auto _ : state) {
    try {
      platform::RunViewer(bench.machine);
      state.SkipWithError("the viewer did not wait for a key");
    } catch (const platform::RunStopped&) {
    }
  }
}
// Each timed for a second at least; one slower than that is timed once.
void Crowded(benchmark::internal::Benchmark* b) {
  for (const int n : {500, 1000, 10000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->MinTime(1);
}

BENCHMARK(BM_CrowdedViewerFirstPicture)->Apply(Crowded);

// Five lines, the screen, five lines, as "Print  picture" prints; the page
// takes number 999 and is removed again, untimed.
void BM_CrowdedPrint(benchmark::State& state) {
  Bench bench(state, true);
  platform::Printer& printer = bench.machine.printer();
  const fs::path page =
      bench.machine.disk().DriveFolder() / platform::PageFileName(kTakenNumbers + 1);
  for (auto _ : state) {
    bool printed = true;
    for (int i = 0; i < 5; ++i) printed &= printer.NewLine() == platform::DosError::kNone;
    printer.PrintScreen(bench.machine.adapter());
    for (int i = 0; i < 5; ++i) printed &= printer.NewLine() == platform::DosError::kNone;
    printed &= printer.EndJob() == platform::DosError::kNone;
    state.PauseTiming();
    std::error_code error;
    if (!printed || !fs::remove(page, error)) state.SkipWithError("no page 999");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CrowdedPrint)->Apply(Crowded);

void BM_CrowdedRecoveryFile(benchmark::State& state) {
  Bench bench(state, true);
  zumbrix::EditorState editor;
  editor.pictures.PictureBuffer[2] = 1;  // one pixel: a picture worth keeping
  const fs::path kept =
      bench.machine.disk().DriveFolder() / zumbrix::KeptPictureName(kTakenNumbers + 1);
  for (auto _ : state) {
    std::string why;
    const std::string name = zumbrix::KeepPicture(bench.machine, editor, why);
    state.PauseTiming();
    std::error_code error;
    if (name.empty() || !fs::remove(kept, error)) state.SkipWithError(("not kept: " + why).c_str());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CrowdedRecoveryFile)->Apply(Crowded);

void BM_CrowdedDir(benchmark::State& state, const char* command) {
  Bench bench(state, false);
  for (auto _ : state) platform::RunCommandLine(bench.machine, command);
}
BENCHMARK_CAPTURE(BM_CrowdedDir, Plain, "dir")->Apply(Crowded);
BENCHMARK_CAPTURE(BM_CrowdedDir, WidePaused, "dir/w/p")->Apply(Crowded);

}  // namespace
