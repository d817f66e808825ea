// The window as a person uses it: a virtual X display, real key events
// through the X server, and screenshots of the window, compared with the
// headless run of the same keys. Skipped where Xvfb, xdotool or xwd is not
// installed (tools/setup.sh installs them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/host.h"
#include "tests/child_process.h"
#include "tests/harness_runner.h"
#include "tests/hostile_printer.h"
#include "tests/png_image.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The keys the program took, in script notation, from a trace file.
std::vector<std::string> KeysTaken(const fs::path& trace) {
  std::vector<std::string> keys;
  std::istringstream lines(Slurp(trace));
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(" key ");
    if (at != std::string::npos) keys.push_back(line.substr(at + 5));
  }
  return keys;
}

bool Traced(const fs::path& trace, const std::string& event) {
  return Slurp(trace).find(" " + event + "\n") != std::string::npos;
}

// An X window dump (xwd): a big-endian header, the window's name, a colour
// map, then the pixels in the server's byte order.
Image ParseXwd(const std::string& data) {
  Image image;
  if (data.size() < 100) return image;
  auto field = [&](int i) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + 4 * i;
    return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  const std::uint32_t headerSize = field(0), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                      redMask = field(14), greenMask = field(15), blueMask = field(16),
                      colours = field(19);
  if (bitsPerPixel != 32) return image;
  const std::size_t start = headerSize + 12 * colours;
  if (data.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return image;
  auto channel = [](std::uint32_t value, std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return (value >> shift) & 0xFF;
  };
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + start +
                      static_cast<std::size_t>(y) * bytesPerLine + 4 * x;
      const std::uint32_t v =
          byteOrder == 0 ? (b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0])
                         : (static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
      image.pixels.push_back(channel(v, redMask) << 16 | channel(v, greenMask) << 8 |
                             channel(v, blueMask));
    }
  }
  return image;
}

struct Rect {
  int x, y, w, h;
};

// The picture's place in a window of the given size: the largest rectangle
// of the monitor's 4:3 shape, centred, black bars beside or above and below.
Rect FourByThree(int width, int height) {
  if (width * 3 > height * 4) {
    const int w = static_cast<int>(std::lround(height * 4.0 / 3.0));
    return {(width - w) / 2, 0, w, height};
  }
  const int h = static_cast<int>(std::lround(width * 3.0 / 4.0));
  return {0, (height - h) / 2, width, h};
}

