// The Debian package: built from this build with CPack by the build's
// package target (run-tests makes it before the tests; making it here would
// write into the build folder), checked by lintian, its dependencies Debian
// packages this machine has, installed with dpkg into a root of the test's
// own, run from another folder, met by a desktop of the test's own (the
// picture files' type, the program that opens them, their thumbnailer) and
// removed again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness_runner.h"
#include "tests/png_image.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPictureType = "image/x-zumbrix-picture";

CommandResult RunCommand(const std::string& command) {
  return Shell(command + " 2>&1");
}

// One word for the shell (a path, or any text), whatever it holds.
std::string Quoted(const fs::path& word) {
  std::string quoted(1, '\'');
  for (const char c : word.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + '\'';
}

// Whether each tool is here; a missing one fails the test, since
// tools/setup.sh installs them all.
bool Have(std::initializer_list<const char*> tools) {
  bool all = true;
  for (const char* tool : tools)
    if (RunCommand(std::string("command -v ") + tool).status != 0) {
      ADD_FAILURE() << tool << " is missing: tools/setup.sh installs it";
      all = false;
    }
  return all;
}

// A file's URI, as a file manager hands it to a thumbnailer's %u.
std::string FileUri(const fs::path& path) {
  std::string uri = "file://";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) ||
        std::string_view("/-._~").find(static_cast<char>(c)) != std::string::npos) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

// A picture file as the editor writes it: its left half foreground.
std::string HalfLitPicture() {
  std::string file("\xFD\x00\xB8\x00\x00\x00\x40", 7);
  std::string memory(16384, '\0');
  for (int y = 0; y < 200; ++y)
    for (int byte = 0; byte < 40; ++byte) memory[(y % 2) * 8192 + (y / 2) * 80 + byte] = '\xFF';
  return file + memory;
}

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("command -v dpkg-deb dpkg").status != 0) GTEST_SKIP() << "no dpkg here";
    const std::string make = "cmake --build " + Quoted(ZUMBRIX_BUILD_DIR) + " --target package";
    ASSERT_TRUE(fs::exists(deb_)) << "no package: " << make;
    // A package older than the program would test what is no longer built.
    ASSERT_GE(fs::last_write_time(deb_), fs::last_write_time(ZUMBRIX_BINARY))
        << "the package is older than the program: " << make;
  }

  // Installs the package into the test's root.
  void Install() {
    fs::create_directories(root_ / "var/lib/dpkg/info");
    fs::create_directories(root_ / "var/lib/dpkg/updates");
    std::ofstream(root_ / "var/lib/dpkg/status");
    const CommandResult installed = RunCommand(dpkg_ + " --force-depends -i " + Quoted(deb_));
    ASSERT_EQ(installed.status, 0) << installed.output;
  }

  // The start of a command run as on a desktop whose only data folder is the
  // installed root's share/: the root's programs first on PATH, a home and
  // settings of the test's own, and no desktop of any make, so that xdg-mime
  // asks the shared MIME database itself (through mimetype) and not a
  // desktop's tools.
  std::string Desktop() const {
    const fs::path home = folder_.path() / "home";
    return "env -i PATH=" + Quoted((root_ / "usr/bin").string() + ":/usr/bin:/bin") +
           " HOME=" + Quoted(home) + " XDG_DATA_HOME=" + Quoted(home / ".local/share") +
           " XDG_CONFIG_HOME=" + Quoted(home / ".config") +
           " XDG_CONFIG_DIRS=" + Quoted(home / "etc-xdg") +
           " XDG_DATA_DIRS=" + Quoted(root_ / "usr/share") +
           " XDG_CURRENT_DESKTOP=X-Generic LC_ALL=C GIO_USE_VFS=local ";
  }

  // What the triggers of shared-mime-info and desktop-file-utils do when a
  // package puts files into their folders: the root's databases brought up
  // to date.
  void UpdateDatabases() {
    const std::pair<const char*, const char*> updates[] = {
        {"update-mime-database", "usr/share/mime"},
        {"update-desktop-database", "usr/share/applications"}};
    for (const auto& [tool, folder] : updates) {
      const CommandResult updated = RunCommand(Desktop() + tool + " " + Quoted(root_ / folder));
      ASSERT_EQ(updated.status, 0) << tool << ": " << updated.output;
    }
  }

  const fs::path deb_ = fs::path(ZUMBRIX_BUILD_DIR) / "zumbrix_1.0.0_amd64.deb";
  TempFolder folder_;
  const fs::path root_ = folder_.path() / "root";
  const std::string dpkg_ =
      "dpkg --root=" + Quoted(root_) + " --log=" + Quoted(root_ / "dpkg.log") + " --force-not-root";
};

