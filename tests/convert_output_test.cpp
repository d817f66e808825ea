// What zumbrix convert does to what stands at OUT: a regular file is
// replaced whole keeping its mode, and a link to one, or a second hard link,
// keeps being what it was; anything else is refused untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "tests/harness_runner.h"
#include "tests/planted_entries.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

struct Stat {
  bool ok = false;
  struct stat s {};
};
Stat LinkStatus(const fs::path& path) {
  Stat st;
  st.ok = ::lstat(path.c_str(), &st.s) == 0;
  return st;
}

// A picture file to convert, and the run of the program on it.
struct ConvertRun : ::testing::Test {
  ConvertRun() {
    std::mt19937 random(20);
    std::string picture("\xFD\x00\xB8\x00\x00\x00\x40", 7);
    for (int i = 0; i < 16384; ++i) picture += static_cast<char>(i % 8192 < 8000 ? random() : 0);
    std::ofstream(in, std::ios::binary) << picture;
  }
  // The program on the command line, its standard output and standard error
  // a pipe: /proc/self/fd/1 is that pipe.
  CommandResult Run(const fs::path& out) {
    return Shell(std::string(ZUMBRIX_BINARY) + " convert '" + in.string() + "' '" + out.string() +
                 "' 2>&1");
  }
  // What the program writes for the picture where nothing stood.
  std::string Expected() {
    const fs::path fresh = scratch.path() / "expected" / "fresh.png";
    fs::create_directories(fresh.parent_path());
    EXPECT_EQ(Run(fresh).status, 0);
    return Slurp(fresh);
  }

  TempFolder scratch;
  fs::path in = scratch.path() / "picture.pic";
  fs::path folder = scratch.path() / "out";
};

TEST_F(ConvertRun, WhatIsNoRegularFileIsRefusedUntouched) {
  fs::create_directories(folder);
  ASSERT_TRUE(PlantFifo(folder / "fifo"));
  ASSERT_TRUE(PlantSocket(folder / "socket"));
  fs::create_directory(folder / "folder");
  const bool device = PlantDevice(folder / "null");
  fs::create_symlink("fifo", folder / "to-fifo");
  fs::create_symlink("folder", folder / "to-folder");
  fs::create_symlink("/proc/self/fd/1", folder / "to-stdout");
  fs::create_symlink("nowhere", folder / "to-nothing");
  std::vector<std::string> outs{"fifo",      "socket",    "folder",    "to-fifo",
                                "to-folder", "to-stdout", "to-nothing"};
  // A device node (the one /dev/null is) where this user may make one.
  if (device) outs.push_back("null");
  RecordProperty("device", device ? "tried" : "skipped: this user may not make device nodes");
  // A FIFO opened for writing would wait for a reader: this one frees it.
  FifoGuard guard(folder / "fifo");
  for (const std::string& out : outs) {
    SCOPED_TRACE(out);
    const Stat before = LinkStatus(folder / out);
    const std::string target = fs::is_symlink(folder / out) ? fs::read_symlink(folder / out) : "";
    const CommandResult run = Run(folder / out);
    EXPECT_EQ(run.status, 1);
    // One line, and nothing of the PNG on standard output either.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("PNG"), std::string::npos);
    const Stat after = LinkStatus(folder / out);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(after.s.st_mode, before.s.st_mode);
    EXPECT_EQ(after.s.st_ino, before.s.st_ino);
    if (!target.empty()) {
      EXPECT_EQ(fs::read_symlink(folder / out), target);
    }
  }
  EXPECT_FALSE(guard.Freed()) << "the FIFO was opened";
  EXPECT_TRUE(fs::is_empty(folder / "folder"));
  // Nothing else was left in the folder.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, outs.size()) << "a temporary file was left";
}

TEST_F(ConvertRun, ARegularFileIsReplacedWholeKeepingItsModeLinksAndIdentity) {
  const std::string expected = Expected();
  ASSERT_GT(expected.size(), 8u);
  fs::create_directories(folder / "elsewhere");
  struct Case {
    const char* what;
    fs::path out;    // what is named on the command line
    fs::path file;   // the regular file written
    mode_t mode;     // its mode before and after
    fs::path other;  // another name of it that must show the new bytes, or none
  };
  const Case cases[] = {
      {"a file of mode 0600", folder / "private.png", folder / "private.png", 0600, {}},
      {"a link to a file", folder / "link.png", folder / "elsewhere" / "target.png", 0640, {}},
      {"a link to a link to a file",
       folder / "link2.png",
       folder / "elsewhere" / "deep.png",
       0604,
       {}},
      {"a second hard link", folder / "hard.png", folder / "elsewhere" / "first.png", 0664,
       folder / "elsewhere" / "first.png"},
  };
  for (const Case& c : cases) {
    std::ofstream(c.file) << "old";
    ::chmod(c.file.c_str(), c.mode);
  }
  fs::create_symlink("elsewhere/target.png", folder / "link.png");
  fs::create_symlink("elsewhere/deep.png", folder / "step.png");
  fs::create_symlink("step.png", folder / "link2.png");
  fs::create_hard_link(folder / "elsewhere" / "first.png", folder / "hard.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Stat before = LinkStatus(c.out);
    const Stat file = LinkStatus(c.file);
    const CommandResult run = Run(c.out);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Slurp(c.file) == expected);
    const Stat after = LinkStatus(c.out);
    EXPECT_EQ(after.s.st_mode & S_IFMT, before.s.st_mode & S_IFMT) << "a link stays a link";
    const Stat written = LinkStatus(c.file);
    EXPECT_EQ(written.s.st_mode, file.s.st_mode) << "the same kind and mode";
    if (!c.other.empty()) {
      EXPECT_EQ(written.s.st_ino, file.s.st_ino) << "the same file";
      EXPECT_EQ(written.s.st_nlink, 2u);
      EXPECT_TRUE(Slurp(c.other) == expected);
    }
  }
  // Beside them only what the test made: no temporary file.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 9u);
}

}  // namespace
}  // namespace zumbrix::testing
