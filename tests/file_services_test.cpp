// Memory-image files, the existence test, the printer and the controls.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/small_disk.h"
#include "tests/test_host.h"

namespace zumbrix::testing {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Fixture for tests that call the services through `sv` and check the result against real files in
// the `drive` folder, the display memory and the host's events. Write and Read go to the folder
// directly with streams, so what a test prepares or inspects does not depend on the services being
// tested.
class Files : public ::testing::Test, public ServicesFixture {
 protected:
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(drive / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> Read(const std::string& name) {
    std::ifstream in(drive / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Builds a memory-image file: a mark byte, then segment, offset and length, each low byte first,
  // so 0xB800 is stored as 00 B8 and 16384 as 00 40. The length in the header is independent of
  // bodyBytes, which lets a test promise more than the file holds.
  static std::vector<unsigned char> Image(unsigned char mark, int segment, int offset, int length,
                                          std::size_t bodyBytes, unsigned char fill) {
    std::vector<unsigned char> b(7 + bodyBytes, fill);
    const int header[] = {mark,        segment & 0xFF, segment >> 8, offset & 0xFF,
                          offset >> 8, length & 0xFF,  length >> 8};
    for (int i = 0; i < 7; ++i) b[i] = static_cast<unsigned char>(header[i]);
    return b;
  }
  platform::Adapter& a() { return machine.adapter(); }
};

TEST_F(Files, SavedScreenLoadsBackByteForByte) {
  sv.SetScreenMode(2);
  // Stepping by 7 makes neighbouring bytes differ and runs through all 256 values before
  // repeating, so a byte lost or moved by one shows up.
  for (int i = 0; i < platform::kDisplayBytes; ++i)
    a().memory[i] = static_cast<unsigned char>(i * 7 + 3);
  const auto saved = a().memory;
  sv.SaveScreenImage("pic.pic", 0, 16384);
  const auto file = Read("pic.pic");
  // 7 header bytes and 16384 of picture, with nothing after them.
  ASSERT_EQ(file.size(), 16391u);
  EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 7),
            (std::vector<unsigned char>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40}));
  // Memory is wiped so that only the load can bring the pattern back; the upper-case name must
  // find the file saved in lower case.
  a().memory.fill(0);
  sv.LoadScreenImage("PIC.PIC");
  EXPECT_EQ(a().memory, saved);
}

TEST_F(Files, LoadIgnoresTheTypeMarkAndLoadsAtTheHeadersOffset) {
  Write("part.bin", Image(0x00, 0xB800, 100, 3, 3, 0xAB));
  sv.LoadScreenImage("part.bin");
  // Offset 100 with length 3 covers bytes 100 to 102. The bytes on either side must still hold the
  // blank text screen, a space at even addresses and 0x07 at odd ones.
  EXPECT_EQ(a().memory[98], ' ');
  EXPECT_EQ(a().memory[99], 0x07);
  EXPECT_EQ(a().memory[100], 0xAB);
  EXPECT_EQ(a().memory[102], 0xAB);
  EXPECT_EQ(a().memory[103], 0x07);
}

TEST_F(Files, LoadRefusesWhatIsNotDisplayMemoryAndChangesNothing) {
  const auto before = a().memory;
  // The second image ends at 1 + 16384 = 16385, one byte too far, and the third at 16000 + 400 =
  // 16400. The bodies are full length, so the header alone is the reason for refusal.
  const std::vector<unsigned char> refused[] = {
      Image(0xFD, 0x0000, 0, 16384, 16384, 1),  // another segment
      Image(0xFD, 0xB800, 1, 16384, 16384, 1),  // runs past the 16 KB
      Image(0xFD, 0xB800, 16000, 400, 400, 1),
      {0xFD, 0x00, 0xB8},  // not even a header
  };
  for (const auto& image : refused) {
    Write("bad.pic", image);
    EXPECT_EQ(FailureOf([&] { sv.LoadScreenImage("bad.pic"); }), 54);
    EXPECT_EQ(a().memory, before);
  }
}

// The header is acceptable here, so loading begins: bytes 0 to 9 arrive and stay in memory
// although the call then fails, unlike a refused header, which changes nothing.
TEST_F(Files, AShortFileLoadsWhatItHasThenFails) {
  Write("short.pic", Image(0xFD, 0xB800, 0, 16384, 10, 0x11));
  EXPECT_EQ(FailureOf([&] { sv.LoadScreenImage("short.pic"); }), 54);
  EXPECT_EQ(a().memory[9], 0x11);
  EXPECT_EQ(a().memory[10], ' ');
}

TEST_F(Files, LoadOfAMissingFileIs53) {
  EXPECT_EQ(FailureOf([&] { sv.LoadScreenImage("nothere.pic"); }), 53);
  EXPECT_EQ(host.events.back(), "0 fail 53");
}

TEST_F(Files, SaveChecksItsRangeAndReportsTheDisk) {
  // A bad range is refused before the file is created, which is why x.pic must not exist
  // afterwards.
  EXPECT_EQ(FailureOf([&] { sv.SaveScreenImage("x.pic", 1, 16384); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.SaveScreenImage("x.pic", 0, -1); }), 5);
  EXPECT_FALSE(fs::exists(drive / "x.pic"));
  EXPECT_EQ(FailureOf([&] { sv.SaveScreenImage("nofolder\\x.pic", 0, 16384); }), 76);
}

// Each kind of trouble the disk reports reaches the program as the failure
// it has always raised.
TEST_F(Files, EachKindOfDiskTroubleRaisesItsFailure) {
  fs::create_directory(drive / "sub");
  // The link's target lies in a second folder that has to outlive the cases below, so that the
  // link leads to a real file.
  const TempFolder elsewhere;
  std::ofstream(elsewhere.path() / "away.pic") << "x";
  fs::create_symlink(elsewhere.path() / "away.pic", drive / "away.pic");
  struct Case {
    const char* what;
    std::function<void()> use;
    int failure;
  };
  // The calls are stored as lambdas so that each fails inside FailureOf. Saving a single byte
  // keeps the range valid, leaving the disk as the only cause.
  const Case cases[] = {
      {"no such file", [&] { sv.LoadScreenImage("gone.pic"); }, 53},
      {"no such folder", [&] { sv.LoadScreenImage("nowhere\\x.pic"); }, 76},
      {"a wildcard", [&] { sv.LoadScreenImage("*.pic"); }, 64},
      {"a link out of the drive", [&] { sv.LoadScreenImage("away.pic"); }, 70},
      {"a link out of the drive, saved over", [&] { sv.SaveScreenImage("away.pic", 0, 1); }, 70},
      {"a folder in the file's place", [&] { sv.SaveScreenImage("sub", 0, 1); }, 75},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.use), c.failure) << c.what;

