// The headless harness: when keys arrive, the simulated clock, the trace, the
// end-of-run directives and the exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "tests/harness_runner.h"
#include "tests/hostile_printer.h"
#include "tests/small_disk.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using platform::KeyRead;
using platform::Machine;

// Runs a small program of services calls under a script.
RunResult RunWith(const std::string& keys, const std::function<int(services::Services&)>& body) {
  return RunScript(keys, {}, [&](Machine& machine) {
    services::Services sv(machine);
    return body(sv);
  });
}

TEST(Harness, AnEmptyReadLetsTheNextScriptedKeyIn) {
  std::vector<std::string> got;
  const RunResult run = RunWith("ab", [&](services::Services& sv) {
    for (int i = 0; i < 4; ++i) got.push_back(sv.PollKey());
    return 5;
  });
  EXPECT_EQ(got, (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.timedTrace, (std::vector<std::string>{"1.0 key a", "2.0 key b", "2.0 end 5"}));
}

TEST(Harness, FlushingNeverLosesAScriptedKey) {
  std::string got;
  RunWith("xy", [&](services::Services& sv) {
    sv.FlushKeyboard();
    got += sv.WaitKey();
    while (!sv.PollKey().empty()) {  // empties the buffer, stops at the first empty read
    }
    got += sv.WaitKey();
    return 0;
  });
  EXPECT_EQ(got, "xy");
}

TEST(Harness, DirectivesRunBeforeTheKeyThatFollowsThem) {
  const RunResult run = RunWith("{wait 18.2}a{wait 9.1}", [](services::Services& sv) {
    sv.WaitKey();
    sv.WaitKey();
    return 0;
  });
  EXPECT_EQ(run.timedTrace, (std::vector<std::string>{"1001.0 key a", "1502.0 idle"}));
  EXPECT_EQ(run.status, 0);
}

TEST(Harness, AWaitLetsTheProgramRunOnWithoutCountingAsIdle) {
  // One tick is 54.9 ms: the program polls on, 1 ms a read, until the clock
  // has moved that far; only then is the next key typed.
  int polls = 0;
  std::vector<double> seenAt;
  const RunResult run = RunWith("{wait 1}a{wait 200}", [&](services::Services& sv) {
    for (;;) {
      ++polls;
      if (!sv.PollKey().empty()) seenAt.push_back(sv.TimeOfDay() * 1000);
    }
    return 0;
  });
  EXPECT_EQ(seenAt, std::vector<double>{56});
  EXPECT_EQ(run.timedTrace.front(), "56.0 key a");
  // 200 ticks end at 57 + 10989 ms; the 2000 idle reads count from there.
  EXPECT_EQ(run.timedTrace.back(), "13046.0 idle");
  EXPECT_EQ(polls, 13046 + 1);  // every empty read, and the one that took the key
}

TEST(Harness, TypedAheadKeysFillTheBufferAndTheRestIsDropped) {
  std::string got;
  const RunResult run = RunWith("{ahead abcdefghijklmnopqrst}", [&](services::Services& sv) {
    for (;;) got += sv.WaitKey();
    return 0;
  });
  EXPECT_EQ(got, "abcdefghijklmno");
  EXPECT_EQ(run.trace.back(), "idle");
  // A later {ahead} types while the program is busy, into what is waiting.
  std::string later;
  RunWith("1{ahead 23}4", [&](services::Services& sv) {
    for (;;) later += sv.WaitKey();
    return 0;
  });
  EXPECT_EQ(later, "1234");
  // A huge count typed ahead fills the buffer too, and no more is held.
  std::string repeated;
  RunWith("{ahead {a*1000000000000}}b", [&](services::Services& sv) {
    for (;;) repeated += sv.WaitKey();
    return 0;
  });
  EXPECT_EQ(repeated, std::string(15, 'a') + "b");
}

TEST(Harness, PollingWithTheScriptUsedUpIsIdleAfter2000EmptyReads) {
  int polls = 0;
  const RunResult run = RunWith("k", [&](services::Services& sv) {
    for (;;) {
      sv.PollKey();
      ++polls;
    }
    return 0;
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.timedTrace.back(), "2001.0 idle");
  EXPECT_EQ(polls, 2001);
}

TEST(Harness, ToneWaitsMoveTheClockToTheToneEnd) {
  const RunResult run = RunWith("", [](services::Services& sv) {
    sv.Sound(440, 18.2);
    sv.Sound(880, 9.1);
    sv.Beep();
    sv.Sound(100, 0);
    return 0;
  });
  EXPECT_EQ(run.timedTrace,
            (std::vector<std::string>{"0.0 tone 440 18.2", "1000.0 tone 880 9.1", "1500.0 beep",
                                      "1500.0 quiet", "1500.0 end 0"}));
}

TEST(Harness, TracesFailuresModesAndColours) {
  const RunResult run = RunWith("", [](services::Services& sv) {
    sv.SetScreenMode(2);
    sv.SetForegroundColour(9);
    try {
      sv.SetTextColour(1, 1);
    } catch (const services::Failure&) {
    }
    sv.RunCommand("dir x");
    return 0;
  });
  EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 2 80", "colour 9", "fail 5", "run \"dir x\"",
                                                 "end 0"}));
}

