// Shells made to break the editor, each a script of the test's own run as
// $SHELL: output no terminal takes well, a shell that asks questions and never
// reads the answers, a terminal that dies or stops answering, a shell that
// ignores the hang-up and TERM with a job that ignores the hang-up. The editor
// survives each, shows its screen, goes back to the menu with the picture,
// and a stop ends everything within two seconds; no process of its own
// stays behind. Headless in process, and the window under Xvfb (skipped
// where Xvfb or xdotool is not installed).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run_editor.h"
#include "platform/outside/user_shell.h"
#include "tests/canvas.h"
#include "tests/child_process.h"
#include "tests/draw_run.h"
#include "tests/harness_runner.h"
#include "tests/pixels.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Draws a line from (320, 100) to (340, 100), back to the menu, into the shell.
const std::string kDrawThenShell =
    std::string(kPastTitle) + kIntoDrawMode + "{Space}66{Esc}{Up}{Right}{Enter}";

// A shell script in `folder`, ready to run.
fs::path MakeShell(const fs::path& folder, const std::string& name, const std::string& body) {
  const fs::path script = folder / name;
  std::ofstream(script) << "#!/bin/sh\n" << body;
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// What a script can say of the terminal's process: its number, the one
// process named zumbrix-terminal whose parent is the shell's.
const std::string kFindTerminal = R"sh(terminal() {
  for p in /proc/[0-9]*; do
    [ "$(cat $p/comm 2>/dev/null)" = zumbrix-termina ] || continue
    set -- $(cat $p/stat 2>/dev/null)
    [ "$4" = "$PPID" ] && echo ${p#/proc/}
  done
}
state() { set -- $(cat /proc/$1/stat 2>/dev/null); echo $3; }
)sh";

// Whether a process is running: it is in the process table and not a zombie.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Whether the process has ended within `limit`.
bool Ends(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Running(pid) && Clock::now() < until) std::this_thread::sleep_for(5ms);
  return !Running(pid);
}

// The processes whose parent is `parent`, zombies too.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state;
    pid_t ppid = 0;
    if (fields >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}

// This process's children.
std::vector<pid_t> Children() {
  return ChildrenOf(::getpid());
}

// The number a script wrote into `file`, once it is there (0 if never).
pid_t ReadPid(const fs::path& file, std::chrono::milliseconds limit = 5s) {
  const auto until = Clock::now() + limit;
  for (;;) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    if (Clock::now() >= until) return 0;
    std::this_thread::sleep_for(10ms);
  }
}

// The picture the tests draw, as it shows on the graphics screen.
services::FullScreenBlock TheLine() {
  Canvas line;
  line.Line({320, 100}, {340, 100});
  return line.Picture();
}

// The shell body that ends by itself after it printed `printed` (printf's
// notation) and "survived", and made the file "printed".
std::string PrintsAndEnds(const std::string& printed) {
  return "echo $$ > shell.pid\nprintf '" + printed +
         "'\nprintf '\\r\\nsurvived\\r\\n'\necho > printed\n";
}

// A shell that ignores the hang-up and TERM, with a job of its own (a
// process group of its own in the shell's session, as an interactive shell
// makes one) that ignores the hang-up; it says when it is ready, and never
// ends by itself.
const std::string kIgnoresHangUp = R"(echo $$ > shell.pid
set -m
sh -c 'trap "" HUP; exec sleep 1000' &
echo $! > job.pid
set +m
trap '' HUP TERM
printf 'ready\r\n'
while :; do sleep 1; done
)";

// A shell in raw mode that asks the terminal where its cursor is, what it is
// and how it is, many thousand times, and never reads an answer.
const std::string kNeverReads = R"(echo $$ > shell.pid
stty raw -echo
q='\033[6n\033[c\033[5n'
q="$q$q$q$q$q$q$q$q$q$q"
i=0
while [ $i -lt 3000 ]; do printf "$q"; i=$((i+1)); done
stty sane
printf 'survived\r\n'
)";

