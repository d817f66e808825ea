// A host for in-process tests of the services: keys come from a queue that is
// typed into the buffer on the first empty read, the clock moves only by the
// services' own waits, and every traced event is kept.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "services/services.h"

namespace zumbrix::testing {

class TestHost : public platform::Host {
 public:
  std::deque<std::string> keys;  // typed one per empty read
  std::vector<std::string> events;
  double clockMs = 0;
  int emptyReads = 0;
  int idlePolls = 0;
  static constexpr int kIdlePolls = 1000;

  double NowMs() override { return clockMs; }
  void WaitUntilMs(double ms) override {
    if (ms > clockMs) clockMs = ms;
  }
  void KeyboardEmpty(platform::KeyRead kind) override {
    ++emptyReads;
    if (!keys.empty()) {
      machine->keyboard().Type(keys.front());
      keys.pop_front();
      return;
    }
    // With the keys used up, a wait, or a long run of polls, ends the run.
    if (kind == platform::KeyRead::kWait || ++idlePolls > kIdlePolls) throw platform::RunStopped{0};
  }
  void Trace(std::string_view event) override {
    events.push_back(std::to_string(static_cast<long long>(clockMs * 10)) + " " +
                     std::string(event));
  }
  platform::Machine* machine = nullptr;
};

// A fresh machine and its services on a temporary drive folder.
struct ServicesFixture {
  ServicesFixture()
      : drive(UniqueFolder()), machine(host, platform::Disk(MakeDrive(drive), drive)), sv(machine) {
    host.machine = &machine;
  }
  ~ServicesFixture() {
    std::error_code e;
    std::filesystem::remove_all(drive, e);
  }

  // Unique across the test processes that run side by side.
  static std::filesystem::path UniqueFolder() {
    static int counter = 0;
    return std::filesystem::temp_directory_path() /
           ("zumbrix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  }

  static std::filesystem::path MakeDrive(const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    return p;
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

  std::filesystem::path drive;
  TestHost host;
  platform::Machine machine;
  services::Services sv;
};

}  // namespace zumbrix::testing