// Compares the window's picture with the headless run's shots, logical pixel
// by logical pixel, each sampled at the centre of its rectangle in the window.
// The shots were taken over half a second, so blinking characters and the
// cursor appear in both phases: where the shots differ, the window must show
// one of them; everywhere else exactly what they all show.
void ExpectSamePicture(const Image& window, const std::vector<Image>& shots, const char* what) {
  ASSERT_GT(window.width, 0) << what;
  const Rect r = FourByThree(window.width, window.height);
  int mismatches = 0, blinking = 0;
  std::ostringstream first;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int wx = r.x + static_cast<int>((x + 0.5) * r.w / 640.0);
      const int wy = r.y + static_cast<int>((y + 0.5) * r.h / 200.0);
      const std::uint32_t seen = window.At(wx, wy);
      bool match = false, varies = false;
      for (const Image& shot : shots) {
        match |= shot.At(x, y) == seen;
        varies |= shot.At(x, y) != shots[0].At(x, y);
      }
      blinking += varies;
      if (!match && mismatches++ < 5) {
        first << " (" << x << "," << y << ") window " << std::hex << seen << " shot "
              << shots[0].At(x, y) << std::dec;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << what << ":" << first.str();
  // What blinks is a small part of the screen, or the comparison says little.
  EXPECT_LT(blinking, 640 * 200 / 100) << what;
}

class WindowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
      if (!Installed(tool))
        GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
  }

  // Starts the editor's window on the virtual display, tracing to trace_;
  // without sound unless `sound` names the file the sound card writes.
  // Starts the window and waits for it to show its title screen; its title
  // must match `title`, and its standard error goes to `errors` when given.
  // `more` are more arguments.
  void StartWindow(const fs::path& sound = {}, const std::string& title = "^Zumbrix$",
                   const fs::path& errors = {}, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{ZUMBRIX_BINARY,
                                  "--scale",
                                  "2",
                                  "--resources",
                                  ZUMBRIX_TEST_RESOURCES,
                                  "--drive",
                                  drive_.path().string(),
                                  "--trace",
                                  trace_.string()};
    args.insert(args.end(), more.begin(), more.end());
    // The X libraries keep allocations until exit; leak reports from them
    // would say nothing about the editor, so this child alone runs without.
    std::vector<std::string> env{"DISPLAY=" + display_.name(), "SDL_VIDEODRIVER=x11",
                                 "ASAN_OPTIONS=detect_leaks=0",
                                 "XDG_STATE_HOME=" + (scratch_.path() / "state").string()};
    if (sound.empty()) {
      args.push_back("--mute");
    } else {
      // SDL's sound card that writes its samples to a file, in real time.
      env.push_back("SDL_AUDIODRIVER=disk");
      env.push_back("SDL_DISKAUDIOFILE=" + sound.string());
    }
    window_.emplace(args, EnvironmentWith(env), !sound.empty(), errors);
    ASSERT_GT(window_->pid(), 0);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (windowId_.empty() && std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(window_->Running()) << "the window's program ended";
      windowId_ = X("xdotool search --name '" + title + "'").output;
      if (!windowId_.empty()) windowId_ = windowId_.substr(0, windowId_.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(windowId_.empty()) << "no window titled " << title;
    // Waiting on the title screen.
    while (!Traced(trace_, "mode 0 80") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    // The keys go where the focus is: asked for until the window has it (a
    // window manager on a loaded machine may take a while to let it go).
    const auto focused = until + 10s;
    do {
      if (manager_) X("xdotool windowactivate --sync " + windowId_);
      X("xdotool windowfocus --sync " + windowId_ + " mousemove --window " + windowId_ + " 50 50");
      std::this_thread::sleep_for(100ms);
    } while (X("xdotool getwindowfocus").output.find(windowId_) != 0 &&
             std::chrono::steady_clock::now() < focused);
    std::this_thread::sleep_for(300ms);
  }

  CommandResult X(const std::string& command) {
    return Shell("DISPLAY=" + display_.name() + " " + command + " 2>/dev/null");
  }

  // Presses an X key and waits until the program has taken it (`taken`
  // keys in all), then a little longer, so that it is ready for the next:
  // keys typed while it redraws the menu would be flushed.
  void Press(const std::string& key, std::size_t taken) {
    X("xdotool key " + key);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (KeysTaken(trace_).size() < taken && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(250ms);
  }

  // Presses the X keys, each waited for until the program has taken the key
  // named beside it ("" for one that gives none), then runs the same keys
  // headless and takes its shots over half a second of waiting.
  void PressThenShootHeadless(const std::vector<std::pair<std::string, std::string>>& keys,
                              std::vector<Image>& shots) {
    std::string script;
    std::vector<std::string> expected;
    for (const auto& [x, taken] : keys) {
      if (!taken.empty()) expected.push_back(taken);
      ASSERT_NO_FATAL_FAILURE(Press(x, expected.size()));
      ASSERT_TRUE(window_->Running());
      script += taken;
    }
    EXPECT_EQ(KeysTaken(trace_), expected) << "each key exactly once, in order";

    const auto headlessTrace = scratch_.path() / "headless-trace.txt";
    std::vector<fs::path> shotFiles;
    for (int i = 0; i < 5; ++i) {
      shotFiles.push_back(scratch_.path() / ("shot" + std::to_string(i) + ".png"));
      script += (i ? "{wait 2}" : "") + std::string("{shot ") + shotFiles.back().string() + "}";
    }
    TempFolder headlessDrive;
    const CommandResult headless =
        Shell(std::string(ZUMBRIX_BINARY) + " --headless --resources '" + ZUMBRIX_TEST_RESOURCES +
              "' --drive '" + headlessDrive.path().string() + "' --trace '" +
              headlessTrace.string() + "' --keys '" + script + "' 2>&1");
    ASSERT_EQ(headless.status, 0) << headless.output;
    EXPECT_EQ(KeysTaken(headlessTrace), expected);
    shots.clear();
    for (const auto& file : shotFiles) {
      shots.push_back(ReadPng(file));
      ASSERT_EQ(shots.back().width, 640) << file;
      ASSERT_EQ(shots.back().height, 200) << file;
    }
  }

  Image Screenshot() { return ParseXwd(X("xwd -silent -id " + windowId_).output); }

  // The window's place and size on the screen.
  Rect Geometry() {
    Rect r{-1, -1, -1, -1};
    std::istringstream lines(X("xwininfo -id " + windowId_).output);
    for (std::string line; std::getline(lines, line);) {
      const auto value = [&line] { return std::stoi(line.substr(line.find(':') + 1)); };
      if (line.find("Absolute upper-left X:") != std::string::npos) r.x = value();
      if (line.find("Absolute upper-left Y:") != std::string::npos) r.y = value();
      if (line.find("Width:") != std::string::npos) r.w = value();
      if (line.find("Height:") != std::string::npos) r.h = value();
    }
    return r;
  }

  // Waits until the window has the size, at most a few seconds.
  Rect SettledGeometry(int width, int height) {
    Rect r = Geometry();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while ((r.w != width || r.h != height) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
      r = Geometry();
    }
    // And a little longer, for the picture drawn at that size.
    std::this_thread::sleep_for(300ms);
    return r;
  }

  // Starts the window manager `argv` on the display before the window, in
  // place of one started before; false when it is not installed.
  bool StartWindowManager(const std::vector<std::string>& argv) {
    if (!Installed(argv[0]) || !Installed("xprop")) return false;
    manager_.reset();
    manager_.emplace(argv, EnvironmentWith({"DISPLAY=" + display_.name()}), true);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (X("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") != std::string::npos)
        return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // The time of the first `event` in the window's trace after the event
  // `after` (in milliseconds), or -1.
  double TracedAt(const std::string& event, const std::string& after) {
    std::istringstream lines(Slurp(trace_));
    bool past = false;
    for (std::string line; std::getline(lines, line);) {
      const std::string what = line.substr(line.find(' ') + 1);
      if (past && what == event) return std::stod(line);
      past = past || what == after;
    }
    return -1;
  }

  VirtualDisplay display_;
  std::optional<ChildProcess> manager_;
  TempFolder drive_;
  TempFolder scratch_;
  fs::path trace_ = scratch_.path() / "window-trace.txt";
  std::optional<ChildProcess> window_;
  std::string windowId_;
};

TEST_F(WindowEndToEnd, RealKeysGiveTheSameRunAndPictureAsHeadless) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  // X key, and what the program must take from it ("" for Num Lock). The X
  // server starts with Num Lock off; KP_Right and KP_Down are the keypad's 6
  // and 2 pressed alone then, KP_8 and KP_4 its 8 and 4 with Num Lock on.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Escape", "{Esc}"},       // leaves the title screen
      {"Down", "{Down}"},        // the star: row 2, column 1
      {"KP_Right", "{Right}"},   // row 2, column 2
      {"Num_Lock", ""},          //
      {"KP_8", "8"},             // row 1, column 2
      {"KP_4", "4"},             // row 1, column 1
      {"Num_Lock", ""},          //
      {"KP_Down", "{Down}"},     // row 2, column 1
      {"Right", "{Right}"},      // row 2, column 2
      {"Up", "{Up}"},            // row 1, column 2
      {"shift+Tab", "{S-Tab}"},  // no meaning on the menu
      {"F1", "{F1}"},            // the help screen ...
      {"Return", "{Enter}"},     // ... until a key: the menu again, star on "Enter some text"
      {"Return", "{Enter}"},     // that item: text entry, its cursor on the first cell
      {"Down", "{Down}"},        // the cursor a row down
      {"KP_Right", "{Right}"},   // and a column right: row 2, column 2
  };
  std::vector<Image> shots;
  ASSERT_NO_FATAL_FAILURE(PressThenShootHeadless(keys, shots));
  // The text cursor's cell, pixels (8, 8) to (15, 15), shows inverted
  // whenever a frame is taken.
  for (const Image& shot : shots) EXPECT_NE(shot.At(12, 12), 0u);

  const Image shown = Screenshot();
  EXPECT_EQ(shown.width, 1280);
  EXPECT_EQ(shown.height, 960);
  ExpectSamePicture(shown, shots, "window of 1280 x 960");

  // A wider window: the picture keeps its shape between black bars.
  X("xdotool windowmove --sync " + windowId_ + " 0 0 windowsize --sync " + windowId_ + " 1500 700");
  std::this_thread::sleep_for(300ms);
  const Image wide = Screenshot();
  ASSERT_EQ(wide.width, 1500);
  ASSERT_EQ(wide.height, 700);
  ExpectSamePicture(wide, shots, "window of 1500 x 700");
  const Rect r = FourByThree(wide.width, wide.height);
  int lit = 0;
  for (int y = 0; y < wide.height; ++y) {
    for (int x = 0; x < wide.width; ++x) {
      if (x >= r.x - 1 && x <= r.x + r.w) continue;  // the picture, and a pixel of rounding
      lit += wide.At(x, y) != 0;
    }
  }
  EXPECT_EQ(lit, 0) << "the bars beside the picture are black";

  EXPECT_TRUE(window_->Running());
}

// CAD mode's cursor, either style, shows in every frame as in the headless
// shots: the crosshair over the rubber band, and the dotted cross lines.
TEST_F(WindowEndToEnd, CadModesCursorShowsInEveryFrameAsHeadless) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    int x, y;  // a pixel of the cursor, away from the band
  };
  const std::vector<std::pair<std::string, std::string>> intoCad = {
      {"Escape", "{Esc}"},
      {"Down", "{Down}"},
      {"Return", "{Enter}"},  // the cursor at (320, 100)
      {"6", "6"},
      {"Return", "{Enter}"},  // the anchor at (330, 100)
      {"9", "9"},
      {"9", "9"},  // the cursor at (350, 80)
  };
  auto crossLines = intoCad;
  crossLines.push_back({"slash", "/"});
  const Case cases[] = {
      {intoCad, 350, 77},     // the crosshair's upper arm
      {crossLines, 350, 10},  // the vertical cross line, every second pixel from the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back().second);
    windowId_.clear();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    std::vector<Image> shots;
    ASSERT_NO_FATAL_FAILURE(PressThenShootHeadless(c.keys, shots));
    for (const Image& shot : shots) EXPECT_NE(shot.At(c.x, c.y), 0u);
    ExpectSamePicture(Screenshot(), shots, "CAD mode");
    ::kill(window_->pid(), SIGTERM);
    EXPECT_EQ(window_->Wait(5s), std::optional<int>(0));
  }
}