  SmallDisk small(drive / "small");
  // Mounting may not be permitted on the test machine; the skip stands after the table so that
  // those cases are checked either way.
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
  // The disk is filled first, since nothing could be written to it once it is read-only.
  small.Fill();
  EXPECT_EQ(FailureOf([&] { sv.SaveScreenImage("small\\x.pic", 0, 16384); }), 61);
  ASSERT_TRUE(small.MakeReadOnly());
  EXPECT_EQ(FailureOf([&] { sv.SaveScreenImage("small\\x.pic", 0, 1); }), 70);
}

TEST_F(Files, FileExistsOpensForReadingOnly) {
  Write("here.pic", {1, 2, 3});
  Write("ro.pic", {1});
  fs::permissions(drive / "ro.pic", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(drive / "sub");
  struct Case {
    std::string name;
    bool exists;
  };
  // The s suffix keeps the NUL inside the last name; cut off at the NUL, it would match here.pic
  // and wrongly be found.
  const Case cases[] = {
      {"here.pic", true},  {"HERE.PIC", true}, {"ro.pic", true}, {"sub", false},
      {"gone.pic", false}, {"h*.pic", false},  {"", false},      {"here.pic\0"s, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sv.FileExists(c.name), c.exists) << c.name;
  EXPECT_TRUE(host.events.empty());  // it never fails
}

TEST_F(Files, PrinterOutputAndTrouble) {
  sv.PrinterNewLine();
  sv.PrintScreen();
  ASSERT_EQ(machine.printer().Job().size(), 2u);
  EXPECT_FALSE(machine.printer().Job()[0].screen);
  EXPECT_TRUE(machine.printer().Job()[1].screen);
  // Waiting for a key ends the job: its page is printed, and a notice says
  // where it went.
  EXPECT_EQ(sv.PollKey(), "");
  EXPECT_TRUE(machine.printer().Job().empty());
  EXPECT_TRUE(fs::is_regular_file(drive / "ZUMBP001.PNG"));
  // A printer whose pages cannot go anywhere: the drive is gone. No notice.
  fs::remove_all(drive);
  EXPECT_EQ(FailureOf([&] { sv.PrinterNewLine(); }), 25);
  // The second "printer line" shows that the call is recorded before it fails.
  EXPECT_EQ(host.Trace(), (std::vector<std::string>{"printer line", "printer screen",
                                                    "notice \"Page printed: ZUMBP001.PNG\"",
                                                    "printer line", "fail 25"}));
}

TEST_F(Files, RunCommandIsTracedAndNeverReachesAHostShell) {
  const fs::path marker = drive / "ran";
  // A shell would take the part after the semicolon as a second command and create the marker
  // file.
  sv.RunCommand("view pixv; touch " + marker.string());
  EXPECT_EQ(host.events.front(), "0 run \"view pixv; touch " + marker.string() + "\"");
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ProgramControl, RandomIsRepeatableFromASeedAndInRange) {
  ServicesFixture f;
  f.sv.SeedRandom(3600);
  std::vector<double> first;
  for (int i = 0; i < 1000; ++i) {
    const double r = f.sv.Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    first.push_back(r);
  }
  f.sv.SeedRandom(3600);
  // Exact comparison of doubles is intended: the same seed must repeat the same sequence, all 1000
  // values of it.
  for (double r : first) EXPECT_EQ(f.sv.Random(), r);
  f.sv.SeedRandom(3601);
  EXPECT_NE(f.sv.Random(), first[0]);
}

TEST(ProgramControl, ResetRestartAndEnd) {
  ServicesFixture f;
  int resets = 0;
  f.sv.SetResetHook([&] { ++resets; });
  // A handler is installed first so that the check after the reset proves it was removed.
  f.sv.SetErrorHandler([] {});
  f.sv.ResetProgram();
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(f.sv.ErrorHandler());
  EXPECT_THROW(f.sv.RestartProgram(), services::ProgramRestart);
  // EndProgram leaves by throwing, so ADD_FAILURE is reached only if it returns; the catch is
  // written out to read the exit code.
  try {
    f.sv.EndProgram();
    ADD_FAILURE();
  } catch (const services::ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_EQ(services::FailureMessage(5), "Illegal function call");
  EXPECT_EQ(services::FailureMessage(76), "Path not found");
  // A number without a message gives an empty text, not a failure.
  EXPECT_EQ(services::FailureMessage(1), "");
}

}  // namespace
}  // namespace zumbrix::testing
