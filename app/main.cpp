// The program's entry: parses the command line and runs the editor in the
// window or headless. It is built twice: as zumbrix, without the window host,
// which hands a run that wants a window over to zumbrix-window, the same
// program with the window host, so that headless runs never load the window
// system's libraries. Both hand a conversion over to zumbrix-convert
// (convert_main.cpp), the one program that loads the image library.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/convert.h"
#include "app/recovery.h"
#include "app/run_editor.h"
#include "app/sheet.h"
#include "app/thumbnail.h"
#include "hub/version.h"
#include "platform/dos/disk.h"
#include "platform/dos/memory_image.h"
#include "platform/files/whole_file.h"
#include "platform/headless/harness.h"
#include "platform/headless/script.h"
#include "platform/process/kept_pictures.h"
#include "platform/process/program_exec.h"
#if ZUMBRIX_WINDOW_PROGRAM
#include "platform/window/window_host.h"
#endif

namespace {

namespace fs = std::filesystem;

// Where the resource screens are: beside an installed program, wherever it
// was installed (PREFIX/bin/zumbrix -> PREFIX/share/zumbrix), else in the
// build tree.
fs::path DefaultResources() {
  std::error_code error;
  const fs::path exe = zumbrix::platform::RunningProgram();
  if (!exe.empty()) {
    const fs::path installed = exe.parent_path() / ZUMBRIX_RESOURCES_FROM_PROGRAM;
    if (fs::exists(installed / "ZUMB.001", error)) return installed;
  }
  if (fs::exists(fs::path(ZUMBRIX_BUILD_RESOURCES) / "ZUMB.001", error))
    return ZUMBRIX_BUILD_RESOURCES;
  return ZUMBRIX_INSTALLED_RESOURCES;
}

// One of our other programs: beside this one (in the build tree, or both in
// libexec/zumbrix), else where it is installed beside this one
// (PREFIX/bin/zumbrix -> PREFIX/libexec/zumbrix/NAME), whatever the prefix.
fs::path OtherProgram(const fs::path& name, const fs::path& fromProgram,
                      const fs::path& installed) {
  std::error_code error;
  const fs::path exe = zumbrix::platform::RunningProgram();
  if (!exe.empty()) {
    for (const fs::path& place : {exe.parent_path() / name, exe.parent_path() / fromProgram})
      if (fs::exists(place, error)) return place;
  }
  return installed;
}

// A picture file named on the command line, as the drive sees it: its name
// inside the drive, in DOS form. Empty, with the reason in `why`, when the
// file is not a picture file of the drive.
std::string StartPicture(const fs::path& file, const fs::path& drive, const fs::path& resources,
                         std::string& why) {
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::absolute(file, error), error);
  const fs::path root = fs::weakly_canonical(fs::absolute(drive, error), error);
  const fs::path inside = path.lexically_relative(root);
  if (error || inside.empty() || *inside.begin() == "..") {
    why = "it is not inside the drive folder " + drive.string();
    return {};
  }
  std::string name;
  for (const auto& part : inside) name += (name.empty() ? "" : "\\") + part.string();
  const zumbrix::platform::Disk disk(drive, resources);
  std::vector<std::uint8_t> bytes;
  std::uintmax_t size = 0;
  if (!disk.CanOpenForReading(name) ||
      disk.ReadFile(name, bytes, zumbrix::platform::kMostMemoryImageBytes, &size) !=
          zumbrix::platform::DosError::kNone) {
    why = "it cannot be opened";
    return {};
  }
  const auto header = zumbrix::platform::ReadMemoryImageHeader(bytes);
  if (!header || !zumbrix::platform::IsPictureFile(*header, size)) {
    why = "it is not a picture file (16391 bytes: an image of the graphics screen)";
    return {};
  }
  return name;
}

// The key script from FILE ("-": standard input), at most the longest a run
// takes. False, with one line on standard error, when it cannot be had.
bool ReadKeyFile(const std::string& file, std::string& text) {
  namespace headless = zumbrix::platform::headless;
  const int error =
      file == "-" ? zumbrix::platform::ReadStream(STDIN_FILENO, headless::kLongestScriptBytes, text)
                  : zumbrix::platform::ReadHostStream(file, headless::kLongestScriptBytes, text);
  if (error == 0) return true;
  std::cerr << "zumbrix: cannot read the key script "
            << (file == "-" ? std::string("from standard input") : file) << ": "
            << (error == EFBIG
                    ? "it is longer than " + std::to_string(headless::kLongestScriptBytes) +
                          " bytes (" + std::to_string(headless::kLongestScriptBytes >> 20) + " MiB)"
                    : std::string(std::strerror(error)))
            << "\n";
  return false;
}