// Stopped with a picture not saved, the window keeps it in the drive and
// says where; the next start in that drive tells of it in a notice, once.
TEST_F(WindowEndToEnd, AStopKeepsAnUnsavedPictureAndTheNextStartTellsOfIt) {
  const fs::path errors = scratch_.path() / "errors.txt";
  windowId_.clear();
  ASSERT_NO_FATAL_FAILURE(StartWindow({}, "^Zumbrix$", errors));
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Escape", "{Esc}"}, {"Up", "{Up}"},
      {"Up", "{Up}"},      {"Return", "{Enter}"},  // draw mode, the pencil at (320, 100)
      {"space", " "},      {"KP_Right", "{Right}"},
  };
  std::size_t taken = 0;
  for (const auto& [x, key] : keys) ASSERT_NO_FATAL_FAILURE(Press(x, ++taken));
  ASSERT_EQ(::kill(window_->pid(), SIGHUP), 0);
  EXPECT_EQ(window_->Wait(5s), std::optional<int>(0));
  const fs::path kept = drive_.path() / "ZUMBR001.PIC";
  ASSERT_TRUE(fs::exists(kept));
  // The one pixel the pen put down, and no cursor.
  std::string picture(16391, '\0');
  picture.replace(0, 7, std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  picture[7 + 50 * 80 + 40] = static_cast<char>(0x40);  // (321, 100)
  EXPECT_TRUE(Slurp(kept) == picture);
  EXPECT_NE(Slurp(errors).find("it is kept in " + kept.string()), std::string::npos)
      << Slurp(errors);

  for (const bool told : {true, false}) {
    windowId_.clear();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    EXPECT_EQ(Traced(trace_, "notice \"Unsaved picture kept in ZUMBR001.PIC\""), told);
    ::kill(window_->pid(), SIGTERM);
    EXPECT_EQ(window_->Wait(5s), std::optional<int>(0));
  }
}