TEST_F(Package, InstallsRunsAndIsRemoved) {
  // Every dependency is a Debian package installed here.
  const CommandResult depends = RunCommand("dpkg-deb -f " + Quoted(deb_) + " Depends");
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
  // the desktop entry and its icon, the picture type and its thumbnailer,
  // the licences and the changelog.
  ASSERT_NO_FATAL_FAILURE(Install());
  for (const char* file :
       {"usr/bin/zumbrix", "usr/libexec/zumbrix/zumbrix-window",
        "usr/libexec/zumbrix/zumbrix-convert", "usr/libexec/zumbrix/zumbrix-terminal",
        "usr/share/zumbrix/ZUMB.001", "usr/share/man/man1/zumbrix.1.gz",
        "usr/share/applications/zumbrix.desktop",
        "usr/share/icons/hicolor/scalable/apps/zumbrix.svg", "usr/share/mime/packages/zumbrix.xml",
        "usr/share/thumbnailers/zumbrix.thumbnailer", "usr/share/doc/zumbrix/copyright",
        "usr/share/doc/zumbrix/changelog.gz"})
    EXPECT_TRUE(fs::exists(root_ / file)) << file;
  // The system's databases are the triggers' to make: a package holding them
  // would replace the system's and take them away when removed.
  for (const char* database :
       {"usr/share/mime/mime.cache", "usr/share/applications/mimeinfo.cache"})
    EXPECT_FALSE(fs::exists(root_ / database)) << database;

  // Run from another folder, it finds its own screens.
  const fs::path elsewhere = folder_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const std::string program = Quoted(root_ / "usr/bin/zumbrix");
  const CommandResult version =
      RunCommand("cd " + Quoted(elsewhere) + " && " + program + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("zumbrix 1.0.0")) << version.output;
  const CommandResult menu = RunCommand("cd " + Quoted(elsewhere) + " && " + program +
                                        " --headless --keys ' ' --at-end '{text screen.txt}'");
  EXPECT_EQ(menu.status, 0) << menu.output;
  EXPECT_NE(Slurp(elsewhere / "screen.txt").find("-*- Main Menu -*-"), std::string::npos);
  // The shell runs on its terminal, the installed one.
  const CommandResult shell =
      RunCommand("cd " + Quoted(elsewhere) + " && SHELL=/bin/sh " + program +
                 " --headless --keys ' {Up}{Right}{Enter}echo it{Space}runs{Enter}exit{Enter}'"
                 " --at-end '{text shell.txt}'");
  EXPECT_EQ(shell.status, 0) << shell.output;
  EXPECT_NE(Slurp(elsewhere / "shell.txt").find("\nit runs "), std::string::npos)
      << Slurp(elsewhere / "shell.txt");

  // It hands a conversion to its conversion program where it was installed:
  // a PBM, all ink, becomes a picture file, all background.
  std::ofstream(elsewhere / "ink.pbm", std::ios::binary) << "P4\n640 200\n"
                                                         << std::string(80 * 200, '\xFF');
  const CommandResult converted =
      RunCommand("cd " + Quoted(elsewhere) + " && " + program + " convert ink.pbm ink.pic");
  EXPECT_EQ(converted.status, 0) << converted.output;
  EXPECT_TRUE(Slurp(elsewhere / "ink.pic") ==
              std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) + std::string(16384, '\0'));

  // It finds its window program where it was installed, whatever the prefix
  // it was built for: the window program itself says it has no display.
  const CommandResult window =
      RunCommand("cd " + Quoted(elsewhere) + " && env -u WAYLAND_DISPLAY DISPLAY=:65534 " +
                 "SDL_VIDEODRIVER=x11 " + program + " --mute");
  EXPECT_EQ(window.status, 1) << window.output;
  EXPECT_NE(window.output.find("cannot open a window"), std::string::npos) << window.output;

  const CommandResult removed = RunCommand(dpkg_ + " -r zumbrix");
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_FALSE(fs::exists(root_ / "usr/bin/zumbrix"));
}

// What a Debian packager checks: no error and no warning from lintian. Its
// informational tags may stand.
TEST_F(Package, PassesLintian) {
  if (!Have({"lintian"})) return;
  const CommandResult lintian = RunCommand("lintian --fail-on error,warning " + Quoted(deb_));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  std::istringstream lines(lintian.output);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
}

