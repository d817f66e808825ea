/*
 * Runs Disk, which gives DOS names and rules to an ordinary host folder, against real files,
 * links, pipes and small mounted disks. The fixture builds a drive folder and a resources folder
 * for each test, and the tests make a Disk over the two, call it with DOS names and compare the
 * error, the bytes or the listing with what the host's own file functions report. Most tests walk
 * a table of cases, so a new rule is usually one more row. Resolving, reading, writing and listing
 * are expected to agree on which host file a name stands for, and several tests put the same name
 * through more than one of them.
 */
#include "platform/dos/disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos/memory_image.h"
#include "platform/files/whole_file.h"
#include "platform/outside/picture_programs.h"
#include "tests/harness_runner.h"
#include "tests/planted_entries.h"
#include "tests/small_disk.h"

namespace zumbrix::platform {
namespace {

using testing::FifoGuard;
using testing::PlantDevice;
using testing::PlantFifo;
using testing::PlantSocket;
using testing::Slurp;
using testing::SmallDisk;

namespace fs = std::filesystem;
using enum DosError;

// A drive folder and a resources folder of their own for each test, removed
// afterwards.
class DiskTest : public ::testing::Test {
 protected:
  // The host names mix capitals and small letters on purpose, since the lookups must ignore case
  // on a host that does not. The sizes differ between almost all the files, so a size is often
  // enough to tell which one was reached: 4007 is ZUMB.001, 16391 is PIC1.PIC.
  DiskTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name alone would collide when two runs share the temporary folder, so a random
    // number follows it.
    std::string unique =
        std::string("zumbrix_disk_") + info->name() + "_" + std::to_string(std::random_device{}());
    // GoogleTest puts a slash into the names of parameterised tests, and a slash here would make
    // nested folders of which only the innermost is removed.
    std::replace(unique.begin(), unique.end(), '/', '_');
    root_ = fs::temp_directory_path() / unique;
    fs::create_directories(drive_ = root_ / "drive");
    fs::create_directories(resources_ = root_ / "resources");