TEST_F(WindowEndToEnd, StopSignalsEndTheProgramWithStatusZero) {
  for (const int signal : {SIGINT, SIGTERM}) {
    windowId_.clear();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    ASSERT_EQ(::kill(window_->pid(), signal), 0);
    EXPECT_EQ(window_->Wait(5s), std::optional<int>(0)) << "signal " << signal;
  }
}

// While a printer command holds the page (it takes it and never exits,
// takes a part, or nothing, and ignores the stop signals), the window stays
// alive and the way out works: closing the window, one stop signal or two in
// a row end the program within 2 s with status 0, the picture kept, and
// nothing of the printer's left running.
TEST_F(WindowEndToEnd, TheWayOutWorksWhileAPrinterHoldsThePage) {
  struct Case {
    const char* what;
    int signal;  // 0: the window closed
    int times;
    const char* reads;
  };
  const Case cases[] = {
      {"the window closed", 0, 1, "all"},    {"SIGTERM", SIGTERM, 1, "half"},
      {"SIGINT", SIGINT, 1, "none"},         {"SIGHUP", SIGHUP, 1, "all"},
      {"SIGTERM twice", SIGTERM, 2, "none"},
  };
  // Draw mode's pencil puts down (321, 100); back on the menu, "Print
  // picture", and Esc prints.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Escape", "{Esc}"}, {"Up", "{Up}"},          {"Up", "{Up}"},      {"Return", "{Enter}"},
      {"space", " "},      {"KP_Right", "{Right}"}, {"Escape", "{Esc}"}, {"Down", "{Down}"},
      {"Left", "{Left}"},  {"Return", "{Enter}"},   {"Escape", "{Esc}"}};
  std::string picture(16391, '\0');
  picture.replace(0, 7, std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  picture[7 + 50 * 80 + 40] = static_cast<char>(0x40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_.path());
    fs::create_directories(drive_.path());
    const fs::path pid = scratch_.path() / "printer.pid";
    fs::remove(pid);
    const fs::path errors = scratch_.path() / "errors.txt";
    windowId_.clear();
    ASSERT_NO_FATAL_FAILURE(StartWindow({}, "^Zumbrix$", errors,
                                        {"--printer", HostilePrinter(scratch_.path()).string() +
                                                          " " + pid.string() + " " + c.reads}));
    std::size_t taken = 0;
    for (const auto& [x, key] : keys) ASSERT_NO_FATAL_FAILURE(Press(x, ++taken));
    // The print has started its command, which then holds the page.
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (Slurp(trace_).find(" printer screen\n") == std::string::npos || !fs::exists(pid)) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the print did not start";
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(window_->Running());
    EXPECT_EQ(Slurp(trace_).find(" fail 25\n"), std::string::npos) << "no verdict yet";
    for (int i = 0; i < c.times; ++i) {
      if (c.signal == 0)
        EXPECT_EQ(X(std::string(ZUMBRIX_CLOSE_WINDOW) + " " + windowId_).status, 0);
      else
        ASSERT_EQ(::kill(window_->pid(), c.signal), 0);
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(window_->Wait(2s), std::optional<int>(0));
    const fs::path kept = drive_.path() / "ZUMBR001.PIC";
    EXPECT_TRUE(Slurp(kept) == picture);
    EXPECT_NE(Slurp(errors).find("it is kept in " + kept.string()), std::string::npos)
        << Slurp(errors);
    EXPECT_FALSE(GroupRunning(pid)) << "a process of the printer's is left";
    EndGroup(pid);
  }
}

