// Picture files through the whole editor: saving, loading, the questions and
// messages of both dialogs, and where failures go during and after a save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>

#include <chrono>

#include "platform/dos/disk.h"
#include "platform/files/whole_file.h"
#include "platform/outside/picture_programs.h"
#include "tests/harness_runner.h"
#include "tests/planted_entries.h"
#include "tests/small_disk.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

// From the menu's first item: {Right} reaches "Save a picture", {Left} wraps
// to "Load a picture".
const std::string kSave = "{Right}{Enter}";
const std::string kLoad = "{Left}{Enter}";
// Draw mode's pencil, pen down, three steps right from (320, 100), then back
// to the menu: pixels 320-350 of row 100.
const std::string kDrawLine = "{Up}{Up}{Enter} 666{Esc}";

const std::string kHeader("\xFD\x00\xB8\x00\x00\x00\x40", 7);

std::string Save(const std::string& name) {
  return kSave + name + "{Enter}";
}
std::string Load(const std::string& name) {
  return kLoad + name + "{Enter}";
}

// A picture file as the program writes it: header, then display memory.
std::string PictureFile(const std::vector<unsigned char>& memory) {
  return kHeader + std::string(memory.begin(), memory.end());
}

// Display memory with every shown byte patterned and the two gaps zero.
std::vector<unsigned char> PatternedMemory() {
  std::vector<unsigned char> m(16384, 0);
  for (int bank = 0; bank < 2; ++bank)
    for (int i = 0; i < 8000; ++i)
      m[bank * 8192 + i] = static_cast<unsigned char>((i * 37 + bank * 11 + 5) & 0xFF);
  return m;
}

