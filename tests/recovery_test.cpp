// A picture left unsaved when a person ends the run (the window closed, a
// stop signal) is kept in the drive as the next free ZUMBRnnn.PIC: the
// picture as last seen, never a cursor, never over a file.
#include "app/recovery.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/run_editor.h"
#include "tests/canvas.h"
#include "tests/harness_runner.h"
#include "tests/small_disk.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader("\xFD\x00\xB8\x00\x00\x00\x40", 7);

// The editor run in process with the keys, each typed when the keyboard is
// found empty; with the keys used up it is stopped as a person stops it.
struct PersonStopsRun : ServicesFixture {
  // With `damagedHelp` draw mode's help page is shorter than its header says:
  // F1 there fails (54).
  explicit PersonStopsRun(const std::string& keys, bool damagedHelp = false) {
    fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001", drive / "ZUMB.001");
    if (damagedHelp)
      std::ofstream(drive / "zumb.002")
          << std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) << "short";
    else
      fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "zumb.002", drive / "zumb.002");
    for (const std::string& key : Keys(keys)) host.keys.push_back(key);
    host.stopsAsPerson = true;
    try {
      RunEditor(machine, {.notices = &notices});
    } catch (const platform::RunStopped&) {
    }
  }
  // A key script of plain characters and the few names the tests use.
  static std::vector<std::string> Keys(const std::string& script) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
      if (script[i] != '{') {
        keys.emplace_back(1, script[i]);
        continue;
      }
      const std::size_t end = script.find('}', i);
      const std::string name = script.substr(i + 1, end - i - 1);
      i = end;
      if (name == "Enter") keys.emplace_back("\r");
      if (name == "Esc") keys.emplace_back("\x1b");
      if (name == "Up") keys.emplace_back(std::string{'\0', 'H'});
      if (name == "Down") keys.emplace_back(std::string{'\0', 'P'});
      if (name == "Right") keys.emplace_back(std::string{'\0', 'M'});
      if (name == "Left") keys.emplace_back(std::string{'\0', 'K'});
      if (name == "F1") keys.emplace_back(std::string{'\0', ';'});
    }
    return keys;
  }
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drive))
      if (entry.path().filename().string().starts_with("ZUMBR"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::ostringstream notices;
};

std::string PictureFile(const Canvas& canvas) {
  std::string file = kHeader;
  file.append(canvas.Memory().begin(), canvas.Memory().end());
  return file;
}

TEST(KeptPicture, IsThePictureAsLastSeenWithoutACursor) {
  const std::string draw = " {Up}{Up}{Enter} 666";  // a line from (320, 100) to (350, 100)
  Canvas line;
  line.Line({320, 100}, {350, 100});
  Canvas typed;
  typed.sv.PrintText("A");
  struct Case {
    const char* what;
    std::string keys;
    const Canvas& picture;
  };
  const Case cases[] = {
      {"in draw mode, the pencil's crosshair on the screen", draw, line},
      {"under draw mode's help page", draw + "{F1}", line},
      {"back on the menu", draw + "{Esc}", line},
      {"in CAD mode, the band and crosshair on the screen",
       " {Down}{Enter}666 " + std::string("{Up}"), line},
      {"in text entry, its cursor on the screen", " {Enter}A", typed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PersonStopsRun run(c.keys);
    ASSERT_EQ(run.Kept(), std::vector<std::string>{"ZUMBR001.PIC"}) << run.notices.str();
    EXPECT_TRUE(Slurp(run.drive / "ZUMBR001.PIC") == PictureFile(c.picture));
    EXPECT_EQ(run.notices.str(), "zumbrix: the picture was not saved; it is kept in " +
                                     (run.drive / "ZUMBR001.PIC").string() + "\n");
  }
}

// Every way out with the picture unsaved keeps it: the menu's "Return to
// DOS", and the exit question after a failure. A failure answered N goes back
// to the menu with the picture the person last saw, which a later close
// keeps, with whatever was drawn after it.
TEST(KeptPicture, EveryWayOutKeepsThePictureLastSeen) {
  const std::string draw = " {Up}{Up}{Enter} 666";
  Canvas line;
  line.Line({320, 100}, {350, 100});
  Canvas twoLines;
  twoLines.Line({320, 100}, {350, 100});
  twoLines.Line({320, 100}, {320, 130});
  struct Case {
    const char* what;
    std::string keys;
    bool damagedHelp;
    const Canvas& picture;
  };
  const Case cases[] = {
      {"Return to DOS", draw + "{Esc}{Up}{Left}{Enter}Y", false, line},
      {"a failure answered Y", draw + "{F1}Y", true, line},
      {"a failure answered N, then a close", draw + "{F1}N", true, line},
      {"a failure answered N, a CAD line, then a close", draw + "{F1}N{Down}{Enter}222 ", true,
       twoLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PersonStopsRun run(c.keys, c.damagedHelp);
    const auto trace = run.host.Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "fail 54"), c.damagedHelp ? 1 : 0);
    ASSERT_EQ(run.Kept(), std::vector<std::string>{"ZUMBR001.PIC"}) << run.notices.str();
    EXPECT_TRUE(Slurp(run.drive / "ZUMBR001.PIC") == PictureFile(c.picture));
    EXPECT_EQ(run.notices.str(), "zumbrix: the picture was not saved; it is kept in " +
                                     (run.drive / "ZUMBR001.PIC").string() + "\n");
  }
}

TEST(KeptPicture, NothingIsKeptWhenThereIsNothingToLose) {
  const std::string cases[] = {
      " {Up}{Up}{Enter} 666{Esc}{Right}{Enter}saved.pic{Enter}",  // saved
      " {Up}{Up}{Enter}{Esc}",                                    // drawn nothing
  };
  for (const std::string& keys : cases) {
    PersonStopsRun run(keys);
    EXPECT_TRUE(run.Kept().empty()) << keys;
    EXPECT_EQ(run.notices.str(), "") << keys;
  }
  // Nor when the run ends by itself (headless, the script used up).
  TempFolder drive;
  RunScript(" {Up}{Up}{Enter} 666", {.drive = drive.path(), .resources = {}, .atEnd = {}});
  EXPECT_FALSE(fs::exists(drive.path() / "ZUMBR001.PIC"));
}

TEST(KeptPicture, TakesTheNextFreeNumber) {
  ServicesFixture f;
  // Earlier ones, in either letter case, are never replaced.
  std::ofstream(f.drive / "ZUMBR001.PIC") << "first";
  std::ofstream(f.drive / "zumbr002.pic") << "second";
  EditorState state;
  auto& picture = state.pictures.PictureBuffer;
  picture[0] = 640;
  picture[1] = 200;
  picture[2] = 0x00FF;
  std::string why;
  EXPECT_EQ(KeepPicture(f.machine, state, why), "ZUMBR003.PIC") << why;
  EXPECT_EQ(Slurp(f.drive / "ZUMBR001.PIC"), "first");
  EXPECT_EQ(Slurp(f.drive / "zumbr002.pic"), "second");
  const std::string kept = Slurp(f.drive / "ZUMBR003.PIC");
  ASSERT_EQ(kept.size(), 16391u);
  EXPECT_EQ(static_cast<unsigned char>(kept[7]), 0xFF);  // the first row's first byte
  // A drive that cannot take it says why: a read-only disk of the test's own,
  // which refuses root too.
  SmallDisk small(f.drive / "small");
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
  ASSERT_TRUE(small.MakeReadOnly());
  TestHost host;
  platform::Machine readOnly(host, platform::Disk(small.path(), small.path()));
  host.machine = &readOnly;
  EXPECT_EQ(KeepPicture(readOnly, state, why), "");
  EXPECT_FALSE(why.empty());
}

// The next start in the drive tells of a picture kept on the way out, once,
// in a notice at its very start; what remembers it is the host's, never a
// file in the drive.
TEST(KeptPicture, TheNextStartInItsDriveTellsOfItOnce) {
  TempFolder state, drive, other;
  fs::create_directory_symlink(drive.path(), other.path() / "link");
  const auto notices = [&](const fs::path& in, const std::string& keys) {
    const CommandResult run =
        Shell("XDG_STATE_HOME='" + state.path().string() + "' " + ZUMBRIX_BINARY +
              " --headless --resources '" + ZUMBRIX_TEST_RESOURCES + "' --drive '" + in.string() +
              "' --keys '" + keys + "' --trace - 2>/dev/null");
    std::vector<std::string> told;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" notice ") != std::string::npos) told.push_back(line);
    return told;
  };
  const std::string keep = " {Up}{Up}{Enter} 666{Esc}{Up}{Left}{Enter}Y";
  const std::vector<std::string> none;
  // Kept through a link to the drive: the drive is the folder it leads to.
  EXPECT_EQ(notices(other.path() / "link", keep), none);
  ASSERT_TRUE(fs::exists(drive.path() / "ZUMBR001.PIC"));
  EXPECT_EQ(notices(other.path(), ""), none);
  EXPECT_EQ(notices(drive.path(), ""),
            std::vector<std::string>{"0.0 notice \"Unsaved picture kept in ZUMBR001.PIC\""});
  EXPECT_EQ(notices(drive.path(), ""), none);
  // One kept and gone before the next start is not told of.
  EXPECT_EQ(notices(drive.path(), keep), none);
  ASSERT_TRUE(fs::remove(drive.path() / "ZUMBR002.PIC"));
  EXPECT_EQ(notices(drive.path(), ""), none);
  std::vector<std::string> inDrive;
  for (const auto& entry : fs::directory_iterator(drive.path()))
    inDrive.push_back(entry.path().filename().string());
  EXPECT_EQ(inDrive, std::vector<std::string>{"ZUMBR001.PIC"});
  EXPECT_FALSE(fs::is_empty(state.path()));
}

}  // namespace
}  // namespace zumbrix::testing