TEST_F(WindowEndToEnd, HeldKeysRepeatAndAltEnterIsNotAKey) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_NO_FATAL_FAILURE(Press("Escape", 1));
  X("xdotool key alt+Return");
  X("xdotool keydown Right sleep 1.5 keyup Right");
  std::this_thread::sleep_for(300ms);
  const auto keys = KeysTaken(trace_);
  ASSERT_GE(keys.size(), 2u);
  // The key itself, then its repeats after the keyboard's delay (well over
  // one repeat in the second that follows it at any usual rate).
  EXPECT_GE(keys.size(), 5u);
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_EQ(keys[i], "{Right}") << i;
}

// Whether every sampled point of the picture shows `colour`.
bool AllOf(const Image& shot, std::uint32_t colour) {
  if (shot.width == 0) return false;
  const Rect r = FourByThree(shot.width, shot.height);
  for (int y = 1; y < 8; ++y)
    for (int x = 1; x < 8; ++x)
      if (shot.At(r.x + r.w * x / 8, r.y + r.h * y / 8) != colour) return false;
  return true;
}

// The inverted picture after F4 on the menu stays in sight for a moment
// before the menu comes back, and so does the picture in its new colour
// after F3's chooser.
TEST_F(WindowEndToEnd, TheMenusInversionAndNewColourAreSeenForAMoment) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_NO_FATAL_FAILURE(Press("Escape", 1));
  struct Case {
    std::vector<std::string> before;  // X keys pressed first
    std::string key, taken;           // the X key, and the key the program takes
    std::string shown;                // the event that puts the picture up
    std::uint32_t colour;             // the blank picture inverted: all foreground
  };
  const Case cases[] = {
      {{}, "F4", "{F4}", "colour 15", 0xFFFFFF},
      {{"F3", "9"}, "Return", "{Enter}", "colour 9", 0x5555FF},
  };
  std::size_t taken = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    for (const std::string& key : c.before) ASSERT_NO_FATAL_FAILURE(Press(key, ++taken));
    // Shots as fast as they come, from the key until well after the moment.
    X("xdotool key " + c.key);
    ++taken;
    int seen = 0, shots = 0;
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
      seen += AllOf(Screenshot(), c.colour);
      ++shots;
    }
    EXPECT_GT(seen, 0) << "in " << shots << " shots";
    ASSERT_EQ(KeysTaken(trace_).size(), taken);
    // The menu comes back a moment after the picture was put up.
    const double shown = TracedAt(c.shown, "key " + c.taken);
    const double menu = TracedAt("mode 0 80", "key " + c.taken);
    ASSERT_GE(shown, 0);
    EXPECT_GE(menu - shown, platform::kMomentMs - 0.1);
    EXPECT_LT(menu - shown, platform::kMomentMs + 500);
    EXPECT_FALSE(AllOf(Screenshot(), c.colour)) << "the menu again";
  }
}