struct Shown {
  RunResult run;
  std::string screen;  // the screen the shell left, as it was shown
  services::FullScreenBlock picture{};
};

// A whole headless run in process: the line drawn, the shell, the screen
// written to a file once the shell has returned, a key, the menu.
Shown RunHostileShell(const fs::path& drive, const fs::path& script) {
  EnvironmentVariable shell("SHELL", script.c_str());
  const fs::path screen = drive / "screen.txt";
  const StateRun run = RunWithState(kDrawThenShell + "{text " + screen.string() + "} ",
                                    {.drive = drive, .resources = {}, .atEnd = {}});
  return {run.run, Slurp(screen), run.st().pictures.PictureBuffer};
}

class HostileShell : public ::testing::Test {
 protected:
  fs::path Shell(const std::string& name, const std::string& body) {
    return MakeShell(folder_.path(), name, body);
  }
  // The editor is back on its menu with the line, and has no process left.
  void ExpectBackWithTheLine(const Shown& shown) {
    EXPECT_EQ(shown.run.status, 0) << shown.run.errors;
    EXPECT_TRUE(shown.run.Traced("run \"\""));
    EXPECT_NE(shown.run.text.find("-*- Main Menu -*-"), std::string::npos) << shown.run.text;
    EXPECT_TRUE(shown.picture == TheLine());
    EXPECT_TRUE(Children().empty());
  }

  TempFolder folder_;
};

TEST_F(HostileShell, OutputNoTerminalTakesLeavesTheEditorWhole) {
  struct Case {
    const char* what;
    const char* printed;
  };
  const Case cases[] = {
      {"a repeat as the terminal's first output", R"(\033[b)"},
      {"a control sequence of 17 numbers", R"(\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1m)"},
      {"a status-string request", R"(\033P$q"p\033\\)"},
      {"another status-string request", R"(\033P$q;\033\\)"},
      {"ESC NUL in a device control string", R"(\033P\033\000\\)"},
      {"a repeat of a combining mark", R"(\314\201\033[99b)"},
      {"numbers past any screen", R"(\033[99999999999;4294967295H\033[2147483647@\033[99999b)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Shown shown = RunHostileShell(folder_.path(), Shell("faults", PrintsAndEnds(c.printed)));
    EXPECT_NE(shown.screen.find("survived"), std::string::npos) << shown.screen;
    ExpectBackWithTheLine(shown);
  }
}

TEST_F(HostileShell, AShellThatNeverReadsTheAnswersToItsQuestionsCannotHoldTheEditor) {
  const Shown shown = RunHostileShell(folder_.path(), Shell("questions", kNeverReads));
  EXPECT_NE(shown.screen.find("survived"), std::string::npos) << shown.screen;
  ExpectBackWithTheLine(shown);
}

TEST_F(HostileShell, ATerminalThatFailsOrStopsAnsweringEndsTheShellAndSaysSo) {
  struct Case {
    const char* signal;
    const char* state;  // the terminal's process's, once the signal took
    const char* said;
  };
  const Case cases[] = {
      {"SEGV", "Z", "The terminal failed; the shell was ended."},
      {"STOP", "T", "The terminal stopped answering; the shell was ended."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    // The terminal's process gets the signal (as though it crashed or hung),
    // then the shell writes on, and waits with a job that ignores the hang-up.
    const std::string body = kFindTerminal +
                             "echo $$ > shell.pid\n"
                             "set -m\nsh -c 'trap \"\" HUP; exec sleep 1000' &\necho $! > job.pid\n"
                             "t=$(terminal)\nkill -" +
                             c.signal + " $t\nwhile [ \"$(state $t)\" != " + c.state +
                             " ]; do sleep 0.01; done\nprintf 'after\\r\\n'\nexec sleep 1000\n";
    const auto start = Clock::now();
    const Shown shown = RunHostileShell(folder_.path(), Shell("breaks", body));
    EXPECT_LT(Clock::now() - start, 8s);
    EXPECT_NE(shown.screen.find(c.said), std::string::npos) << shown.screen;
    ExpectBackWithTheLine(shown);
    for (const char* file : {"shell.pid", "job.pid"}) {
      const pid_t pid = ReadPid(folder_.path() / file, 0ms);
      ASSERT_GT(pid, 0) << file;
      EXPECT_TRUE(Ends(pid, 1s)) << file;
    }
  }
}

// A host that stops the run as a person does, at the first empty read once
// `stop` is set or the keys are used up; `whileEmpty` runs at each empty read
// with the keys used up.
class StoppingHost final : public TestHost {
 public:
  void KeyboardEmpty(platform::KeyRead kind) override {
    if (stop.load()) throw platform::RunStopped{0, true};
    if (keys.empty() && whileEmpty) whileEmpty();
    TestHost::KeyboardEmpty(kind);
  }
  std::atomic<bool> stop{false};
  std::function<void()> whileEmpty;
};

// The editor in process with the keys, each typed when the keyboard is found
// empty, until the host stops it.
struct PersonRun {
  PersonRun() : machine(host, platform::Disk(drive, drive)) {
    host.machine = &machine;
    host.stopsAsPerson = true;
    for (const char* screen : {"ZUMB.001", "zumb.002"})
      fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / screen, drive / screen);
  }
  // Whether the host stopped it.
  bool Run(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) host.keys.push_back(key);
    try {
      RunEditor(machine, {.notices = &notices});
    } catch (const platform::RunStopped&) {
      return true;
    }
    return false;
  }
  // The picture file kept.
  std::string Kept() const { return Slurp(drive / "ZUMBR001.PIC"); }

  TempFolder scratch;
  fs::path drive = scratch.path();
  StoppingHost host;
  platform::Machine machine;
  std::ostringstream notices;
};

