// The Debian package: built from this build with CPack by the build's
// package target (run-tests makes it before the tests; making it here would
// write into the build folder), its dependencies Debian packages this machine
// has, installed with dpkg into a root of the test's own, run from another
// folder, and removed again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

CommandResult RunCommand(const std::string& command) {
  return Shell(command + " 2>&1");
}

std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

TEST(Package, InstallsRunsAndIsRemoved) {
  if (RunCommand("command -v dpkg-deb dpkg").status != 0) GTEST_SKIP() << "no dpkg here";
  const fs::path deb = fs::path(ZUMBRIX_BUILD_DIR) / "zumbrix_1.0.0_amd64.deb";
  const std::string make = "cmake --build " + Quoted(ZUMBRIX_BUILD_DIR) + " --target package";
  ASSERT_TRUE(fs::exists(deb)) << "no package: " << make;
  // A package older than the program would test what is no longer built.
  ASSERT_GE(fs::last_write_time(deb), fs::last_write_time(ZUMBRIX_BINARY))
      << "the package is older than the program: " << make;
  TempFolder folder;

  // Every dependency is a Debian package installed here.
  const CommandResult depends = RunCommand("dpkg-deb -f " + Quoted(deb) + " Depends");
  ASSERT_EQ(depends.status, 0);
  std::istringstream list(depends.output);
  int packages = 0;
  for (std::string item; std::getline(list, item, ',');) {
    std::istringstream words(item);
    std::string name;
    words >> name;
    if (name.empty()) continue;
    ++packages;
    EXPECT_EQ(
        RunCommand("dpkg-query -W -f='${Status}' " + name + " | grep -q 'install ok installed'")
            .status,
        0)
        << name;
  }
  EXPECT_GE(packages, 1) << depends.output;

  // Installed into a root of its own: the programs, the screens, the manual,
  // the desktop entry and its icon.
  const fs::path root = folder.path() / "root";
  fs::create_directories(root / "var/lib/dpkg/info");
  fs::create_directories(root / "var/lib/dpkg/updates");
  std::ofstream(root / "var/lib/dpkg/status");
  const std::string dpkg =
      "dpkg --root=" + Quoted(root) + " --log=" + Quoted(root / "dpkg.log") + " --force-not-root";
  const CommandResult installed = RunCommand(dpkg + " --force-depends -i " + Quoted(deb));
  ASSERT_EQ(installed.status, 0) << installed.output;
  for (const char* file :
       {"usr/bin/zumbrix", "usr/libexec/zumbrix/zumbrix-window", "usr/share/zumbrix/ZUMB.001",
        "usr/share/man/man1/zumbrix.1.gz", "usr/share/applications/zumbrix.desktop",
        "usr/share/icons/hicolor/scalable/apps/zumbrix.svg"})
    EXPECT_TRUE(fs::exists(root / file)) << file;

  // Run from another folder, it finds its own screens.
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const std::string program = Quoted(root / "usr/bin/zumbrix");
  const CommandResult version =
      RunCommand("cd " + Quoted(elsewhere) + " && " + program + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("zumbrix 1.0.0")) << version.output;
  const CommandResult menu = RunCommand("cd " + Quoted(elsewhere) + " && " + program +
                                        " --headless --keys ' ' --at-end '{text screen.txt}'");
  EXPECT_EQ(menu.status, 0) << menu.output;
  EXPECT_NE(Slurp(elsewhere / "screen.txt").find("-*- Main Menu -*-"), std::string::npos);

  // It finds its window program where it was installed, whatever the prefix
  // it was built for: the window program itself says it has no display.
  const CommandResult window =
      RunCommand("cd " + Quoted(elsewhere) + " && env -u WAYLAND_DISPLAY DISPLAY=:65534 " +
                 "SDL_VIDEODRIVER=x11 " + program + " --mute");
  EXPECT_EQ(window.status, 1) << window.output;
  EXPECT_NE(window.output.find("cannot open a window"), std::string::npos) << window.output;

  const CommandResult removed = RunCommand(dpkg + " -r zumbrix");
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_FALSE(fs::exists(root / "usr/bin/zumbrix"));
}

}  // namespace
}  // namespace zumbrix::testing