// The run that edits in the drive tells of the pictures earlier runs kept
// there on their way out, each once, those still in the drive; a picture it
// keeps itself is remembered for the next start.
void TellKeptPictures(const zumbrix::platform::headless::Options& options,
                      zumbrix::RunOptions& run) {
  const zumbrix::platform::Disk disk(options.drive, options.resources);
  for (const std::string& name : zumbrix::platform::TakeKeptPictures(options.drive))
    if (disk.CanOpenForReading(name)) run.startNotices.push_back(zumbrix::KeptPictureNotice(name));
  run.kept = [drive = options.drive](const std::string& name) {
    zumbrix::platform::RememberKeptPicture(drive, name);
  };
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zumbrix: a keyboard-driven editor for one 640 x 200 picture", "zumbrix"};
  app.footer(
      "Without --headless the editor opens its window. Key scripts, the trace, the keys of every "
      "mode and the picture file format: see zumbrix(1). zumbrix convert --help for convert, "
      "zumbrix thumbnail --help for thumbnail, zumbrix sheet --help for sheet.");
  app.set_version_flag("--version", "zumbrix " + zumbrix::hub::FullVersion());
  bool headless = false;
  std::string keys, keysFile, drive = ".", resources, trace, atEnd, printer;
  int scale = 3;
  bool mute = false;
  app.add_flag("--headless", headless, "run without a window, keys from a script");
  app.add_option("--keys", keys, "the key script, as one argument")->type_name("SCRIPT");
  app.add_option("--keys-file", keysFile,
                 "the key script read from FILE (-: standard input), at most 16 MiB")
      ->type_name("FILE");
  app.add_option("--drive", drive, "the folder that is the program's current directory")
      ->type_name("DIR")
      ->capture_default_str();
  app.add_option("--resources", resources, "the folder holding ZUMB.001 to ZUMB.008")
      ->type_name("DIR");
  app.add_option("--trace", trace, "write the event log to FILE (-: standard output)")
      ->type_name("FILE");
  app.add_option("--at-end", atEnd, "directives ({shot}, {mem}, {text}) run when the run ends")
      ->type_name("DIRECTIVES");
  app.add_option("--printer", printer,
                 "hand each printed page, a PNG, to CMD on its standard input (CMD is split into "
                 "words and run without a shell); by default pages are ZUMBP001.PNG ... in the "
                 "drive")
      ->type_name("CMD")
      ->check(CLI::Validator(
          [](std::string& command) {
            const bool blank = command.find_first_not_of(" \t") == std::string::npos;
            return blank ? std::string("the printer command is empty") : std::string();
          },
          ""));
  app.add_option("--scale", scale,
                 "the window's start size: N times 640 x 480, N a whole number from 1 to 8")
      ->type_name("N")
      ->transform(zumbrix::DecimalNumber())
      ->check(CLI::Range(1, 8).description(""));
  app.add_flag("--mute", mute, "silence the window's speaker");
  std::string picture;
  app.add_option("picture", picture,
                 "a picture file to start with, as if loaded from the menu; its folder is the "
                 "drive unless --drive says otherwise")
      ->type_name("FILE");
  zumbrix::ConvertOptions convert;
  CLI::App* converting = zumbrix::AddConvertCommand(app, convert);
  zumbrix::ThumbnailOptions thumbnail;
  CLI::App* thumbnailing = app.add_subcommand(
      "thumbnail", "write a small PNG of the picture file IN to OUT, as file managers show it");
  thumbnailing
      ->add_option("--size", thumbnail.size,
                   "the most pixels on the long side; the picture is shown at 4:3, at most "
                   "640 x 480")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()))
      ->capture_default_str();
  thumbnailing->add_option("in", thumbnail.in, "a picture file")->required();
  thumbnailing->add_option("out", thumbnail.out, "the PNG to write, whole or not at all")
      ->required();
  thumbnailing->footer(
      "Errors (IN not a picture file, OUT not written): one line, exit status 1, nothing "
      "written. See zumbrix(1).");
  zumbrix::SheetOptions sheet;
  CLI::App* sheeting = app.add_subcommand(
      "sheet", "lay out picture files as thumbnails with their names in one PNG, OUT");
  sheeting
      ->add_option("--columns", sheet.columns,
                   "thumbnails across, N from 1 to " + std::to_string(zumbrix::kMostSheetColumns))
      ->type_name("N")
      ->transform(zumbrix::DecimalNumber())
      ->check(CLI::Range(1, zumbrix::kMostSheetColumns).description(""))
      ->capture_default_str();
  sheeting->add_option("out", sheet.out, "the PNG to write, whole or not at all")
      ->type_name("OUT")
      ->required();
  sheeting
      ->add_option("files", sheet.files,
                   "picture files, and folders whose picture files the viewer would show")
      ->type_name("FILE...")
      ->required();
  sheeting->footer(
      "In the viewer's order: by name, letter case aside. A file that is not a picture file is "
      "left out with a line on standard error. Errors (no picture, OUT a picture file or not "
      "written): one line, exit status 1, nothing written. See zumbrix(1).");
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

  if (*converting) {
    // The same arguments, to the program that reads images.
    const fs::path program = OtherProgram("zumbrix-convert", ZUMBRIX_CONVERT_PROGRAM_FROM_PROGRAM,
                                          ZUMBRIX_INSTALLED_CONVERT_PROGRAM);
    const std::string why =
        zumbrix::platform::ReplaceProcess(program, std::vector<std::string>(argv, argv + argc));
    std::cerr << "zumbrix: cannot start the conversion program " << program.string() << ": " << why
              << "\n";
    return 1;
  }
  if (*thumbnailing) return zumbrix::MakeThumbnail(thumbnail, std::cerr);
  if (*sheeting) return zumbrix::MakeSheet(sheet, std::cerr);

  zumbrix::platform::headless::Options options;
  if (!picture.empty() && app.count("--drive") == 0) {
    drive = fs::path(picture).parent_path().string();
    if (drive.empty()) drive = ".";
  }
  options.drive = drive;
  options.resources = resources.empty() ? DefaultResources() : fs::path(resources);
  options.traceFile = trace;
  options.atEnd = atEnd;
  options.printer = printer;
  if (!keysFile.empty() && !ReadKeyFile(keysFile, options.keys)) return 2;
  options.keys += keys;
  std::error_code error;
  if (!fs::is_directory(options.drive, error)) {
    std::cerr << "zumbrix: the drive folder " << drive << " is not a folder\n";
    return 2;
  }
  zumbrix::RunOptions run;
  if (!picture.empty()) {
    std::string why;
    run.picture = StartPicture(picture, options.drive, options.resources, why);
    if (run.picture.empty()) {
      std::cerr << "zumbrix: cannot start with " << picture << ": " << why << "\n";
      return 1;
    }
  }
  const auto program = [&run](zumbrix::platform::Machine& machine) {
    return zumbrix::RunEditor(machine, run);
  };
  if (!headless) {
    if (!options.keys.empty() || !atEnd.empty()) {
      std::cerr << "zumbrix: --keys, --keys-file and --at-end need --headless\n";
      return 2;
    }
#if ZUMBRIX_WINDOW_PROGRAM
    zumbrix::platform::window::Options window;
    window.drive = options.drive;
    window.resources = options.resources;
    window.scale = scale;
    window.mute = mute;
    window.traceFile = trace;
    window.printer = printer;
    TellKeptPictures(options, run);
    return zumbrix::platform::window::RunWindow(window, program, std::cerr);
#else
    // The same arguments, with the resources as found from here: the window
    // program is installed elsewhere.
    std::vector<std::string> arguments(argv, argv + argc);
    if (resources.empty()) {
      arguments.push_back("--resources");
      arguments.push_back(options.resources.string());
    }
    const fs::path program = OtherProgram("zumbrix-window", ZUMBRIX_WINDOW_PROGRAM_FROM_PROGRAM,
                                          ZUMBRIX_INSTALLED_WINDOW_PROGRAM);
    const std::string why = zumbrix::platform::ReplaceProcess(program, arguments);
    std::cerr << "zumbrix: cannot start the window program " << program.string() << ": " << why
              << "\n";
    return 1;
#endif
  }
  TellKeptPictures(options, run);
  return zumbrix::platform::headless::RunHeadless(options, program, std::cerr);
}