// kDrawThenShell as keys.
const std::vector<std::string> kDrawThenShellKeys = {
    " ",    std::string{'\0', 'H'}, std::string{'\0', 'H'}, "\r", " ", "6", "6",
    "\x1b", std::string{'\0', 'H'}, std::string{'\0', 'M'}, "\r"};

// The line as a picture file.
std::string TheLineFile() {
  Canvas line;
  line.Line({320, 100}, {340, 100});
  std::string file("\xFD\x00\xB8\x00\x00\x00\x40", 7);
  file.append(line.Memory().begin(), line.Memory().end());
  return file;
}

TEST_F(HostileShell, AStopEndsAShellThatIgnoresTheHangUpAndItsJobsAndKeepsThePicture) {
  EnvironmentVariable shell("SHELL", Shell("ignores", kIgnoresHangUp).c_str());
  PersonRun run;
  const auto start = Clock::now();
  EXPECT_TRUE(run.Run(kDrawThenShellKeys));
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(run.Kept() == TheLineFile()) << run.notices.str();
  for (const char* file : {"shell.pid", "job.pid"}) {
    const pid_t pid = ReadPid(run.drive / file, 0ms);
    ASSERT_GT(pid, 0) << file;
    // Killed, it is gone as soon as the system runs it.
    EXPECT_TRUE(Ends(pid, 2s)) << file;
  }
  EXPECT_TRUE(Children().empty());
}

TEST_F(HostileShell, EndUserShellNowKillsTheShellItsJobsAndTheTerminalAtOnce) {
  EnvironmentVariable shell("SHELL", Shell("ignores", kIgnoresHangUp).c_str());
  PersonRun run;
  std::vector<pid_t> ours;
  run.host.whileEmpty = [&] {
    // At the shell's first look at the keyboard, what a host does before it
    // leaves without unwinding.
    if (!ours.empty()) return;
    ours = Children();  // the shell and the terminal's process
    ours.push_back(ReadPid(run.drive / "job.pid"));
    platform::EndUserShellNow();
    for (const pid_t pid : ours) EXPECT_TRUE(Ends(pid, 200ms)) << pid;
  };
  EXPECT_TRUE(run.Run(kDrawThenShellKeys));
  EXPECT_EQ(ours.size(), 3u);
  EXPECT_TRUE(Children().empty());
}