// A printed page: a notice over the picture (never in the picture itself)
// says where it went, and goes after a few seconds.
TEST_F(WindowEndToEnd, ANoticeSaysWhereThePrintedPageWentAndGoes) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Escape", "{Esc}"},   {"Down", "{Down}"},  {"Left", "{Left}"},  // "Print  picture"
      {"Return", "{Enter}"}, {"Escape", "{Esc}"},                      // printed: the menu again
  };
  std::vector<Image> shots;
  ASSERT_NO_FATAL_FAILURE(PressThenShootHeadless(keys, shots));
  ASSERT_TRUE(fs::exists(drive_.path() / "ZUMBP001.PNG"));
  const double told = TracedAt("notice \"Page printed: ZUMBP001.PNG\"", "key {Esc}");
  ASSERT_GE(told, 0);
  // Where the window differs from the headless run's picture: a band across
  // the middle of the picture's bottom, dark with light text.
  const Image shown = Screenshot();
  ASSERT_GT(shown.width, 0);
  const Rect r = FourByThree(shown.width, shown.height);
  int differing = 0, outside = 0, dark = 0, light = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t seen = shown.At(r.x + static_cast<int>((x + 0.5) * r.w / 640.0),
                                          r.y + static_cast<int>((y + 0.5) * r.h / 200.0));
      if (std::any_of(shots.begin(), shots.end(),
                      [&](const Image& shot) { return shot.At(x, y) == seen; }))
        continue;
      ++differing;
      outside += y < 160 || x < 80 || x >= 560;
      dark += seen == 0x000000;
      light += seen == 0xFFFFFF;
    }
  }
  EXPECT_GT(differing, 1000);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, 0);
  EXPECT_EQ(dark + light, differing);
  // Its few seconds over, the picture alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(platform::kNoticeMs)) +
                              1s);
  ExpectSamePicture(Screenshot(), shots, "after the notice");
}