    MakeFile(drive_ / "PIC1.PIC", 16391);
    MakeFile(drive_ / "notes.txt", 12);
    MakeFile(drive_ / "Mixed.Dat", 3);
    fs::create_directory(drive_ / "PICS");
    MakeFile(drive_ / "PICS" / "inner.pic", 100);
    MakeFile(drive_ / "longfilename.txt", 1);
    MakeFile(drive_ / "longfilestuff.txt", 2);
    MakeFile(resources_ / "ZUMB.001", 4007);
    MakeFile(resources_ / "zumb.002", 4006);
  }
  // LOCKED gets its permissions back first, because entries cannot be deleted from a folder
  // without write permission. Most tests have no such folder; the error code takes that failure,
  // and one of the removal, without an exception leaving the destructor.
  ~DiskTest() override {
    std::error_code ec;
    fs::permissions(drive_ / "LOCKED", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }

  // An existing file is truncated and written anew, so a test may replace one of the fixture's
  // files. The stream is a temporary, closed by the end of the statement, so the size is final on
  // return.
  static void MakeFile(const fs::path& path, std::size_t size, char fill = 'z') {
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
  }

  // The names as the host has them, leftovers of a save included, where List would give short
  // names and leave some entries out. They are sorted because a directory iterator promises no
  // order.
  std::vector<std::string> HostNames(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, drive_, resources_;
  // Each call builds another Disk on the same two folders, so nothing a test sees through a second
  // one can come from state kept in the first.
  Disk disk() const { return Disk(drive_, resources_); }
};

// Joins the two parts as a person would type them. The dot appears only with an extension, so the
// folder PICS comes out as "PICS" and not "PICS.".
std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries)
    names.push_back(e.extension.empty() ? e.name : e.name + "." + e.extension);
  return names;
}

// An existing file is found in its host spelling, while a new name keeps the spelling typed. Going
// up from the top of the drive stays at the top, so "..\pic1.pic" is still drive/PIC1.PIC. Names
// such as zumb.001 fall to the resources folder only at the top level: zumb.008 goes there even
// though it exists in neither folder, but zumb.009 and pics\zumb.001 stay on the drive.
TEST_F(DiskTest, ResolvesDosNamesInsideTheDrive) {
  struct Case {
    const char* name;
    fs::path expected;  // relative to root_; empty for no path
  };
  const std::vector<Case> cases = {
      {"pic1.pic", "drive/PIC1.PIC"},
      {"PIC1.PIC", "drive/PIC1.PIC"},
      {"mixed.DAT", "drive/Mixed.Dat"},
      {"c:pic1.pic", "drive/PIC1.PIC"},
      {"C:\\Pic1.Pic", "drive/PIC1.PIC"},
      {"\\pic1.pic", "drive/PIC1.PIC"},
      {"pics\\INNER.PIC", "drive/PICS/inner.pic"},
      {"Pics/inner.pic", "drive/PICS/inner.pic"},
      {"pics\\.\\inner.pic", "drive/PICS/inner.pic"},
      {"pics\\..\\pic1.pic", "drive/PIC1.PIC"},
      {"..\\pic1.pic", "drive/PIC1.PIC"},
      {"..\\..\\pics\\..\\..\\notes.txt", "drive/notes.txt"},
      {"pics", "drive/PICS"},
      {"new.pic", "drive/new.pic"},
      {"pics\\New.Pic", "drive/PICS/New.Pic"},
      {"zumb.001", "resources/ZUMB.001"},
      {"ZUMB.002", "resources/zumb.002"},
      {"zumb.008", "resources/zumb.008"},
      {"pics\\zumb.001", "drive/PICS/zumb.001"},
      {"zumb.009", "drive/zumb.009"},
      {"LONGFI~1.TXT", "drive/longfilename.txt"},
      {"longfi~2.txt", "drive/longfilestuff.txt"},
      {"nosuch\\x.pic", ""},
      {"pic1.pic\\x", ""},
      {"d:pic1.pic", ""},
      {"A:\\notes.txt", ""},
      {"", ""},
      {"pic?.pic", ""},
      {"*.pic", ""},
      {"pi*\\inner.pic", ""},
      {"a;b", ""},
      {"x|y", ""},
      {"x\"y", ""},
      {"a+b", ""},
      {"a=b", ""},
      {"a,b", ""},
      {"a[1]", ""},
      {"x<y", ""},
      {"x>y", ""},
      {"tab\tname", ""},
      {"pics:x", ""},
  };
  const Disk d = disk();
  for (const auto& c : cases) {
    // The empty case is kept apart because joining an empty path to root_ gives root_ with a
    // trailing separator, which would never equal the empty path Resolve returns for a refused
    // name.
    const fs::path expected = c.expected.empty() ? fs::path() : root_ / c.expected;
    EXPECT_EQ(d.Resolve(c.name), expected) << "name \"" << c.name << "\"";
  }
}

// A missing folder on the way and a missing file at the end are different errors, and a file used
// as a folder counts as the former. A folder read as a file is reported as not found, whereas
// writing to one gives kNotAFile.
TEST_F(DiskTest, ReadingReportsDosFailures) {
  struct Case {
    const char* name;
    DosError failure;
    bool canOpen;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {"pic1.pic", kNone, true, 16391},
      {"c:\\PICS\\Inner.Pic", kNone, true, 100},
      {"zumb.001", kNone, true, 4007},
      {"zumb.002", kNone, true, 4006},
      {"zumb.003", kFileNotFound, false, 0},
      {"missing.pic", kFileNotFound, false, 0},
      {"nosuch\\x.pic", kPathNotFound, false, 0},
      {"pic1.pic\\x.pic", kPathNotFound, false, 0},
      {"pics", kFileNotFound, false, 0},
      {"pics\\", kFileNotFound, false, 0},
      {"..", kFileNotFound, false, 0},
      {"d:x.pic", kInvalidName, false, 0},
      {"*.pic", kInvalidName, false, 0},
      {"pic?.pic", kInvalidName, false, 0},
      {"x;y", kInvalidName, false, 0},
      {"", kInvalidName, false, 0},
  };
  const Disk d = disk();
  for (const auto& c : cases) {
    // Starts with three bytes so that the expected size of 0 shows a failed read empties the
    // vector instead of leaving old contents in it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(d.ReadFile(c.name, bytes), c.failure) << c.name;
    EXPECT_EQ(bytes.size(), c.size) << c.name;
    EXPECT_EQ(d.CanOpenForReading(c.name), c.canOpen) << c.name;
  }
}

TEST_F(DiskTest, WritingReportsDosFailures) {
  struct Case {
    const char* name;
    DosError failure;
  };
  const std::vector<Case> cases = {
      {"new.pic", kNone},        {"pics\\new.pic", kNone}, {"pics", kNotAFile},
      {"pics\\", kNotAFile},     {".", kNotAFile},         {"nosuch\\x.pic", kPathNotFound},
      {"e:x.pic", kInvalidName}, {"a?.pic", kInvalidName}, {"a|b.pic", kInvalidName},
      {"", kInvalidName},
  };
  const Disk d = disk();
  const std::vector<std::uint8_t> bytes(20000, 0x55);
  for (const auto& c : cases) EXPECT_EQ(d.WriteFile(c.name, bytes), c.failure) << c.name;
  // None of the refused names, such as nosuch\x.pic or e:x.pic, may have ended up as a plain x.pic
  // beside the drive folder.
  EXPECT_FALSE(fs::exists(root_ / "x.pic"));
}

TEST_F(DiskTest, AFailedSaveLeavesTheOldFileWholeAndNothingBehind) {
  enum class Trouble { kNone, kFull, kReadOnly };
  struct Case {
    const char* what;
    std::string name;
    Trouble trouble;
    DosError failure;
  };
  const std::vector<Case> cases = {
      {"over the old file on a full disk", "old.pic", Trouble::kFull, kDiskFull},
      {"a new file on a full disk", "NEW.PIC", Trouble::kFull, kDiskFull},
      {"over the old file on a read-only disk", "OLD.PIC", Trouble::kReadOnly, kAccessDenied},
      {"a new file on a read-only disk", "new.pic", Trouble::kReadOnly, kAccessDenied},
      {"a name too long to be created", std::string(300, 'N') + ".PIC", Trouble::kNone,
       kInvalidName},
  };
  std::vector<std::uint8_t> old(16391), picture(16391);
  // The two patterns differ in every byte: they could agree only where 8 * i leaves 1 when divided
  // by 256, and 8 * i is even. A single byte of the new picture in the old file would therefore
  // show.
  for (std::size_t i = 0; i < old.size(); ++i) {
    old[i] = static_cast<std::uint8_t>(i * 13);
    picture[i] = static_cast<std::uint8_t>(i * 5 + 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = root_ / "small";
    // Declared inside the loop, so one case's disk is destroyed before the next is set up on the
    // same folder.
    SmallDisk small(folder);
    // Mounting usually needs privileges the test user may lack. The skip leaves the whole test,
    // not just this case.
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
    const Disk d(folder, resources_);
    // The old file has to be saved before the trouble starts, as this same call would fail on a
    // full or read-only disk.
    ASSERT_EQ(d.WriteFile("OLD.PIC", old), kNone);
    if (c.trouble == Trouble::kFull) small.Fill();
    if (c.trouble == Trouble::kReadOnly) {
      ASSERT_TRUE(small.MakeReadOnly());
    }
    // Taken after the trouble is set up, so that anything it puts in the folder is not mistaken
    // for something the failed save left behind.
    const auto before = HostNames(folder);

    EXPECT_EQ(d.WriteFile(c.name, picture), c.failure);
    EXPECT_EQ(Slurp(folder / "OLD.PIC"), std::string(old.begin(), old.end()));
    EXPECT_EQ(HostNames(folder), before);
  }
}

TEST_F(DiskTest, LinksThatStayInsideTheDriveAreTheFilesAndFoldersTheyName) {
  MakeFile(drive_ / "PICS" / "real.pic", 16391, 'o');
  // The links cover a relative target, an absolute one, a link to a link, one leading up out of
  // its own folder and one to a folder. All of them end inside the drive, which is what makes them
  // acceptable.
  fs::create_symlink("PICS/real.pic", drive_ / "LINK.PIC");
  fs::create_symlink(drive_ / "PICS" / "real.pic", drive_ / "ABSOLUTE.PIC");
  fs::create_symlink("LINK.PIC", drive_ / "TWICE.PIC");
  fs::create_symlink("../PIC1.PIC", drive_ / "PICS" / "UP.PIC");
  fs::create_symlink("PICS", drive_ / "INTO");
  const Disk d = disk();
  struct Case {
    const char* name;
    std::size_t size;
  };
  const Case reads[] = {{"link.pic", 16391},      {"ABSOLUTE.PIC", 16391},
                        {"twice.pic", 16391},     {"pics\\up.pic", 16391},
                        {"into\\inner.pic", 100}, {"into\\..\\notes.txt", 12}};
  for (const Case& c : reads) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(d.CanOpenForReading(c.name));
    EXPECT_EQ(d.ReadFile(c.name, bytes), kNone);
    EXPECT_EQ(bytes.size(), c.size);
    const auto listed = d.List(c.name);
    ASSERT_EQ(listed.size(), 1u);
    // The size has to be that of the file at the end of the link; a link's own size would be the
    // length of its target path.
    EXPECT_EQ(listed[0].size, c.size);
  }
  EXPECT_EQ(Names(d.List("into")),
            (std::vector<std::string>{".", "..", "INNER.PIC", "REAL.PIC", "UP.PIC"}));

  // A save through a link keeps the link and replaces the file it names.
  const std::vector<std::uint8_t> picture(16391, 0x3C);
  const std::string written(picture.begin(), picture.end());
  // Each pair is the name saved to and the host file that must then hold the picture. The second
  // saves a new file through a folder link, and the third goes from PICS up to the PIC1.PIC at the
  // top of the drive.
  for (const auto& [name, file] : {std::pair{"link.pic", "PICS/real.pic"},
                                   {"into\\new.pic", "PICS/new.pic"},
                                   {"PICS\\up.pic", "PIC1.PIC"}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(d.WriteFile(name, picture), kNone);
    EXPECT_EQ(Slurp(drive_ / file), written);
  }
  // Renaming a finished file onto the link's own path would put a regular file in the link's
  // place, and read_symlink would then throw.
  EXPECT_EQ(fs::read_symlink(drive_ / "LINK.PIC"), "PICS/real.pic");
  EXPECT_EQ(fs::read_symlink(drive_ / "PICS" / "UP.PIC"), "../PIC1.PIC");
  EXPECT_EQ(HostNames(drive_ / "PICS"),
            (std::vector<std::string>{"UP.PIC", "inner.pic", "new.pic", "real.pic"}));
}

// Whatever stands in the drive that is not a regular file or folder of the
// drive itself cannot be opened, replaced or listed, and opening it never
// waits. A picture lies outside the drive for the links to lead to.
TEST_F(DiskTest, WhatIsNoFileOfTheDriveCannotBeOpenedReplacedOrListed) {
  const std::vector<std::uint8_t> memory(kDisplayBytes, 0x5A);
  // A real picture image, so that LoadedPicture would succeed if one of the links were followed.
  // With arbitrary bytes it could fail for the wrong reason.
  const std::vector<std::uint8_t> picture = MemoryImage(memory, 0, kDisplayBytes);
  const std::string outside(picture.begin(), picture.end());
  std::ofstream(root_ / "outside.pic", std::ios::binary) << outside;
  std::ofstream(drive_ / "PIC1.PIC", std::ios::binary) << outside;
  fs::create_directory(root_ / "elsewhere");
  std::ofstream(root_ / "elsewhere" / "away.pic", std::ios::binary) << outside;
  ASSERT_TRUE(PlantFifo(drive_ / "FIFO.PIC"));
  ASSERT_TRUE(PlantSocket(drive_ / "SOCK.PIC"));
  // Making a device node usually needs privileges, so the result is remembered and the device's
  // row skipped if it failed, where the pipe and the socket are required.
  const bool device = PlantDevice(drive_ / "DEVICE.PIC");
  fs::create_symlink("../outside.pic", drive_ / "OUT.PIC");
  fs::create_symlink(root_ / "outside.pic", drive_ / "ABS.PIC");
  fs::create_symlink("OUT.PIC", drive_ / "CHAIN.PIC");
  // The next three links have no file at the end: one missing inside the drive, one missing
  // outside it, and one that names itself. Writing through the first two could create their
  // targets, which is why both are looked for at the end.
  fs::create_symlink("PICS/never.pic", drive_ / "GONE.PIC");
  fs::create_symlink(root_ / "nowhere.pic", drive_ / "GONEOUT.PIC");
  fs::create_symlink("LOOP.PIC", drive_ / "LOOP.PIC");
  // One step further up than the link at the top of the drive, since a relative target counts from
  // the link's own folder: from PICS, two steps reach root_.
  fs::create_symlink("../../outside.pic", drive_ / "PICS" / "OUT.PIC");
  fs::create_symlink(root_ / "elsewhere", drive_ / "AWAY");
  // What a save killed before its rename leaves: a whole picture, never seen.
  const std::string leftover = std::string(kTemporaryPrefix) + "4242-0.tmp";
  std::ofstream(drive_ / leftover, std::ios::binary) << outside;

  struct Case {
    std::string name;
    DosError readFailure;
    DosError writeFailure;  // kNone: not saved to
    bool planted = true;
  };
  const std::vector<Case> cases = {
      {"fifo.pic", kNotAFile, kNotAFile},
      {"sock.pic", kNotAFile, kNotAFile},
      {"device.pic", kNotAFile, kNotAFile, device},
      {"out.pic", kAccessDenied, kAccessDenied},
      {"ABS.PIC", kAccessDenied, kAccessDenied},
      {"chain.pic", kAccessDenied, kAccessDenied},
      {"gone.pic", kAccessDenied, kAccessDenied},
      {"goneout.pic", kAccessDenied, kAccessDenied},
      {"loop.pic", kAccessDenied, kAccessDenied},
      {"pics\\out.pic", kAccessDenied, kAccessDenied},
      {"away\\away.pic", kAccessDenied, kAccessDenied},
      {"away\\new.pic", kAccessDenied, kAccessDenied},
      {"away", kAccessDenied, kAccessDenied},
      {leftover, kInvalidName, kInvalidName},
      {"zumbri~1.tmp", kFileNotFound, kNone},
  };
  const Disk d = disk();
  // The full listing is the same as on an untouched drive, so none of the planted entries may add
  // a name or shift the numbers of the short names.
  EXPECT_EQ(Names(d.List("")),
            (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~2.TXT", "MIXED.DAT", "NOTES.TXT",
                                      "PIC1.PIC", "PICS"}));
  EXPECT_EQ(Names(d.List("pics")), (std::vector<std::string>{".", "..", "INNER.PIC"}));
  EXPECT_EQ(PictureFileNames(d), (std::vector<std::string>{"PIC1.PIC"}));
  for (const Case& c : cases) {
    if (!c.planted) continue;
    SCOPED_TRACE(c.name);
    FifoGuard guard(drive_ / "FIFO.PIC");
    // Holds one byte beforehand, so that finding it empty shows the refused read cleared it.
    std::vector<std::uint8_t> bytes{1};
    EXPECT_FALSE(d.CanOpenForReading(c.name));
    EXPECT_EQ(d.ReadFile(c.name, bytes), c.readFailure);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(LoadedPicture(d, c.name));
    EXPECT_EQ(Names(d.List(c.name)), std::vector<std::string>{});
    if (c.writeFailure != kNone) {
      EXPECT_EQ(d.WriteFile(c.name, picture), c.writeFailure);
    }
    EXPECT_FALSE(guard.Freed());
  }
  // A listing through the folder link gives nothing, not even the "." and ".." that a real
  // subfolder starts with.
  EXPECT_EQ(Names(d.List("away\\*.*")), std::vector<std::string>{});
  EXPECT_EQ(Slurp(root_ / "outside.pic"), outside);
  EXPECT_EQ(HostNames(root_ / "elsewhere"), (std::vector<std::string>{"away.pic"}));
  EXPECT_FALSE(fs::exists(root_ / "nowhere.pic"));
  EXPECT_FALSE(fs::exists(drive_ / "PICS" / "never.pic"));
  EXPECT_TRUE(fs::is_fifo(drive_ / "FIFO.PIC"));
  EXPECT_EQ(Slurp(drive_ / leftover), outside);
}

// Each spelling of a name stands for the one entry "dir" lists under it, the
// first of its spellings in listing order that is a file or folder: the
// existence test and the load can never reach two different files.
TEST_F(DiskTest, EverySpellingOfANameIsTheOneEntryDirListsUnderIt) {
  struct Case {
    const char* what;
    const char* fifo;     // the spelling that is a FIFO
    const char* regular;  // the spelling that is a file
  };
  // Capitals come first in listing order, so ZUMB.001 is met before zumb.001. In the second row
  // that first entry is the pipe and has to be passed over. In the first row, asking for zumb.001
  // matches the pipe letter for letter and must still reach the file.
  const Case cases[] = {{"file first", "zumb.001", "ZUMB.001"},
                        {"fifo first", "ZUMB.001", "zumb.001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = root_ / c.what;
    fs::create_directories(folder);
    MakeFile(folder / c.regular, 4007, 'r');
    ASSERT_TRUE(PlantFifo(folder / c.fifo));
    const Disk d(folder, resources_);
    for (const char* spelling : {"ZUMB.001", "zumb.001", "Zumb.001"}) {
      SCOPED_TRACE(spelling);
      FifoGuard guard(folder / c.fifo);
      std::vector<std::uint8_t> bytes;
      EXPECT_TRUE(d.CanOpenForReading(spelling));
      EXPECT_EQ(d.ReadFile(spelling, bytes), kNone);
      EXPECT_EQ(bytes.size(), 4007u);
      EXPECT_FALSE(guard.Freed());
    }
    ASSERT_EQ(d.List("zumb.001").size(), 1u);
    EXPECT_EQ(d.List("zumb.001")[0].size, 4007u);
  }
  // Three files that differ only in case, with sizes 3, 2 and 1. PIC.PIC is first in listing order
  // and keeps the plain name, so even the exact host spelling pic.PIC reads the 1-byte file; the
  // other two are listed under numbered names.
  MakeFile(drive_ / "PICS" / "pic.PIC", 3);
  MakeFile(drive_ / "PICS" / "Pic.pic", 2);
  MakeFile(drive_ / "PICS" / "PIC.PIC", 1);
  EXPECT_EQ(Names(disk().List("pics\\pic*.pic")),
            (std::vector<std::string>{"PIC.PIC", "PIC~1.PIC", "PIC~2.PIC"}));
  for (const char* spelling : {"pics\\pic.pic", "pics\\Pic.pic", "PICS\\pic.PIC"}) {
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(disk().ReadFile(spelling, bytes), kNone);
    EXPECT_EQ(bytes.size(), 1u) << spelling;
  }
}

// A read takes the start of a file and no more, however large the file is
// (a sparse one here), and tells the whole file's size.
TEST_F(DiskTest, AReadTakesNoMoreThanItAsksFor) {
  // More than 32 bits can count, so the size would come back wrong if it passed through a 32-bit
  // type on the way.
  constexpr std::uintmax_t kGiant = 10'001'639'100;
  MakeFile(drive_ / "GIANT.PIC", 16391, '\x11');
  fs::resize_file(drive_ / "GIANT.PIC", kGiant);
  struct Case {
    const char* name;
    std::size_t most;
    std::size_t read;
    std::uintmax_t size;
  };
  // The bytes read are the smaller of the limit and the file's length, while the size reported is
  // always the whole file's: 5 bytes of notes.txt are read, and 12 is told.
  const Case cases[] = {
      {"giant.pic", kMostMemoryImageBytes, kMostMemoryImageBytes, kGiant},
      {"giant.pic", 7, 7, kGiant},
      {"pic1.pic", kMostMemoryImageBytes, 16391, 16391},
      {"notes.txt", 5, 5, 12},
  };
  const Disk d = disk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes;
    std::uintmax_t size = 0;
    ASSERT_EQ(d.ReadFile(c.name, bytes, c.most, &size), kNone);
    EXPECT_EQ(bytes.size(), c.read);
    EXPECT_EQ(size, c.size);
  }
  // Without a limit, a read takes the most a memory image's header can name.
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(d.ReadFile("GIANT.PIC", bytes), kNone);
  ASSERT_EQ(bytes.size(), kMostMemoryImageBytes);
  // The last byte written by MakeFile, followed by the first of the part added by resize_file,
  // which reads as zeros. The read thus runs on past the length of a picture.
  EXPECT_EQ(bytes[16390], 0x11);
  EXPECT_EQ(bytes[16391], 0);
}

TEST_F(DiskTest, RefusedAccessIsPermissionDenied) {
  fs::create_directory(drive_ / "LOCKED");
  MakeFile(drive_ / "LOCKED" / "secret.pic", 5);
  fs::permissions(drive_ / "LOCKED" / "secret.pic", fs::perms::none);
  // Without write permission but still searchable, so the file inside can be looked up. The read
  // is then refused by the file's own mode, and the new file by the folder's.
  fs::permissions(drive_ / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  const Disk d = disk();
  if (std::ofstream(drive_ / "LOCKED" / "probe", std::ios::app)) {
    // File modes do not bind this user: the read-only disk of the failed
    // saves stands in for refused writing.
    GTEST_SKIP() << "file modes do not bind this user";
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(d.ReadFile("locked\\secret.pic", bytes), kAccessDenied);
  EXPECT_FALSE(d.CanOpenForReading("locked\\secret.pic"));
  EXPECT_EQ(d.WriteFile("locked\\new.pic", std::vector<std::uint8_t>(4, 1)), kAccessDenied);
}

TEST_F(DiskTest, WrittenFileReadsBackAndIsReplacedInPlace) {
  const Disk d = disk();
  std::vector<std::uint8_t> first(16391);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_EQ(d.WriteFile("NewPic.pic", first), kNone);
  EXPECT_TRUE(fs::exists(drive_ / "NewPic.pic"));

  std::vector<std::uint8_t> read;
  ASSERT_EQ(d.ReadFile("newpic.PIC", read), kNone);
  EXPECT_EQ(read, first);
  EXPECT_TRUE(d.CanOpenForReading("NEWPIC.PIC"));

  // The replaced file keeps its permissions, and nothing else is left.
  const auto names = HostNames(drive_);
  // Narrower than the permissions a new file commonly gets, so a replacement made with the
  // defaults would be noticed.
  fs::permissions(drive_ / "NewPic.pic", fs::perms::owner_read | fs::perms::owner_write);
  // Much shorter than the 16391 bytes before it: reading back exactly three shows that no tail of
  // the old file remains.
  const std::vector<std::uint8_t> second = {0xFD, 0x00, 0xB8};
  // Typed in other capitals than the first save. It has to find NewPic.pic and replace it, or the
  // list of host names would grow by one.
  ASSERT_EQ(d.WriteFile("NEWPIC.PIC", second), kNone);
  ASSERT_EQ(d.ReadFile("NewPic.pic", read), kNone);
  EXPECT_EQ(read, second);
  EXPECT_EQ(HostNames(drive_), names);
  EXPECT_EQ(fs::status(drive_ / "NewPic.pic").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// Reading and writing part ways here: a resource name may be read from the resources folder but is
// only ever saved on the drive. From then on the drive's copy hides the resource, for ReadFile and
// List alike, and the sizes tell them apart: 16391 for the saved picture, 4007 for the resource.
TEST_F(DiskTest, ResourceNamesAreSavedOnTheDriveAndReadFromItThen) {
  const Disk d = disk();
  const std::vector<std::uint8_t> picture(16391, 0x42);
  ASSERT_EQ(d.WriteFile("zumb.001", picture), kNone);
  // The program's own title screen is left alone.
  EXPECT_EQ(fs::file_size(resources_ / "ZUMB.001"), 4007u);
  EXPECT_EQ(fs::file_size(drive_ / "zumb.001"), 16391u);
  std::vector<std::uint8_t> read;
  ASSERT_EQ(d.ReadFile("ZUMB.001", read), kNone);
  EXPECT_EQ(read, picture);
  ASSERT_EQ(d.List("ZUMB.001").size(), 1u);
  EXPECT_EQ(d.List("ZUMB.001")[0].size, 16391u);
  // Names the drive lacks still come from the resources folder.
  ASSERT_EQ(d.ReadFile("zumb.002", read), kNone);
  EXPECT_EQ(read.size(), 4006u);
}

TEST_F(DiskTest, ListMatchesShortNamesAsDosDir) {
  const Disk d = disk();
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"", {"LONGFI~1.TXT", "LONGFI~2.TXT", "MIXED.DAT", "NOTES.TXT", "PIC1.PIC", "PICS"}},
      {"c:\\", {"LONGFI~1.TXT", "LONGFI~2.TXT", "MIXED.DAT", "NOTES.TXT", "PIC1.PIC", "PICS"}},
      {"*.*", {"LONGFI~1.TXT", "LONGFI~2.TXT", "MIXED.DAT", "NOTES.TXT", "PIC1.PIC", "PICS"}},
      {"*.PIC", {"PIC1.PIC"}},
      {"*.txt", {"LONGFI~1.TXT", "LONGFI~2.TXT", "NOTES.TXT"}},
      {"pic?.p*", {"PIC1.PIC"}},
      {"????.*", {"PIC1.PIC", "PICS"}},
      {"pic1.pic", {"PIC1.PIC"}},
      {"notes", {"NOTES.TXT"}},
      {"notes.", {}},
      {"longfilename.txt", {"LONGFI~1.TXT"}},
      {"LONGFI~2.TXT", {"LONGFI~2.TXT"}},
      {"pics", {".", "..", "INNER.PIC"}},
      {"PICS\\", {".", "..", "INNER.PIC"}},
      {"pics\\*.pic", {"INNER.PIC"}},
      {"pics\\..", {"LONGFI~1.TXT", "LONGFI~2.TXT", "MIXED.DAT", "NOTES.TXT", "PIC1.PIC", "PICS"}},
      {"..", {"LONGFI~1.TXT", "LONGFI~2.TXT", "MIXED.DAT", "NOTES.TXT", "PIC1.PIC", "PICS"}},
      {"zumb.001", {"ZUMB.001"}},
      {"missing.pic", {}},
      {"nosuch\\*.*", {}},
      {"d:*.*", {}},
      {"a;b", {}},
      {"*.pic|x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(d.List(c.pattern)), c.names) << c.pattern;
}

TEST_F(DiskTest, ListGivesSizesFoldersAndTimes) {
  // Fifty hours back, so that the time of the file's creation moments ago cannot pass for it.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(50);
  fs::last_write_time(drive_ / "PIC1.PIC", when);
  const auto entries = disk().List("");
  ASSERT_EQ(entries.size(), 6u);
  // Positions 4 and 5 rest on the sorted order of the six entries, so another file in the
  // fixture's drive would move them.
  const DirEntry& pic = entries[4];
  EXPECT_EQ(pic.name, "PIC1");
  EXPECT_EQ(pic.extension, "PIC");
  EXPECT_EQ(pic.size, 16391u);
  EXPECT_FALSE(pic.directory);
  EXPECT_EQ(pic.modified, when);
  EXPECT_EQ(entries[5].name, "PICS");
  EXPECT_TRUE(entries[5].directory);

  const auto resource = disk().List("ZUMB.002");
  ASSERT_EQ(resource.size(), 1u);
  EXPECT_EQ(resource[0].size, 4006u);
}

// A.TXT comes first and keeps its name, so a.txt needs a number. A~1.TXT is taken by a real file,
// although that one is listed later, and a.txt becomes A~2.TXT. The reads at the end check that a
// numbered name leads back to the same file: a~2.txt has the 1 byte of a.txt, and REPORT~2.DOC the
// 4 bytes of "report of may.doc".
TEST_F(DiskTest, CollidingShortNamesAreNumberedInListingOrder) {
  fs::create_directory(drive_ / "CASE");
  MakeFile(drive_ / "CASE" / "a.txt", 1);
  MakeFile(drive_ / "CASE" / "A.TXT", 2);
  MakeFile(drive_ / "CASE" / "A~1.TXT", 3);
  MakeFile(drive_ / "CASE" / "report of may.doc", 4);
  MakeFile(drive_ / "CASE" / "report of june.doc", 5);
  // Listing order is by name: A.TXT, a.txt, A~1.TXT, report of june, report of may.
  EXPECT_EQ(Names(disk().List("case")),
            (std::vector<std::string>{".", "..", "A.TXT", "A~2.TXT", "A~1.TXT", "REPORT~1.DOC",
                                      "REPORT~2.DOC"}));
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(disk().ReadFile("case\\a~2.txt", bytes), kNone);
  EXPECT_EQ(bytes.size(), 1u);
  ASSERT_EQ(disk().ReadFile("case\\REPORT~2.DOC", bytes), kNone);
  EXPECT_EQ(bytes.size(), 4u);
}

TEST(ShortNameTest, FollowsDosRules) {
  struct Case {
    const char* host;
    const char* name;
    const char* extension;
  };
  // A name that already fits is only put in capitals. Any other change brings a number, always ~1
  // here since there are no neighbours to collide with. "my file.html" loses its space, has its
  // extension cut to three letters and becomes MYFILE~1.HTM; in "x+y=z.c" the two forbidden
  // characters turn into underscores. The extension starts at the last dot, but a leading dot, as
  // in .bashrc, starts none.
  const std::vector<Case> cases = {
      {"notes.txt", "NOTES", "TXT"},
      {"README", "README", ""},
      {"ZUMB.001", "ZUMB", "001"},
      {"a$(b).pic", "A$(B)", "PIC"},
      {"longfilename.txt", "LONGFI~1", "TXT"},
      {"my file.html", "MYFILE~1", "HTM"},
      {"archive.tar.gz", "ARCHIV~1", "GZ"},
      {".bashrc", "BASHRC~1", ""},
      {"a;b", "A_B~1", ""},
      {"x+y=z.c", "X_Y_Z~1", "C"},
      {"trailing.", "TRAILI~1", ""},
  };
  for (const auto& c : cases) {
    const DirEntry entry = ShortName(c.host);
    EXPECT_EQ(entry.name, c.name) << c.host;
    EXPECT_EQ(entry.extension, c.extension) << c.host;
  }
}

// Only bounds are checked, because other programs may use or free space between the two calls. The
// test needs a temporary folder on a disk that is not full.
TEST_F(DiskTest, FreeBytesComesFromTheDrive) {
  const auto space = fs::space(drive_);
  const auto free = disk().FreeBytes();
  EXPECT_GT(free, 0u);
  EXPECT_LE(free, space.capacity);
}

}  // namespace
}  // namespace zumbrix::platform