// The display memory of the line kDrawLine leaves.
std::vector<unsigned char> DrawnLineMemory() {
  std::vector<unsigned char> m(16384, 0);
  const int row = 50 * 80;  // pixel row 100: even bank, row 50
  m[row + 40] = m[row + 41] = m[row + 42] = 0xFF;
  m[row + 43] = 0xFE;
  return m;
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A picture file of the right size whose header names segment 0000h.
void WriteBadPicture(const TempFolder& drive) {
  std::string bad = PictureFile(PatternedMemory());
  bad[2] = 0;
  Write(drive.path() / "bad.pic", bad);
}

RunResult RunOn(const fs::path& drive, const std::string& keys) {
  return RunScript(std::string(kPastTitle) + keys, {.drive = drive, .resources = {}, .atEnd = {}});
}
RunResult RunOn(const TempFolder& drive, const std::string& keys) {
  return RunOn(drive.path(), keys);
}

// The events after the last one equal to `event`.
std::vector<std::string> After(const RunResult& run, const std::string& event) {
  auto it = run.trace.end();
  while (it != run.trace.begin() && *(it - 1) != event) --it;
  return {it, run.trace.end()};
}

std::string Padded(const std::string& text, int column) {
  std::string row(static_cast<std::size_t>(column - 1), ' ');
  row += text;
  row.resize(80, ' ');
  return row;
}

// The message screen of a failed load or save: rows 1-5 empty, the message in
// row 6, blinking black on light grey.
void ExpectMessageScreen(const RunResult& run, const std::string& message) {
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(run.Row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(run.Row(6), message);
  EXPECT_EQ(run.Attr(6, 40), 0xF0);
  EXPECT_EQ(run.Row(7), std::string(80, ' '));
}

const std::string kNotFound =
    "         INVALID FILENAME OR FILE NOT FOUND - PRESS ANY KEY TO CONTINUE.        ";
const std::string kIncompatible =
    "              INCOMPATIBLE FILE FORMAT - PRESS ANY KEY TO CONTINUE.             ";
const std::string kSaveError =
    "                      ERROR WHIL SAVING - PRESS ANY KEY TO CONTINUE.            ";
const std::string kUnsaved = "CURRENT PICTURE HAS NOT YET BEEN SAVED YET - CONTINUE (Y/N)?";

TEST(SavePicture, WritesTheScreenImageAndMarksThePictureSaved) {
  TempFolder drive;
  const RunResult run = RunOn(drive, kDrawLine + Save("a.pic") + "{Left}{Enter}");
  EXPECT_EQ(Slurp(drive.path() / "a.pic"), PictureFile(DrawnLineMemory()));
  // Saved: the load dialog goes straight to the name prompt.
  EXPECT_EQ(After(run, "key {Enter}"),
            (std::vector<std::string>{"tone 50 1", "tone 3000 1", "tone 15000 1", "idle"}));
  EXPECT_EQ(run.Row(22), Padded("Enter the filename to load (filename.extension)? ", 1));
  EXPECT_EQ(run.Attr(22, 1), 0xF9);
}

TEST(SavePicture, TheSavePromptAndAnEmptyNameChangeNothing) {
  TempFolder drive;
  const RunResult asking = RunOn(drive, kSave);
  EXPECT_EQ(asking.Row(22), Padded("Enter the filename to save (filename.extension)? ", 1));
  EXPECT_EQ(asking.Attr(22, 1), 0xF9);

  const RunResult run = RunOn(drive, kSave + "{Enter}");
  EXPECT_TRUE(fs::is_empty(drive.path()) ||
              std::distance(fs::directory_iterator(drive.path()), fs::directory_iterator{}) == 0);
  EXPECT_EQ(run.Count("mode 2 80"), 1);  // start-up's only: the picture never went to the screen
  EXPECT_EQ(run.Char(11, 8), '*');       // back on the menu
  EXPECT_EQ(run.trace.back(), "idle");
}

TEST(SavePicture, AnExistingNameIsReplacedOnlyAfterYes) {
  TempFolder drive;
  const std::string old = PictureFile(PatternedMemory());
  Write(drive.path() / "a.pic", old);

  const RunResult asked = RunOn(drive, kDrawLine + Save("a.pic") + "x");
  EXPECT_EQ(asked.Row(22), Padded("FILENAME ALREADY EXISTS - CONTINUE (Y/N)?", 18));
  EXPECT_EQ(asked.Attr(22, 18), 0xF9);
  EXPECT_EQ(asked.Row(20), std::string(80, ' '));  // the name prompt was cleared away

  // N keeps the file, and the picture is still unsaved: the load asks.
  const RunResult no = RunOn(drive, kDrawLine + Save("a.pic") + "xN" + kLoad);
  EXPECT_EQ(Slurp(drive.path() / "a.pic"), old);
  EXPECT_TRUE(no.Traced("tone 7500 1"));
  EXPECT_EQ(no.Row(22), Padded(kUnsaved, 9));

  const RunResult yes = RunOn(drive, kDrawLine + Save("a.pic") + "y");
  EXPECT_EQ(Slurp(drive.path() / "a.pic"), PictureFile(DrawnLineMemory()));
  EXPECT_FALSE(yes.Traced("tone 7500 1"));
}

TEST(LoadPicture, ALoadedPictureComesBackIntoDrawModeAndSavesTheSameBytes) {
  TempFolder drive;
  const auto memory = PatternedMemory();
  Write(drive.path() / "in.pic", PictureFile(memory));

  const RunResult run = RunOn(drive, Load("in.pic") + Save("out.pic"));
  EXPECT_EQ(Slurp(drive.path() / "out.pic"), PictureFile(memory));
  EXPECT_TRUE(run.Traced("run \"dir in.pic\""));

  // In draw mode the picture is on the screen, apart from the crosshair
  // flickering around (320, 100).
  TempFolder out;
  const auto shown = out.path() / "shown.bin";
  const RunResult drawn =
      RunOn(drive, Load("in.pic") + "{Up}{Up}{Enter}{mem " + shown.string() + "}");
  const std::string screen = Slurp(shown);
  ASSERT_EQ(screen.size(), 16384u);
  int differing = 0;
  for (int i = 0; i < 16384; ++i) differing += static_cast<unsigned char>(screen[i]) != memory[i];
  EXPECT_GT(differing, 0);  // the crosshair is there
  EXPECT_LE(differing, 2 * 9 * 3);
}

TEST(LoadPicture, AnUnsavedPictureIsGuardedByAQuestion) {
  TempFolder drive;
  Write(drive.path() / "in.pic", PictureFile(PatternedMemory()));
  struct Case {
    const char* what;
    std::string before;
  };
  const Case cases[] = {{"after a load", Load("in.pic")}, {"after drawing", kDrawLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult waiting = RunOn(drive, c.before + kLoad + "x{Esc}");
    EXPECT_EQ(waiting.Row(22), Padded(kUnsaved, 9));
    EXPECT_EQ(waiting.Attr(22, 9), 0xF9);
    EXPECT_EQ(After(waiting, "key {Esc}"), (std::vector<std::string>{"idle"}));

    const RunResult no = RunOn(drive, c.before + kLoad + "xn");
    EXPECT_EQ(After(no, "key n"), (std::vector<std::string>{"tone 7500 1", "idle"}));
    EXPECT_EQ(no.Char(11, 8), '*');

    // Y erases the question and asks for the name in its place.
    const RunResult yes = RunOn(drive, c.before + kLoad + "Y");
    EXPECT_EQ(After(yes, "key Y"), (std::vector<std::string>{"tone 15000 1", "idle"}));
    EXPECT_EQ(yes.Row(22), Padded("Enter the filename to load (filename.extension)? ", 1));
  }
}

TEST(LoadPicture, NamesThatOpenNoFileAndFilesOfTheWrongSizeAreTurnedAway) {
  TempFolder drive;
  fs::create_directory(drive.path() / "folder");
  const std::string picture = PictureFile(PatternedMemory());
  Write(drive.path() / "a.pic", picture);
  Write(drive.path() / "short.pic", picture.substr(0, 16390));
  Write(drive.path() / "long.pic", picture + "x");
  struct Case {
    std::string name;
    const std::string& message;
  };
  const Case cases[] = {{"missing.pic", kNotFound},
                        {"*.pic", kNotFound},
                        {"folder", kNotFound},
                        {"short.pic", kIncompatible},
                        {"long.pic", kIncompatible}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunOn(drive, Load(c.name));
    ExpectMessageScreen(run, c.message);
    EXPECT_EQ(After(run, "key {Enter}").front(),
              c.message == kNotFound ? "tone 5000 1" : "run \"dir " + c.name + "\"");
    EXPECT_TRUE(run.Traced("tone 5000 1"));
    EXPECT_EQ(run.trace.back(), "idle");  // waiting for the key
  }
}

TEST(LoadPicture, ATurnedAwayFileLeavesThePictureAndItsStateAsTheyWere) {
  TempFolder drive;
  Write(drive.path() / "short.pic", PictureFile(PatternedMemory()).substr(0, 16390));
  // The drawn picture was saved; after the message a load asks nothing and a
  // save writes the drawn line.
  const RunResult run =
      RunOn(drive, kDrawLine + Save("a.pic") + Load("short.pic") + "q" + Save("b.pic") + kLoad);
  EXPECT_EQ(Slurp(drive.path() / "b.pic"), PictureFile(DrawnLineMemory()));
  EXPECT_EQ(run.Row(22), Padded("Enter the filename to load (filename.extension)? ", 1));
}

TEST(LoadPicture, OnlyTheLastFiveDigitsOfTheSizeAreCompared) {
  TempFolder drive;
  const auto memory = PatternedMemory();
  Write(drive.path() / "big.pic", PictureFile(memory) + std::string(100000, '\x55'));
  RunOn(drive, Load("big.pic") + Save("out.pic"));
  EXPECT_EQ(Slurp(drive.path() / "out.pic"), PictureFile(memory));
}

TEST(LoadPicture, ABadHeaderFailsToTheExitQuestionAndKeepsThePicture) {
  const std::string keys = kDrawLine + Save("a.pic") + Load("bad.pic");
  TempFolder asking, answered;
  WriteBadPicture(asking);
  WriteBadPicture(answered);
  const RunResult asked = RunOn(asking, keys);
  EXPECT_EQ(After(asked, "key {Enter}"),
            (std::vector<std::string>{"run \"dir bad.pic\"", "mode 2 80", "fail 54", "mode 0 80",
                                      "tone 3000 1", "idle"}));
  EXPECT_EQ(asked.Row(22).substr(20, 37), "EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");

  // N goes on at the menu with the picture as saved and still marked saved.
  const RunResult run = RunOn(answered, keys + "n" + Save("b.pic") + kLoad);
  EXPECT_EQ(Slurp(answered.path() / "b.pic"), PictureFile(DrawnLineMemory()));
  EXPECT_EQ(run.Row(22), Padded("Enter the filename to load (filename.extension)? ", 1));
}

TEST(SaveFailed, AFailedSaveShowsItsMessageAndHandsFailuresBackToTheExitQuestion) {
  // Saved first, so that the failure itself must mark the picture unsaved.
  const std::string failing = kDrawLine + Save("a.pic") + Save("nofolder\\x.pic");
  TempFolder shownDrive, afterDrive, keptDrive, laterDrive;
  const RunResult shown = RunOn(shownDrive, failing);
  ExpectMessageScreen(shown, kSaveError);
  EXPECT_EQ(After(shown, "key {Enter}"),
            (std::vector<std::string>{"mode 2 80", "fail 76", "mode 0 80", "tone 5000 1", "idle"}));

  // After a key: the menu, the picture unsaved (the load asks) but kept.
  const RunResult after = RunOn(afterDrive, failing + "q" + kLoad);
  EXPECT_EQ(after.Char(11, 56), '*');
  EXPECT_EQ(after.Row(22), Padded(kUnsaved, 9));
  RunOn(keptDrive, failing + "q" + Save("b.pic"));
  EXPECT_EQ(Slurp(keptDrive.path() / "b.pic"), PictureFile(DrawnLineMemory()));

  // A later failure elsewhere reaches the exit question, not the save's screen.
  WriteBadPicture(laterDrive);
  const RunResult later = RunOn(laterDrive, failing + "q" + kLoad + "ybad.pic{Enter}");
  EXPECT_EQ(After(later, "fail 54"),
            (std::vector<std::string>{"mode 0 80", "tone 3000 1", "idle"}));
  EXPECT_EQ(later.Row(22).substr(20, 37), "EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
}

TEST(SaveFailed, ASaveOverAnOldFileOnAFullDiskLeavesTheOldFileWhole) {
  TempFolder scratch;
  SmallDisk small(scratch.path() / "disk");
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
  const std::string old = PictureFile(PatternedMemory());
  Write(small.path() / "a.pic", old);
  small.Fill();
  const RunResult run = RunScript(std::string(kPastTitle) + kDrawLine + Save("a.pic") + "y",
                                  {.drive = small.path(), .resources = {}, .atEnd = {}});
  ExpectMessageScreen(run, kSaveError);
  EXPECT_TRUE(run.Traced("fail 61"));
  EXPECT_EQ(Slurp(small.path() / "a.pic"), old);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(small.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.pic", "filler"}));
}

TEST(SavePicture, EveryWayOutOfTheDialogHandsFailuresBackToTheExitQuestion) {
  TempFolder drive;
  WriteBadPicture(drive);
  fs::copy_file(drive.path() / "bad.pic", drive.path() / "a.pic");
  struct Case {
    const char* way;
    std::string keys;
  };
  const Case cases[] = {{"empty name", kSave + "{Enter}"},
                        {"kept existing file", Save("a.pic") + "n"},
                        {"saved", Save("b.pic")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    const RunResult run = RunOn(drive, c.keys + Load("bad.pic"));
    EXPECT_TRUE(run.Traced("fail 54"));
    EXPECT_FALSE(run.Traced("tone 5000 1"));
    EXPECT_EQ(run.Row(22).substr(20, 37), "EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
  }
}

// Entries planted in the drive that are no file of it: every name through
// them opens nothing, with the usual screens, and nothing outside changes.
TEST(PictureFiles, WhatIsNoFileOfTheDriveIsAFileThatCannotBeOpenedOrCreated) {
  TempFolder scratch;
  const fs::path drive = scratch.path() / "drive";
  fs::create_directories(drive);
  const std::string picture = PictureFile(PatternedMemory());
  Write(scratch.path() / "outside.pic", picture);
  fs::create_directory(scratch.path() / "elsewhere");
  ASSERT_TRUE(PlantFifo(drive / "fifo.pic"));
  const bool device = PlantDevice(drive / "device.pic");
  fs::create_symlink("../outside.pic", drive / "out.pic");
  fs::create_symlink("nothing.pic", drive / "gone.pic");
  fs::create_symlink(scratch.path() / "elsewhere", drive / "away");
  const std::string leftover = std::string(platform::kTemporaryPrefix) + "77-0.tmp";
  Write(drive / leftover, picture);
  struct Case {
    std::string name;
    bool saved = true;  // false: a new name to DOS, which a save may make
    bool planted = true;
  };
  const Case cases[] = {
      {"fifo.pic"}, {"device.pic", true, device}, {"out.pic"}, {"gone.pic"}, {"away\\x.pic"},
      {leftover},   {"zumbri~1.tmp", false}};
  for (const Case& c : cases) {
    if (!c.planted) continue;
    SCOPED_TRACE(c.name);
    FifoGuard guard(drive / "fifo.pic");
    ExpectMessageScreen(RunOn(drive, Load(c.name)), kNotFound);
    if (c.saved) {
      // Not there to the existence test, so the save asks nothing, and fails.
      const RunResult saved = RunOn(drive, Save(c.name));
      ExpectMessageScreen(saved, kSaveError);
      EXPECT_FALSE(saved.Traced("tone 7500 1"));
    }
    EXPECT_FALSE(guard.Freed());
  }
  EXPECT_EQ(Slurp(scratch.path() / "outside.pic"), picture);
  EXPECT_TRUE(fs::is_empty(scratch.path() / "elsewhere"));
  EXPECT_FALSE(fs::exists(drive / "nothing.pic"));
  EXPECT_EQ(Slurp(drive / leftover), picture);
}

// A picture file may be a sparse giant that passes the listing test, and the
// title screen a huge file: either is read only as far as its header reaches.
TEST(PictureFiles, AGiantFileIsReadOnlyAsFarAsItsHeaderReaches) {
  constexpr std::uintmax_t kGiant = 10'001'639'100;  // "dir" shows 16391 in columns 17-21
  TempFolder drive, resources;
  const auto memory = PatternedMemory();
  Write(drive.path() / "giant.pic", PictureFile(memory));
  fs::resize_file(drive.path() / "giant.pic", kGiant);
  const RunResult loaded = RunOn(drive, Load("giant.pic") + Save("out.pic"));
  EXPECT_TRUE(loaded.Traced("run \"dir giant.pic\""));
  EXPECT_EQ(Slurp(drive.path() / "out.pic"), PictureFile(memory));

  fs::copy(ZUMBRIX_TEST_RESOURCES, resources.path());
  fs::resize_file(resources.path() / "ZUMB.001", kGiant);
  const RunResult title = RunScript("", {.drive = {}, .resources = {}, .atEnd = {}});
  const RunResult giantTitle =
      RunScript("", {.drive = {}, .resources = resources.path(), .atEnd = {}});
  EXPECT_EQ(giantTitle.status, 0);
  EXPECT_EQ(giantTitle.memory, title.memory);
  EXPECT_EQ(giantTitle.trace, title.trace);
}

// The title screen is looked for as ZUMB.001 and loaded as zumb.001: a FIFO
// of the other spelling beside it never holds the start up.
TEST(PictureFiles, TheTitleIsLookedForAndLoadedAsOneFile) {
  TempFolder drive;
  fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001", drive.path() / "ZUMB.001");
  ASSERT_TRUE(PlantFifo(drive.path() / "zumb.001"));
  FifoGuard guard(drive.path() / "zumb.001");
  const RunResult title = RunScript("", {.drive = {}, .resources = {}, .atEnd = {}});
  const RunResult run = RunScript("", {.drive = drive.path(), .resources = {}, .atEnd = {}});
  EXPECT_FALSE(guard.Freed());
  EXPECT_EQ(run.memory, title.memory);
}

// The editor run as its own process, killed while it saves the blank picture
// of its start over old.pic (so nothing is unsaved when it dies).
class KilledSave {
 public:
  explicit KilledSave(const fs::path& drive) : drive_(drive) {}

  // Starts the run and sends `signal` `delay` after the save first touches
  // the drive; returns when the run has ended.
  void Run(int signal, std::chrono::microseconds delay) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, drive_.c_str(), IN_CREATE | IN_MODIFY), 0);
    std::vector<std::string> args{ZUMBRIX_BINARY, "--headless",
                                  "--drive",      drive_.string(),
                                  "--resources",  ZUMBRIX_TEST_RESOURCES,
                                  "--keys",       std::string(kPastTitle) + Save("old.pic") + "y"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    pollfd ready{watch, POLLIN, 0};
    const bool touched = ::poll(&ready, 1, 10000) == 1;
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(pid, touched ? signal : SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(watch);
    EXPECT_TRUE(touched) << "the save never touched the drive";
  }

 private:
  fs::path drive_;
};

TEST(SavePicture, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  TempFolder drive;
  const std::string old = PictureFile(PatternedMemory());
  const std::string blank = PictureFile(std::vector<unsigned char>(16384, 0));
  KilledSave save(drive.path());
  int olds = 0, news = 0;
  for (const int signal : {SIGKILL, SIGTERM}) {
    for (const int micros :
         {0, 20, 50, 100, 200, 300, 500, 700, 1000, 1500, 2000, 3000, 5000, 8000, 13000, 20000}) {
      SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(micros) + " us");
      Write(drive.path() / "old.pic", old);
      save.Run(signal, std::chrono::microseconds(micros));
      const std::string left = Slurp(drive.path() / "old.pic");
      EXPECT_TRUE(left == old || left == blank) << left.size() << " bytes";
      olds += left == old;
      news += left == blank;
    }
  }
  ::testing::Test::RecordProperty("old", olds);
  ::testing::Test::RecordProperty("new", news);
  // Whatever the kills left besides is a leftover that the next run never
  // sees: not listed, not found by any name, not a picture to view.
  std::vector<std::string> leftovers;
  for (const auto& entry : fs::directory_iterator(drive.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "old.pic") continue;
    EXPECT_TRUE(name.starts_with(platform::kTemporaryPrefix)) << name;
    leftovers.push_back(name);
  }
  const platform::Disk disk(drive.path(), ZUMBRIX_TEST_RESOURCES);
  EXPECT_EQ(disk.List("").size(), 1u);
  EXPECT_EQ(platform::PictureFileNames(disk), std::vector<std::string>{"OLD.PIC"});
  for (const std::string& name : leftovers) {
    const platform::DirEntry dos = platform::ShortName(name);
    EXPECT_FALSE(disk.CanOpenForReading(name)) << name;
    EXPECT_FALSE(disk.CanOpenForReading(dos.name + "." + dos.extension)) << name;
  }
}

}  // namespace
}  // namespace zumbrix::testing