TEST_F(HostileShell, AStopRequestCutsShortTheWaitForAShellThatNeverFallsQuiet) {
  // Each key lets the shell's output settle, up to seconds for one that
  // writes on and on; a stop asked for meanwhile is taken at once.
  EnvironmentVariable shell(
      "SHELL",
      Shell("chatters", "printf '$ '\nread line\nwhile :; do echo x; sleep 0.01; done\n").c_str());
  PersonRun run;
  std::thread stopper;
  Clock::time_point asked;
  bool typed = false;
  run.host.onTrace = [&](std::string_view event) {
    typed = typed || event == "key a";
    if (!typed || event != "key {Enter}" || stopper.joinable()) return;
    stopper = std::thread([&] {
      std::this_thread::sleep_for(300ms);
      asked = Clock::now();
      run.host.stop.store(true);
      platform::StopWaitingForUserShell();
    });
  };
  std::vector<std::string> keys = kDrawThenShellKeys;
  keys.push_back("a");
  keys.push_back("\r");
  EXPECT_TRUE(run.Run(keys));
  const auto stopped = Clock::now();
  ASSERT_TRUE(stopper.joinable());
  stopper.join();
  EXPECT_LT(stopped - asked, 1s);
  EXPECT_TRUE(run.Kept() == TheLineFile()) << run.notices.str();
  EXPECT_TRUE(Children().empty());
}

class WindowHostileShell : public HostileShell {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!Installed(tool))
        GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
    display_.emplace("1024x768x24");
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
  }

  CommandResult X(const std::string& command) {
    return testing::Shell("DISPLAY=" + display_->name() + " " + command + " 2>/dev/null");
  }

  // The window on the virtual display with `shell` as $SHELL, on its title
  // screen.
  void Start(const fs::path& shell, const fs::path& drive) {
    trace_ = folder_.path() / "trace.txt";
    fs::remove(trace_);
    window_.emplace(std::vector<std::string>{ZUMBRIX_BINARY, "--mute", "--scale", "1",
                                             "--resources", ZUMBRIX_TEST_RESOURCES, "--drive",
                                             drive.string(), "--trace", trace_.string()},
                    EnvironmentWith({"DISPLAY=" + display_->name(), "SDL_VIDEODRIVER=x11",
                                     "ASAN_OPTIONS=detect_leaks=0", "SHELL=" + shell.string()}));
    ASSERT_GT(window_->pid(), 0);
    const auto until = Clock::now() + 20s;
    std::string id;
    while (id.empty() && Clock::now() < until) {
      ASSERT_FALSE(window_->Wait(0ms)) << "the window's program ended";
      id = X("xdotool search --name '^Zumbrix$'").output;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(id.empty()) << "no window";
    id = id.substr(0, id.find('\n'));
    while (Slurp(trace_).find(" mode 0 80\n") == std::string::npos && Clock::now() < until)
      std::this_thread::sleep_for(20ms);
    X("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 50 50");
    std::this_thread::sleep_for(300ms);
  }

  // Presses X keys, each waited for until the program has taken it.
  void Press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      X("xdotool key " + key);
      ++taken_;
      const auto until = Clock::now() + 10s;
      while (Taken() < taken_ && Clock::now() < until) std::this_thread::sleep_for(10ms);
      ASSERT_EQ(Taken(), taken_) << key;
      std::this_thread::sleep_for(150ms);
    }
  }

  std::size_t Taken() {
    std::istringstream lines(Slurp(trace_));
    std::size_t keys = 0;
    for (std::string line; std::getline(lines, line);)
      keys += line.find(" key ") != std::string::npos;
    return keys;
  }

  std::optional<VirtualDisplay> display_;
  std::optional<ChildProcess> window_;
  fs::path trace_;
  std::size_t taken_ = 0;
};