TEST(Harness, KeysAreTracedInScriptNotation) {
  const RunResult run =
      RunWith("a{{ {Enter}{^C}{F10}{ext 99}{chr 200}{S-Tab}", [](services::Services& sv) {
        for (;;) sv.WaitKey();
        return 0;
      });
  EXPECT_EQ(run.trace, (std::vector<std::string>{"key a", "key {{", "key {Space}", "key {Enter}",
                                                 "key {^C}", "key {F10}", "key {ext 99}",
                                                 "key {chr 200}", "key {S-Tab}", "idle"}));
}

TEST(Harness, ABadScriptIsStatus2WithItsPositionAndNothingRuns) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"{Up}{Upp}", "position 5 (line 1, column 5): unknown key {Upp}"},
      {"ab\n{x*18446744073709551616}",
       "position 4 (line 2, column 1): the count of {KEY*N} does not fit in 64 bits"},
      {"a{wait nan}",
       "position 2 (line 1, column 2): {wait N} needs a number of ticks from 0 to 65535"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunScript(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_EQ(run.errors, std::string("zumbrix: bad key script at ") + c.message + "\n");
    EXPECT_TRUE(run.trace.empty()) << c.script;
  }
  const RunResult atEnd = RunScript("", {.drive = {}, .resources = {}, .atEnd = "x"});
  EXPECT_EQ(atEnd.status, 2);
}

TEST(Harness, TheSameScriptGivesTheSameRun) {
  const std::string script = " {Right}{Down}{F2}{Left}{Enter}{Up}{Up}{Right} {wait 3}{Left*5}";
  const RunResult first = RunScript(script), second = RunScript(script);
  EXPECT_EQ(first.timedTrace, second.timedTrace);
  EXPECT_EQ(first.memory, second.memory);
  EXPECT_GT(first.timedTrace.size(), 10u);
}

TEST(Harness, TextDirectiveWritesTheScreenAsUtf8) {
  const RunResult run = RunScript(kPastTitle);
  std::vector<std::string> lines;
  std::istringstream in(run.text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(
      lines[0], "╔" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "═";
        return s;
      }() + "╗");
  EXPECT_TRUE(lines[1].starts_with("║  Zumbrix Version 1.00  ")) << lines[1];
}

TEST(Harness, AProgramThatStopsAskingForKeysIsAHang) {
  // The program goes on writing display memory, moving the clock and tracing
  // after its last read: the dumps show the machine as it was at that read,
  // and nothing is traced after "hang".
  TempFolder folder;
  const auto trace = folder.path() / "trace.txt", mem = folder.path() / "mem.bin",
             text = folder.path() / "text.txt";
  const CommandResult run = Shell(std::string(ZUMBRIX_HANG_PROGRAM) + " '" + trace.string() +
                                  "' '" + mem.string() + "' '" + text.string() + "' 2>&1");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "");
  const std::string log = Slurp(trace);
  EXPECT_NE(log.find("1.0 key a\n"), std::string::npos);
  EXPECT_NE(log.find(" busy\n"), std::string::npos);
  EXPECT_TRUE(log.ends_with(" hang\n")) << log;
  EXPECT_TRUE(Slurp(mem) == std::string(16384, 'A'));
  std::string screen;
  for (int row = 0; row < 25; ++row) screen += std::string(80, 'A') + "\n";
  EXPECT_TRUE(Slurp(text) == screen);
}