// A picture file is known by its contents, whatever its name, as the
// editor's pictures, and the editor's desktop entry opens them: asked of
// xdg-mime and, apart from it, of GLib's gio, the way a GNOME file manager
// asks.
TEST_F(Package, MakesPictureFilesKnownToTheDesktopAndOpenedByTheEditor) {
  if (!Have({"update-mime-database", "update-desktop-database", "desktop-file-validate", "xdg-mime",
             "mimetype", "gio"}))
    return;
  ASSERT_NO_FATAL_FAILURE(Install());
  const CommandResult valid = RunCommand("desktop-file-validate " +
                                         Quoted(root_ / "usr/share/applications/zumbrix.desktop"));
  EXPECT_EQ(valid.status, 0) << valid.output;
  EXPECT_EQ(valid.output, "");
  ASSERT_NO_FATAL_FAILURE(UpdateDatabases());

  const fs::path files = folder_.path() / "files";
  fs::create_directories(files);
  std::ofstream(files / "drawing", std::ios::binary) << HalfLitPicture();
  std::ofstream(files / "HOUSE.PIC", std::ios::binary) << HalfLitPicture();
  // An image of the text screen, as the resource screens are: the same mark
  // and segment, not a picture.
  fs::copy_file(fs::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001", files / "screen");
  const struct {
    const char* name;
    bool picture;
  } cases[] = {{"drawing", true}, {"HOUSE.PIC", true}, {"screen", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Quoted(files / c.name);
    const CommandResult xdg = RunCommand(Desktop() + "xdg-mime query filetype " + file);
    EXPECT_EQ(xdg.status, 0) << xdg.output;
    const CommandResult gio = RunCommand(Desktop() + "gio info -a standard::content-type " + file);
    EXPECT_EQ(gio.status, 0) << gio.output;
    if (c.picture) {
      EXPECT_EQ(xdg.output, std::string(kPictureType) + "\n");
      EXPECT_NE(gio.output.find(std::string("content-type: ") + kPictureType + "\n"),
                std::string::npos)
          << gio.output;
    } else {
      EXPECT_EQ(xdg.output.find(kPictureType), std::string::npos) << xdg.output;
      EXPECT_EQ(gio.output.find(kPictureType), std::string::npos) << gio.output;
    }
  }

  const CommandResult opener =
      RunCommand(Desktop() + "xdg-mime query default " + std::string(kPictureType));
  EXPECT_EQ(opener.status, 0);
  EXPECT_EQ(opener.output, "zumbrix.desktop\n");
  const CommandResult gio = RunCommand(Desktop() + "gio mime " + std::string(kPictureType));
  EXPECT_EQ(gio.status, 0);
  EXPECT_NE(gio.output.find(": zumbrix.desktop\n"), std::string::npos) << gio.output;
  EXPECT_TRUE(gio.output.starts_with("Default application for")) << gio.output;
}

// The installed thumbnailer's command line, run as a file manager runs it:
// the field codes of its Exec line filled in, the program found on PATH.
TEST_F(Package, ThumbnailerRunsAsAFileManagerRunsIt) {
  ASSERT_NO_FATAL_FAILURE(Install());
  std::ifstream entry(root_ / "usr/share/thumbnailers/zumbrix.thumbnailer");
  ASSERT_TRUE(entry);
  std::map<std::string, std::string> keys;
  std::string group;
  for (std::string line; std::getline(entry, line);) {
    if (line.starts_with("[")) group = line;
    const std::size_t equals = line.find('=');
    if (group == "[Thumbnailer Entry]" && equals != std::string::npos)
      keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  EXPECT_NE((";" + keys["MimeType"]).find(std::string(";") + kPictureType + ";"), std::string::npos)
      << keys["MimeType"];
  // TryExec names the installed program, on PATH or by its full name.
  const std::string tryExec = keys["TryExec"];
  ASSERT_FALSE(tryExec.empty());
  EXPECT_TRUE(fs::exists(tryExec.starts_with("/") ? root_ / tryExec.substr(1)
                                                  : root_ / "usr/bin" / tryExec))
      << tryExec;

  const fs::path files = folder_.path() / "files";
  fs::create_directories(files);
  std::ofstream(files / "my drawing", std::ios::binary) << HalfLitPicture();
  std::ofstream(files / "notes.pic") << "not a picture\n";
  const auto run = [&](const fs::path& in, const fs::path& out) {
    // The Exec line's words, each field code inside a word filled in.
    std::istringstream words(keys["Exec"]);
    std::string command = Desktop();
    for (std::string word; words >> word;) {
      EXPECT_EQ(word.find_first_of("\"'\\"), std::string::npos) << "quoting not read here";
      std::string filled;
      for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%' || i + 1 == word.size()) {
          filled += word[i];
          continue;
        }
        switch (word[++i]) {
          case 's':
            filled += "256";
            break;
          case 'i':
            filled += in.string();
            break;
          case 'u':
            filled += FileUri(in);
            break;
          case 'o':
            filled += out.string();
            break;
          case '%':
            filled += '%';
            break;
          default:
            ADD_FAILURE() << "no such field code in a thumbnailer: %" << word[i];
        }
      }
      command += Quoted(filled) + " ";
    }
    return RunCommand(command);
  };

  const fs::path out = files / "thumbnail.png";
  const CommandResult made = run(files / "my drawing", out);
  EXPECT_EQ(made.status, 0) << made.output;
  const Image thumbnail = ReadPng(out);
  EXPECT_EQ(thumbnail.width, 256);
  EXPECT_EQ(thumbnail.height, 192);
  if (thumbnail.width == 256 && thumbnail.height == 192) {
    EXPECT_EQ(thumbnail.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(thumbnail.At(255, 191), 0u);
  }

  const fs::path none = files / "none.png";
  const CommandResult refused = run(files / "notes.pic", none);
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("not a picture file"), std::string::npos) << refused.output;
  EXPECT_FALSE(fs::exists(none));
}

}  // namespace
}  // namespace zumbrix::testing
