// The host of every in-process test: keys come from a queue, one typed into
// the buffer at each read that finds it empty; the clock moves only by the
// services' own waits; every traced event is kept.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/machine.h"
#include "services/services.h"

namespace zumbrix::testing {

class TestHost : public platform::Host {
 public:
  static constexpr int kIdlePolls = 1000;

  std::deque<std::string> keys;     // typed one per empty read
  std::vector<std::string> events;  // "T event", T the clock in tenths of a millisecond
  double clockMs = 0;
  int emptyReads = 0;
  int bells = 0;
  // When set, the text screen is kept at every empty read: what a person saw
  // while the program waited.
  bool keepScreens = false;
  // The half of a blinking cursor the program sees.
  bool blinkShown = false;
  std::vector<std::array<std::uint8_t, platform::kDisplayBytes>> screensAtWait;
  platform::Machine* machine = nullptr;
  // When set, the run stops with the keys used up as a person's closing the
  // window stops it.
  bool stopsAsPerson = false;
  // When set, sees every event as it is traced, the screen as it is then.
  std::function<void(std::string_view)> onTrace;
  // The screens the program showed for a moment, as they were then.
  std::vector<platform::Adapter> moments;

  // The events without their times.
  std::vector<std::string> Trace() const {
    std::vector<std::string> trace;
    for (const auto& e : events) trace.push_back(e.substr(e.find(' ') + 1));
    return trace;
  }

  double NowMs() override { return clockMs; }
  void WaitUntilMs(double ms) override {
    if (ms > clockMs) clockMs = ms;
  }
  bool CursorBlinkShown() override { return blinkShown; }
  void KeyboardEmpty(platform::KeyRead kind) override {
    ++emptyReads;
    if (keepScreens) screensAtWait.push_back(machine->adapter().memory);
    if (!keys.empty()) {
      machine->keyboard().Type(keys.front());
      keys.pop_front();
      return;
    }
    // With the keys used up, a wait, or a long run of polls, ends the run.
    if (kind == platform::KeyRead::kWait || ++idlePolls_ > kIdlePolls)
      throw platform::RunStopped{0, stopsAsPerson};
  }
  void Trace(std::string_view event) override {
    if (onTrace) onTrace(event);
    events.push_back(std::to_string(static_cast<long long>(clockMs * 10)) + " " +
                     std::string(event));
  }
  void Bell() override { ++bells; }
  void ShowForAMoment() override { moments.push_back(machine->adapter()); }
  bool KeysFromScript() const override { return true; }

 private:
  int idlePolls_ = 0;
};

// A scratch folder of the test's own, removed again. The tests' temporary
// folder is one of the build tree's (TMPDIR, set for every test).
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zumbrix-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code e;
    std::filesystem::remove_all(path_, e);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An environment variable set for a test, or unset (nullptr), and put back
// after it: the user's shell ($SHELL), or the home folder a shell writes its
// history into.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Set(value);
  }
  ~EnvironmentVariable() { Set(old_ ? old_->c_str() : nullptr); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh machine and its services on a scratch drive folder.
struct ServicesFixture {
  ServicesFixture()
      : drive(scratch.path()), machine(host, platform::Disk(drive, drive)), sv(machine) {
    host.machine = &machine;
  }

  // The character and attribute of a cell of the text screen.
  unsigned char Char(int row, int column) const {
    const auto& a = machine.adapter();
    return a.memory[((row - 1) * a.columns + column - 1) * 2];
  }
  unsigned char Attr(int row, int column) const {
    const auto& a = machine.adapter();
    return a.memory[((row - 1) * a.columns + column - 1) * 2 + 1];
  }
  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= machine.adapter().columns; ++c) s += static_cast<char>(Char(row, c));
    return s;
  }
  // Runs `f` and returns the failure number it raised, 0 for none.
  template <typename F>
  static int FailureOf(F&& f) {
    try {
      f();
    } catch (const services::Failure& failure) {
      return failure.number;
    }
    return 0;
  }

  TempFolder scratch;
  std::filesystem::path drive;
  TestHost host;
  platform::Machine machine;
  services::Services sv;
};

}  // namespace zumbrix::testing
