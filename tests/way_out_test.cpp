// A headless run held by a printer command that never exits: the print is
// the printer's write fault after its time, never a hang; and the way out by
// a stop signal while it waits ends the run at once, the picture kept,
// nothing of ours left running. The window's way out is in
// window_e2e_test.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "platform/outside/printer.h"
#include "tests/child_process.h"
#include "tests/harness_runner.h"
#include "tests/hostile_printer.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Draw mode's pencil puts down (321, 100); back on the menu, "Print
// picture", and Esc prints.
const std::string kDrawThenPrint = " {Up}{Up}{Enter} {Right}{Esc}{Down}{Left}{Enter}{Esc}";

// The headless program run on a drive of its own with a hostile printer,
// standard output and standard error into files.
class HeldRun {
 public:
  HeldRun(const std::string& reads, const std::string& keys) {
    fs::create_directories(drive_);
    process_.emplace(
        std::vector<std::string>{
            ZUMBRIX_BINARY, "--headless", "--resources", ZUMBRIX_TEST_RESOURCES, "--drive",
            drive_.string(), "--trace", trace_.string(), "--printer",
            HostilePrinter(scratch_.path()).string() + " " + pid_.string() + " " + reads, "--keys",
            keys},
        EnvironmentWith({}), false, errors_);
  }
  ~HeldRun() {
    process_.reset();
    EndGroup(pid_);
  }

  // Waits until the print has started its command (the command says so),
  // then as long again as the run needs to put the page out: the program is
  // then held by the command.
  bool WaitForThePrint(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
      if (fs::exists(pid_) && fs::file_size(pid_) > 0) {
        std::this_thread::sleep_for(300ms);
        return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // The wait status once the program has ended within `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    return process_->WaitStatus(timeout);
  }

  pid_t pid() const { return process_->pid(); }
  const fs::path& drive() const { return drive_; }
  std::string Trace() const { return Slurp(trace_); }
  std::string Errors() const { return Slurp(errors_); }
  const fs::path& printerPid() const { return pid_; }

 private:
  TempFolder scratch_;
  fs::path drive_ = scratch_.path() / "drive";
  fs::path trace_ = scratch_.path() / "trace.txt";
  fs::path errors_ = scratch_.path() / "errors.txt";
  fs::path pid_ = scratch_.path() / "printer.pid";
  std::optional<ChildProcess> process_;
};

// The picture the script draws, as a picture file.
std::string DrawnPicture() {
  std::string picture(16391, '\0');
  picture.replace(0, 7, std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  picture[7 + 50 * 80 + 40] = static_cast<char>(0x40);  // (321, 100)
  return picture;
}

TEST(WayOut, APrinterThatNeverExitsIsAWriteFaultInTimeNotAHang) {
  HeldRun run("all", kDrawThenPrint);
  ASSERT_GT(run.pid(), 0);
  const auto start = Clock::now();
  ASSERT_TRUE(run.WaitForThePrint(10s));
  const auto status = run.Wait(9s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_TRUE(status) << "still running after 9 s";
  // Idle at the exit question.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_GE(seconds, platform::kPrinterPatienceMs / 1000 - 0.2);
  const std::string trace = run.Trace();
  EXPECT_NE(trace.find(" printer line\n"), std::string::npos);
  EXPECT_NE(trace.find(" fail 25\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(" hang\n"), std::string::npos) << trace;
  EXPECT_FALSE(GroupRunning(run.printerPid())) << "a process of the printer's is left";
}

// One signal, or two in a row, while the printer holds the page: the run
// ends at once, as the signal ends a process, with the picture kept and
// nothing of the printer's left.
TEST(WayOut, AStopSignalWhileAPrinterHoldsThePageKeepsThePictureAndLeavesNothing) {
  struct Case {
    int signal;
    int times;
    const char* reads;
  };
  const Case cases[] = {
      {SIGTERM, 1, "all"},
      {SIGINT, 1, "half"},
      {SIGHUP, 1, "none"},
      {SIGTERM, 2, "all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " x" + std::to_string(c.times) + ", " +
                 c.reads);
    HeldRun run(c.reads, kDrawThenPrint);
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(run.WaitForThePrint(10s));
    for (int i = 0; i < c.times; ++i) {
      ASSERT_EQ(::kill(run.pid(), c.signal), 0);
      std::this_thread::sleep_for(10ms);
    }
    const auto status = run.Wait(2s);
    ASSERT_TRUE(status) << "still running 2 s after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;
    // It was held by the printer: the page out, no verdict yet.
    const std::string trace = run.Trace();
    EXPECT_TRUE(trace.ends_with(" printer line\n")) << trace;
    EXPECT_EQ(trace.find(" fail 25\n"), std::string::npos) << trace;
    const fs::path kept = run.drive() / "ZUMBR001.PIC";
    EXPECT_TRUE(Slurp(kept) == DrawnPicture());
    EXPECT_NE(run.Errors().find("it is kept in " + kept.string()), std::string::npos)
        << run.Errors();
    EXPECT_FALSE(GroupRunning(run.printerPid())) << "a process of the printer's is left";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(run.drive())) ++entries;
    EXPECT_EQ(entries, 1u) << "only the kept picture";
  }
}

// Where the program cannot see a stop (here it waits for a reader of its
// trace's FIFO, before anything runs), the last resort ends it within 2 s
// all the same, by the signal, saying so.
TEST(WayOut, AStopThatGoesUnseenEndsTheRunInTimeAnyway) {
  TempFolder folder;
  const fs::path fifo = folder.path() / "trace";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path errors = folder.path() / "errors.txt";
  ChildProcess run({ZUMBRIX_BINARY, "--headless", "--drive", folder.path().string(), "--trace",
                    fifo.string(), "--keys", " "},
                   EnvironmentWith({}), false, errors);
  ASSERT_GT(run.pid(), 0);
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
  const auto start = Clock::now();
  const auto status = run.WaitStatus(3s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_TRUE(status) << "still running 3 s after the signal";
  EXPECT_LT(seconds, 2.0);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  EXPECT_NE(Slurp(errors).find("did not come to a stop in time"), std::string::npos)
      << Slurp(errors);
}

}  // namespace
}  // namespace zumbrix::testing
