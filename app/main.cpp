// The program's entry: parses the command line and runs the editor in the
// window or headless.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/run_editor.h"
#include "platform/headless/harness.h"
#include "platform/window/window_host.h"

namespace {

namespace fs = std::filesystem;

// Where the resource screens are: beside an installed program
// (PREFIX/bin/zumbrix -> PREFIX/share/zumbrix), else in the build tree.
fs::path DefaultResources() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "zumbrix";
    if (fs::exists(installed / "ZUMB.001", error)) return installed;
  }
  if (fs::exists(fs::path(ZUMBRIX_BUILD_RESOURCES) / "ZUMB.001", error))
    return ZUMBRIX_BUILD_RESOURCES;
  return ZUMBRIX_INSTALLED_RESOURCES;
}

// The editor, as both hosts run it.
const auto kProgram = [](zumbrix::platform::Machine& machine) {
  return zumbrix::RunEditor(machine);
};

bool ReadAll(const std::string& file, std::string& text) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zumbrix: a keyboard-driven editor for one 640 x 200 picture"};
  app.set_version_flag("--version", std::string("zumbrix ") + ZUMBRIX_VERSION);
  bool headless = false;
  std::string keys, keysFile, drive = ".", resources, trace, atEnd, printer;
  int scale = 3;
  bool mute = false;
  app.add_flag("--headless", headless, "run without a window, keys from a script");
  app.add_option("--keys", keys, "the key script, as one argument");
  app.add_option("--keys-file", keysFile, "the key script read from FILE (-: standard input)");
  app.add_option("--drive", drive, "the folder that is the program's current directory")
      ->capture_default_str();
  app.add_option("--resources", resources, "the folder holding ZUMB.001 to ZUMB.008");
  app.add_option("--trace", trace, "write the event log to FILE (-: standard output)");
  app.add_option("--at-end", atEnd, "directives ({shot}, {mem}, {text}) run when the run ends");
  app.add_option("--printer", printer,
                 "hand each printed page, a PNG, to CMD on its standard input (CMD is split into "
                 "words and run without a shell); by default pages are ZUMBP001.PNG ... in the "
                 "drive");
  app.add_option("--scale", scale, "the window's start size, in multiples of 640 x 480")
      ->check(CLI::Range(1, 8));
  app.add_flag("--mute", mute, "silence the window's speaker");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  zumbrix::platform::headless::Options options;
  options.drive = drive;
  options.resources = resources.empty() ? DefaultResources() : fs::path(resources);
  options.traceFile = trace;
  options.atEnd = atEnd;
  options.printer = printer;
  if (!keysFile.empty()) {
    if (!ReadAll(keysFile, options.keys)) {
      std::cerr << "zumbrix: cannot read the key script " << keysFile << "\n";
      return 2;
    }
  }
  options.keys += keys;
  std::error_code error;
  if (!fs::is_directory(options.drive, error)) {
    std::cerr << "zumbrix: the drive folder " << drive << " is not a folder\n";
    return 2;
  }
  if (!headless) {
    if (!options.keys.empty() || !atEnd.empty()) {
      std::cerr << "zumbrix: --keys, --keys-file and --at-end need --headless\n";
      return 2;
    }
    zumbrix::platform::window::Options window;
    window.drive = options.drive;
    window.resources = options.resources;
    window.scale = scale;
    window.mute = mute;
    window.traceFile = trace;
    window.printer = printer;
    return zumbrix::platform::window::RunWindow(window, kProgram, std::cerr);
  }
  return zumbrix::platform::headless::RunHeadless(options, kProgram, std::cerr);
}
