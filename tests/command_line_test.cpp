// The program's command line, run as a person would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

using Ran = CommandResult;

// The program run as a person runs it: standard input from `input`, standard
// output and standard error together.
Ran RunZumbrix(const std::string& arguments, const std::string& input = "") {
  TempFolder folder;
  const auto in = folder.path() / "in.txt";
  std::ofstream(in) << input;
  return Shell(std::string(ZUMBRIX_BINARY) + " " + arguments + " <'" + in.string() + "' 2>&1");
}

TEST(CommandLine, HelpAndVersion) {
  const Ran help = RunZumbrix("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--keys", "--keys-file", "--drive", "--resources",
                             "--trace", "--at-end", "--printer", "--version"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  EXPECT_TRUE(help.output.starts_with("Zumbrix: ")) << help.output;
  // Numbers are named and their ranges said in words.
  EXPECT_NE(help.output.find("--scale N "), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("N a whole number from 1 to 8"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("INT"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("Usage: zumbrix "), std::string::npos) << help.output;
  const Ran convert = RunZumbrix("convert --help");
  EXPECT_EQ(convert.status, 0);
  for (const char* option : {"--display", "--colour", "--threshold", "--dither"})
    EXPECT_NE(convert.output.find(option), std::string::npos) << option;
  const Ran version = RunZumbrix("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.output.find("zumbrix 1.0.0"), std::string::npos) << version.output;
}

TEST(CommandLine, BadCommandLinesAndScriptsAreStatus2) {
  EXPECT_EQ(RunZumbrix("--headless --no-such-option").status, 2);
  EXPECT_EQ(RunZumbrix("--headless --drive /no/such/folder").status, 2);
  // Numbers in decimal digits alone, within their range; a printer command
  // that is there.
  for (const char* bad :
       {"--scale 0x3", "--scale 0", "--scale 9", "--scale 3.5", "--printer '   '", "--printer ''",
        "convert --threshold 0x10 a b", "convert --dither --threshold 9 a b"}) {
    const Ran run = RunZumbrix(std::string("--headless ") + bad);
    EXPECT_EQ(run.status, 2) << bad << ": " << run.output;
  }
  EXPECT_EQ(RunZumbrix("--headless --scale 08").status, 0);
  const Ran script = RunZumbrix("--headless --keys 'ab{Bad}'");
  EXPECT_EQ(script.status, 2);
  EXPECT_NE(script.output.find("position 3"), std::string::npos) << script.output;
}

TEST(CommandLine, AKeyFileThatCannotBeHadIsStatus2InOneLine) {
  TempFolder folder;
  const auto giant = folder.path() / "giant.txt";
  std::ofstream(giant).close();
  fs::resize_file(giant, 10'000'000'000);  // sparse: refused by its size, never read
  const std::string zumbrix = std::string(ZUMBRIX_BINARY) + " --headless --keys-file ";
  const struct {
    std::string command;
    const char* why;
  } cases[] = {
      {zumbrix + "/no/such/file", "/no/such/file: No such file or directory"},
      {zumbrix + "'" + folder.path().string() + "'", ": Is a directory"},
      {zumbrix + "/proc/self/mem", "/proc/self/mem: Input/output error"},
      {zumbrix + "/dev/zero", "/dev/zero: it is longer than 16777216 bytes (16 MiB)"},
      {zumbrix + "'" + giant.string() + "'", "giant.txt: it is longer than 16777216 bytes"},
      {zumbrix + "- </dev/zero", "from standard input: it is longer than 16777216 bytes"},
      {"head -c 16777217 /dev/zero | " + zumbrix + "-", "it is longer than 16777216 bytes"},
      // Exactly the longest is read whole, and then found not to be a script.
      {"head -c 16777216 /dev/zero | " + zumbrix + "-", "bad key script at position 1 "},
  };
  for (const auto& c : cases) {
    const Ran run = Shell(c.command + " 2>&1");
    EXPECT_EQ(run.status, 2) << c.command;
    EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

TEST(CommandLine, ATraceThatCannotBeWrittenIsStatus2) {
  const Ran run = Shell(std::string(ZUMBRIX_BINARY) + " --headless --keys ' ' --resources '" +
                        ZUMBRIX_TEST_RESOURCES + "' --trace - 2>&1 >/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output,
            "zumbrix: cannot write the trace to standard output: No space left on device\n");
}

TEST(CommandLine, TheKeysFileComesBeforeTheKeysAndStandardInputWorks) {
  // From the file the title key and Right, then Right from --keys: the third column.
  TempFolder folder;
  const auto text = folder.path() / "screen.txt";
  const Ran run =
      RunZumbrix("--headless --keys-file - --keys '{Right}' --trace - --resources '" +
                     std::string(ZUMBRIX_TEST_RESOURCES) + "' --drive '" + folder.path().string() +
                     "' --at-end '{text " + text.string() + "}'",
                 " {Right}");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("key {Right}\n"), std::string::npos);
  EXPECT_TRUE(run.output.ends_with(" idle\n")) << run.output;
  std::istringstream lines(Slurp(text));
  std::string line;
  for (int i = 0; i < 11; ++i) std::getline(lines, line);
  EXPECT_NE(line.find("[*]  Load a picture"), std::string::npos) << line;
}

TEST(CommandLine, ShotsArePngFilesOfTheScreen) {
  TempFolder folder;
  const auto shot = folder.path() / "menu.png";
  const Ran run = RunZumbrix("--headless --keys ' ' --resources '" +
                             std::string(ZUMBRIX_TEST_RESOURCES) + "' --drive '" +
                             folder.path().string() + "' --at-end '{shot " + shot.string() + "}'");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string png = Slurp(shot);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR: width 640, height 200.
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 200);
}

TEST(CommandLine, APictureNamedOnTheCommandLineIsThePictureToStartWith) {
  TempFolder folder;
  const auto pictures = folder.path() / "pics";
  fs::create_directories(pictures);
  std::string memory(16384, '\0');
  for (std::size_t i = 0; i < 8000; ++i) memory[i] = memory[8192 + i] = static_cast<char>(i * 7);
  std::ofstream(pictures / "cat.pic", std::ios::binary)
      << std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) << memory;
  // Saved again at once by a bare name: the same file in the picture's
  // folder, which is the drive. The load question then counts it as unsaved.
  const Ran run = RunZumbrix("--headless --resources '" + std::string(ZUMBRIX_TEST_RESOURCES) +
                             "' --keys ' {Left}{Enter}n{Right}{Enter}copy.pic{Enter}' --trace - '" +
                             (pictures / "cat.pic").string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Slurp(pictures / "copy.pic") == Slurp(pictures / "cat.pic"));
  EXPECT_NE(run.output.find("tone 7500 1\n"), std::string::npos);  // "n" to the question

  // A file the load dialog takes, its size ending in 16391, is taken too.
  std::ofstream(pictures / "big.pic", std::ios::binary)
      << std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) << memory << std::string(100000, 'x');
  EXPECT_EQ(RunZumbrix("--headless --keys ' ' '" + (pictures / "big.pic").string() + "'").status,
            0);

  // Not a picture file, or outside the drive: one line, status 1, nothing run.
  std::ofstream(pictures / "notes.txt") << "not a picture";
  const struct {
    std::string arguments;
    const char* why;
  } refused[] = {
      {"'" + (pictures / "notes.txt").string() + "'", "not a picture file"},
      {"'" + (pictures / "none.pic").string() + "'", "cannot be opened"},
      {"--drive '" + folder.path().string() + "/..' '" + (pictures / "cat.pic").string() + "'", ""},
      {"--drive '" + pictures.string() + "' '" + (folder.path() / "elsewhere.pic").string() + "'",
       "not inside the drive folder"},
  };
  for (const auto& r : refused) {
    const Ran bad = RunZumbrix("--headless --keys ' ' " + r.arguments);
    if (std::string(r.why).empty()) {
      EXPECT_EQ(bad.status, 0) << bad.output;  // a drive above the file holds it too
      continue;
    }
    EXPECT_EQ(bad.status, 1) << r.arguments;
    EXPECT_NE(bad.output.find(r.why), std::string::npos) << bad.output;
    EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1) << bad.output;
  }
}

TEST(CommandLine, AHeadlessRunLoadsNoWindowSystemLibrary) {
  // The run waits to open its key file, a FIFO, while its libraries are mapped.
  TempFolder folder;
  const auto fifo = folder.path() / "keys";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> args{ZUMBRIX_BINARY, "--headless",          "--keys-file",
                                fifo.string(),  "--resources",         ZUMBRIX_TEST_RESOURCES,
                                "--drive",      folder.path().string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  // The C++ library is mapped before main runs, so the loader is done then.
  std::string maps;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (maps.find("libstdc++") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    maps = Slurp("/proc/" + std::to_string(pid) + "/maps");
  }
  EXPECT_NE(maps.find("libstdc++"), std::string::npos);
  for (const char* library : {"libSDL2", "libX11", "libxcb", "libwayland", "libpulse", "libasound"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  // Let the run go on to its end.
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(::write(writer, " ", 1), 1);
  ::close(writer);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zumbrix::testing