// A hang ended by the watchdog leaves nothing of the run behind: not the
// temporary file of a page being printed, not the printer command's
// processes.
TEST(Harness, AHangLeavesNoTemporaryFileAndNoProcessBehind) {
  for (const bool command : {false, true}) {
    SCOPED_TRACE(command ? "a printer command" : "pages to files");
    TempFolder folder;
    const fs::path drive = folder.path() / "drive";
    fs::create_directories(drive);
    const fs::path pid = folder.path() / "pid";
    const std::string printer =
        command ? " '" + HostilePrinter(folder.path()).string() + " " + pid.string() + " none'"
                : "";
    const CommandResult run = Shell(
        std::string(ZUMBRIX_HANG_PROGRAM) + " '" + (folder.path() / "trace").string() + "' '" +
        (folder.path() / "mem").string() + "' '" + (folder.path() / "text").string() + "' '" +
        drive.string() + "'" + printer + " 2>'" + (folder.path() / "errors").string() + "'");
    EXPECT_EQ(run.status, 3) << Slurp(folder.path() / "errors");
    EXPECT_TRUE(fs::is_empty(drive)) << "a temporary file was left";
    if (command) {
      EXPECT_TRUE(fs::exists(pid)) << "the printer command never ran";
      EXPECT_FALSE(GroupRunning(pid)) << "a process of the printer's is left";
      EndGroup(pid);
    }
  }
}

TEST(Harness, AHugeRepeatIsTypedOneKeyAtATime) {
  // Never held as keys: the program takes the few it wants and ends.
  std::string got;
  const RunResult run = RunWith("{x*1000000000000000000}", [&](services::Services& sv) {
    for (int i = 0; i < 3; ++i) got += sv.WaitKey();
    return 7;
  });
  EXPECT_EQ(got, "xxx");
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.Count("key x"), 3);
}

TEST(Harness, ATraceOrDumpThatCannotBeWrittenIsSaid) {
  TempFolder scratch;
  SmallDisk small(scratch.path() / "disk");
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
  small.Fill();
  platform::headless::Options options;
  options.keys = "ab";
  options.drive = scratch.path();
  options.resources = ZUMBRIX_TEST_RESOURCES;
  options.traceFile = (small.path() / "trace.txt").string();
  options.atEnd = "{text " + (small.path() / "text.txt").string() + "}";
  std::ostringstream errors;
  const int status = platform::headless::RunHeadless(
      options, [](Machine& machine) { return RunEditor(machine); }, errors);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(errors.str(), "zumbrix: cannot write " + (small.path() / "text.txt").string() +
                              "\nzumbrix: cannot write the trace to " + options.traceFile +
                              ": No space left on device\n");
}

// A trace to a FIFO waits for its reader no longer than the harness waits for
// a key read: with none, the trace cannot be written (status 2) and nothing
// runs; a reader that comes in time gets the whole trace.
TEST(Harness, ATraceToAFifoWaitsForItsReaderAsLongAsForAKeyRead) {
  TempFolder folder;
  const auto fifo = folder.path() / "trace";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::headless::Options options;
  options.keys = "a";
  options.drive = folder.path();
  options.traceFile = fifo.string();
  options.hangSeconds = 0.5;
  const auto run = [&] {
    std::ostringstream errors;
    const int status = platform::headless::RunHeadless(
        options,
        [](Machine& machine) {
          services::Services sv(machine);
          sv.WaitKey();
          return 4;
        },
        errors);
    return std::make_pair(status, errors.str());
  };
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader after 0.1 s" : "no reader");
    // Reads the FIFO to its end, after 0.1 s; without a reader, an open that
    // blocked for good is freed this way after 3 s.
    std::atomic<bool> done = false;
    auto read = std::async(std::launch::async, [&] {
      const auto start =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(reader ? 100 : 3000);
      while (std::chrono::steady_clock::now() < start)
        if (done)
          return std::string();
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      std::string text;
      char buffer[4096];
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (fd >= 0 && std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0 && !text.empty()) break;
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fd >= 0) ::close(fd);
      return text;
    });
    const auto started = std::chrono::steady_clock::now();
    const auto [status, errors] = run();
    done = true;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string text = read.get();
    if (reader) {
      EXPECT_EQ(status, 4) << errors;
      EXPECT_EQ(text, "1.0 key a\n1.0 end 4\n");
    } else {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(errors, "zumbrix: cannot write the trace to " + fifo.string() +
                            ": no program opened the FIFO to read it\n");
      EXPECT_LT(seconds, 2.5);
    }
  }
}

}  // namespace
}  // namespace zumbrix::testing
