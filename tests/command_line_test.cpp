// The program's command line, run as a person would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

struct Ran {
  int status;
  std::string output;  // standard output and standard error
};

Ran RunZumbrix(const std::string& arguments, const std::string& input = "") {
  TempFolder folder;
  const auto in = folder.path() / "in.txt";
  std::ofstream(in) << input;
  const std::string command =
      std::string(ZUMBRIX_BINARY) + " " + arguments + " <'" + in.string() + "' 2>&1";
  Ran ran{-1, {}};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    ran.output.append(buffer, n);
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

TEST(CommandLine, HelpAndVersion) {
  const Ran help = RunZumbrix("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--keys", "--keys-file", "--drive", "--resources",
                             "--trace", "--at-end", "--printer", "--version"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  const Ran version = RunZumbrix("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.output.find("zumbrix 1.0.0"), std::string::npos) << version.output;
}

TEST(CommandLine, BadCommandLinesAndScriptsAreStatus2) {
  EXPECT_EQ(RunZumbrix("--headless --no-such-option").status, 2);
  EXPECT_EQ(RunZumbrix("--headless --drive /no/such/folder").status, 2);
  EXPECT_EQ(RunZumbrix("--headless --keys-file /no/such/file").status, 2);
  const Ran script = RunZumbrix("--headless --keys 'ab{Bad}'");
  EXPECT_EQ(script.status, 2);
  EXPECT_NE(script.output.find("position 3"), std::string::npos) << script.output;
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

}  // namespace
}  // namespace zumbrix::testing