// Alt+Enter makes the window cover the screen with the picture drawn for
// that size, and Alt+Enter again puts it back as it was: on a bare X server,
// which has no window manager to ask, and with one (tools/setup.sh installs
// jwm; openbox is tried too where it is installed).
TEST_F(WindowEndToEnd, FullScreenAndBackWithAndWithoutAWindowManager) {
  const std::vector<std::vector<std::string>> managers = {{}, {"jwm"}, {"openbox", "--sm-disable"}};
  for (const auto& manager : managers) {
    SCOPED_TRACE(manager.empty() ? "without a window manager" : manager[0]);
    if (!manager.empty() && !StartWindowManager(manager)) {
      std::cout << "[ SKIPPED  ] " << manager[0] << " is not installed\n";
      continue;
    }
    windowId_.clear();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    std::vector<Image> shots;
    ASSERT_NO_FATAL_FAILURE(PressThenShootHeadless({{"Escape", "{Esc}"}}, shots));
    const Rect windowed = SettledGeometry(1280, 960);
    ASSERT_EQ(windowed.w, 1280);
    X("xdotool key alt+Return");
    const Rect full = SettledGeometry(1600, 1200);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    ASSERT_EQ(full.w, 1600);
    ASSERT_EQ(full.h, 1200);
    const Image covering = Screenshot();
    ASSERT_EQ(covering.width, 1600);
    ExpectSamePicture(covering, shots, "full screen");
    X("xdotool key alt+Return");
    const Rect back = SettledGeometry(1280, 960);
    EXPECT_EQ(back.x, windowed.x);
    EXPECT_EQ(back.y, windowed.y);
    ASSERT_EQ(back.w, 1280);
    ExpectSamePicture(Screenshot(), shots, "back in the window");
    EXPECT_EQ(KeysTaken(trace_), std::vector<std::string>{"{Esc}"}) << "Alt+Enter is no key";
    if (!manager.empty() && manager[0] == "jwm") {
      // Maximised (jwm's Alt+F10), the window tells once in a run how to
      // fill the screen.
      for (int i = 0; i < 4; ++i) {
        X("xdotool key alt+F10");
        std::this_thread::sleep_for(500ms);
      }
      const std::string trace = Slurp(trace_);
      std::size_t told = 0;
      for (auto at = trace.find("notice \"Full screen: Alt+Enter\""); at != std::string::npos;
           at = trace.find("notice \"Full screen: Alt+Enter\"", at + 1))
        ++told;
      EXPECT_EQ(told, 1u) << trace;
    }
    ::kill(window_->pid(), SIGTERM);
    EXPECT_EQ(window_->Wait(5s), std::optional<int>(0));
  }
}