// Each stop ends the window within two seconds, whatever the shell does, with
// the picture kept and nothing of the shell's or the terminal's left.
TEST_F(WindowHostileShell, AStopEndsTheWindowWithinTwoSecondsAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::string body;
    const char* ready;  // the file whose coming says the shell is in its state
    int signal;
    std::vector<std::string> moreKeys;  // after the shell ended by itself
  };
  const std::string asks = R"sh(echo $$ > shell.pid
stty raw -echo
q='\033[6n\033[c\033[5n'
q="$q$q$q$q$q$q$q$q$q$q"
i=0
while :; do printf "$q"; i=$((i+1)); [ $i = 300 ] && echo > asked; done
)sh";
  const std::string silences = kFindTerminal + R"sh(echo $$ > shell.pid
set -m
sh -c 'trap "" HUP; exec sleep 1000' &
echo $! > job.pid
set +m
t=$(terminal)
kill -STOP $t
while [ "$(state $t)" != T ]; do sleep 0.01; done
printf 'after\r\n'
echo > silenced
exec sleep 1000
)sh";
  const Case cases[] = {
      {"a shell that ignores the hang-up and TERM, and its job",
       kIgnoresHangUp,
       "job.pid",
       SIGTERM,
       {}},
      {"a shell that never reads its answers", asks, "asked", SIGINT, {}},
      {"a terminal that stopped answering", silences, "silenced", SIGHUP, {}},
      {"the known faults, then the menu again",
       PrintsAndEnds(R"(\033[b\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1m\033P$q"p\033\\)"
                     R"(\033P$q;\033\\\033P\033\000\\)"),
       "printed",
       SIGTERM,
       {"space"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder drive;
    taken_ = 0;
    ASSERT_NO_FATAL_FAILURE(Start(Shell("hostile", c.body), drive.path()));
    ASSERT_NO_FATAL_FAILURE(
        Press({"Escape", "Up", "Up", "Return", "space", "6", "6", "Escape", "Up", "Right"}));
    X("xdotool key Return");  // into the shell, which may take no more keys
    const auto until = Clock::now() + 10s;
    const fs::path ready = drive.path() / c.ready;
    while (!fs::exists(ready) && Clock::now() < until) std::this_thread::sleep_for(10ms);
    // A shell that cannot get there has been held up by the editor: the stop
    // must work all the same.
    EXPECT_TRUE(fs::exists(ready)) << Slurp(trace_);
    std::this_thread::sleep_for(300ms);
    ++taken_;  // the Return
    EXPECT_NO_FATAL_FAILURE(Press(c.moreKeys));
    // The editor's children now: the terminal's process, and the shell
    // unless it ended; the shell's job.
    std::vector<pid_t> ours = ChildrenOf(window_->pid());
    for (const char* file : {"shell.pid", "job.pid"})
      if (const pid_t pid = ReadPid(drive.path() / file, 0ms)) ours.push_back(pid);
    EXPECT_GE(ours.size(), c.moreKeys.empty() ? 2u : 1u);

    ASSERT_EQ(::kill(window_->pid(), c.signal), 0);
    const auto stopped = Clock::now();
    EXPECT_EQ(window_->Wait(2s), std::optional<int>(0));
    EXPECT_LT(Clock::now() - stopped, 2s);
    EXPECT_TRUE(Slurp(drive.path() / "ZUMBR001.PIC") == TheLineFile());
    for (const pid_t pid : ours) EXPECT_TRUE(Ends(pid, 2s)) << pid;
    window_.reset();
  }
}

}  // namespace
}  // namespace zumbrix::testing