// However it is resized, the window stays at least 640 x 480, the picture
// whole in it.
TEST_F(WindowEndToEnd, TheWindowIsNeverSmallerThan640By480) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  std::vector<Image> shots;
  ASSERT_NO_FATAL_FAILURE(PressThenShootHeadless({{"Escape", "{Esc}"}}, shots));
  X("xdotool windowsize --sync " + windowId_ + " 200 150");
  const Rect least = SettledGeometry(640, 480);
  EXPECT_EQ(least.w, 640);
  EXPECT_EQ(least.h, 480);
  ExpectSamePicture(Screenshot(), shots, "at the least size");
  X("xdotool windowsize " + windowId_ + " 900 300");
  const Rect wide = SettledGeometry(900, 480);
  EXPECT_EQ(wide.w, 900);
  EXPECT_EQ(wide.h, 480);
}

// A sound card's samples: 32-bit floats, one channel, 48000 a second.
std::vector<float> ReadSamples(const fs::path& file) {
  const std::string bytes = Slurp(file);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

TEST_F(WindowEndToEnd, TonesReachTheSoundCardAtTheirPitchAndLength) {
  const fs::path sound = scratch_.path() / "sound.raw";
  ASSERT_NO_FATAL_FAILURE(StartWindow(sound));
  ASSERT_NO_FATAL_FAILURE(Press("Escape", 1));
  // F2 on the menu: the sound switch, with its fixed tick of 2500 Hz for one
  // clock tick (55 ms), whichever way it switches.
  ASSERT_NO_FATAL_FAILURE(Press("F2", 2));
  ASSERT_NO_FATAL_FAILURE(Press("F2", 3));
  std::this_thread::sleep_for(300ms);
  ::kill(window_->pid(), SIGTERM);
  ASSERT_EQ(window_->Wait(5s), std::optional<int>(0));

  const auto samples = ReadSamples(sound);
  constexpr double kRate = 48000;
  ASSERT_GT(samples.size(), kRate);
  // The stretches of sound, split where 10 ms pass in silence.
  struct Burst {
    std::size_t first, last;
  };
  std::vector<Burst> bursts;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0.0f) continue;
    if (bursts.empty() || i - bursts.back().last > kRate / 100) bursts.push_back({i, i});
    bursts.back().last = i;
  }
  ASSERT_EQ(bursts.size(), 2u) << "one tone for each F2";
  for (const Burst& b : bursts) {
    const double ms = (b.last - b.first) * 1000.0 / kRate;
    EXPECT_NEAR(ms, 1000.0 / 18.2, 10.0);
    int crossings = 0;
    float peak = 0;
    for (std::size_t i = b.first + 1; i <= b.last; ++i) {
      crossings += (samples[i - 1] < 0) != (samples[i] < 0);
      peak = std::max(peak, std::abs(samples[i]));
    }
    EXPECT_NEAR(crossings / 2.0 / (ms / 1000.0), 2500.0, 100.0);
    // It fades in and out: in its first and last half millisecond (more
    // than a period) it stays well below its height.
    float start = 0, end = 0;
    for (std::size_t i = 0; i < kRate / 2000; ++i) {
      start = std::max(start, std::abs(samples[b.first + i]));
      end = std::max(end, std::abs(samples[b.last - i]));
    }
    EXPECT_LT(start, 0.3 * peak);
    EXPECT_LT(end, 0.3 * peak);
  }
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndPointsToHeadless) {
  TempFolder drive;
  const CommandResult run =
      Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 " +
            std::string(ZUMBRIX_BINARY) + " --mute --drive '" + drive.path().string() +
            "' 2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  // Left to choose for itself, SDL finds only drivers that show nothing:
  // that is no display either (and must not leave a window no one sees).
  const CommandResult fallback = Shell(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 "
      "timeout 20 " +
      std::string(ZUMBRIX_BINARY) + " --mute --drive '" + drive.path().string() +
      "' 2>&1 >/dev/null");
  EXPECT_EQ(fallback.status, 1);
  EXPECT_NE(fallback.output.find("--headless"), std::string::npos) << fallback.output;
}

}  // namespace
}  // namespace zumbrix::testing
