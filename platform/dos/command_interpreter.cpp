/*
 * Runs one typed command line and writes its output to the emulated screen. RunCommandLine passes
 * an empty line to the user's shell and any other line to RunOne, which splits off the command
 * word and picks a picture program or an internal command. Printed output goes through Console,
 * which counts lines for paging, down to TeletypeOutput, which puts one character at a time into
 * the adapter. The adapter's row and column, both counted from 1, are the state they share, so
 * each command carries on where the last output stopped. "cls" alone bypasses the teletype and
 * writes the adapter's memory itself.
 */
#include "platform/dos/command_interpreter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/dos_text.h"
#include "platform/outside/picture_programs.h"
#include "platform/outside/user_shell.h"
#include "platform/pc/glyphs.h"
#include "platform/pc/machine.h"
#include "platform/pc/text_cells.h"

namespace zumbrix::platform {

namespace {

// The teletype draws on the 320 x 200 screen in its colour 1.
constexpr int kTeletypeColour = 1;
// With the prompt of Pause below them, 23 lines still fit on the 25 rows.
constexpr int kPageLines = 23;  // lines a "dir /p" writes between pauses
constexpr std::string_view kVersionLine = "Zumbrix command interpreter 1.00";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result is a view into the caller's text, so it must not outlive that text. A text of blanks
// alone comes back empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Moves the whole screen up one text row; the row that comes in at the bottom
// is blank, in the attribute of the cell the text position is in.
void ScrollUp(Adapter& adapter, int columns) {
  std::uint8_t attribute = kPlainTextAttribute;
  if (adapter.mode == 0) {
    // After a write in the last column the position is one past the row. With 80 columns, column
    // 81 is taken as 80, which reads byte (24 * 80 + 79) * 2 + 1 = 3999; without the limit the
    // read would land beyond the bottom row.
    const int cursorColumn = std::min(adapter.column, columns);
    attribute = adapter.memory[((kTextRows - 1) * columns + cursorColumn - 1) * 2 + 1];
  }
  ScrollTextRows(adapter, kTextRows, attribute);
}

// Leaves the column alone; going back to column 1 takes a separate carriage return.
void LineFeed(Adapter& adapter, int columns) {
  if (adapter.row < kTextRows)
    ++adapter.row;
  else
    ScrollUp(adapter, columns);
}

// "dir" arguments: the name and the switches /W and /P, which may follow the
// name or be glued to it ("dir x.pic/w"). A slash that starts no switch is a
// folder separator, so "pics/x.pic" stays one name.
struct DirArguments {
  std::string name;
  bool wide = false;
  bool pause = false;
};

DirArguments ParseDirArguments(std::string_view text) {
  DirArguments arguments;
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size()) {
      const char letter = Upper(text[i + 1]);
      // The letter must stand alone to be a switch: "/w" at the end, "/w/p" and "/w x.pic" count,
      // while "pics/w.pic" keeps its slash because a dot follows the letter.
      const bool ends = i + 2 == text.size() || text[i + 2] == '/' || IsBlank(text[i + 2]);
      if (ends && (letter == 'W' || letter == 'P')) {
        (letter == 'W' ? arguments.wide : arguments.pause) = true;
        // Steps onto the letter; the loop's own increment then passes it, so neither character
        // reaches the name.
        ++i;
        continue;
      }
    }
    name.push_back(text[i]);
  }
  arguments.name = std::string(Trim(name));
  return arguments;
}

// The folder a "dir" names, as DOS writes it behind "Directory of".
std::string FolderLabel(const Disk& disk, std::string_view name) {
  // A name no folder can hold lists nothing; its control characters must not
  // move the heading about.
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 32; }))
    return "C:\\";
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  // Starts with one empty component so that back() is valid before the first separator.
  std::vector<std::string> components(1);
  for (char c : name) {
    if (c == '\\' || c == '/')
      components.emplace_back();
    else
      components.back().push_back(c);
  }
  // This reference dies with the pop_back below, so last must not be used after namesFolder is
  // worked out.
  const std::string& last = components.back();
  const bool namesFolder = last.empty() || last == "." || last == ".." ||
                           (last.find_first_of("*?") == std::string::npos &&
                            std::filesystem::is_directory(disk.Resolve(name)));
  // What is left is the folder path alone: "pics\..\art\*.pic" loses "*.pic", then ".." cancels
  // "pics", and the label becomes "C:\ART".
  if (!namesFolder) components.pop_back();
  std::vector<std::string> folders;
  for (const auto& component : components) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // At the root there is nothing to remove, so ".." stays there.
      if (!folders.empty()) folders.pop_back();
      continue;
    }
    folders.push_back(UpperCase(component));
  }
  std::string label = "C:\\";
  // The label already ends in a backslash, so only the second and later folders get one in front.
  for (std::size_t i = 0; i < folders.size(); ++i) label += (i ? "\\" : "") + folders[i];
  return label;
}

// Only lengthens: a text already at or over the width is returned uncut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Date and time of an entry in the form DOS lists them: "12-23-26  5:32a".
std::string Stamp(std::filesystem::file_time_type modified) {
  const auto system = std::chrono::file_clock::to_sys(modified);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  std::tm local{};
  // Sixteen blanks are as wide as a formatted stamp, so the line keeps its length when the time
  // can't be converted.
  if (!localtime_r(&seconds, &local)) return std::string(16, ' ');
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[32];
  // tm_year counts from 1900, so 126 prints as 26. The remainders hold each field to two digits.
  std::snprintf(text, sizeof text, "%2d-%02d-%02d  %2d:%02d%c", (local.tm_mon + 1) % 100,
                local.tm_mday % 100, local.tm_year % 100, hour, local.tm_min % 100,
                local.tm_hour < 12 ? 'a' : 'p');
  return text;
}

// The name takes 12 characters, the size or the equally wide " <DIR>   " 9, the gap 2 and the
// stamp 16: 39 in all, so a line does not wrap on a 40-column screen.
std::string ListingLine(const DirEntry& entry) {
  std::string line = Padded(entry.name, 8) + " " + Padded(entry.extension, 3);
  if (entry.directory) {
    line += " <DIR>   ";
  } else {
    char size[32];
    std::snprintf(size, sizeof size, "%9ju", static_cast<std::uintmax_t>(entry.size));
    line += size;
  }
  return line + "  " + Stamp(entry.modified);
}

std::string WideItem(const DirEntry& entry) {
  if (!entry.directory) return Padded(entry.name, 8) + " " + Padded(entry.extension, 3);
  return "[" + entry.name + (entry.extension.empty() ? "" : "." + entry.extension) + "]";
}

void Dir(Machine& machine, Console& console, std::string_view argumentText) {
  const DirArguments arguments = ParseDirArguments(argumentText);
  const std::string& name = arguments.name;
  if (name.size() >= 2 && name[1] == ':' && Upper(name[0]) != 'C') {
    console.StartLine();
    console.Line("Invalid drive");
    return;
  }
  const Disk& disk = machine.disk();
  // Set before the heading so that its four lines count towards the first page. Both ways out
  // below turn paging off again.
  console.Paging(arguments.pause);
  console.Line("");
  console.Line(" Volume in drive C has no label");
  console.Line(" Directory of  " + FolderLabel(disk, name));
  console.Line("");
  const std::vector<DirEntry> entries = disk.List(name);
  if (entries.empty()) {
    console.Line("File not found");
    console.Paging(false);
    return;
  }
  if (arguments.wide) {
    constexpr std::size_t kPerLine = 5;
    // The longest item, a bracketed 8.3 folder name, has 14 characters. As the last item is not
    // padded, a full line has at most 4 * 16 + 14 = 78 and stays within 80 columns.
    constexpr std::size_t kItemWidth = 16;
    for (std::size_t first = 0; first < entries.size(); first += kPerLine) {
      std::string line;
      const std::size_t end = std::min(entries.size(), first + kPerLine);
      for (std::size_t i = first; i < end; ++i)
        line += i + 1 < end ? Padded(WideItem(entries[i]), kItemWidth) : WideItem(entries[i]);
      console.Line(line);
    }
  } else {
    for (const auto& entry : entries) console.Line(ListingLine(entry));
  }
  char count[96];
  // The count is of listed entries, so folders, "." and ".." are included.
  std::snprintf(count, sizeof count, "%9zu File(s) %9ju bytes free", entries.size(),
                static_cast<std::uintmax_t>(disk.FreeBytes()));
  console.Line(count);
  console.Paging(false);
}

void ClearScreen(Adapter& adapter) {
  if (adapter.mode == 0) {
    const int cells = adapter.columns * kTextRows;
    // Text memory holds a character and an attribute byte per cell, so it can't simply be zeroed
    // like the graphics screen.
    for (int cell = 0; cell < cells; ++cell) {
      adapter.memory[2 * cell] = ' ';
      adapter.memory[2 * cell + 1] = kPlainTextAttribute;
    }
  } else {
    adapter.memory.fill(0);
  }
  adapter.row = 1;
  adapter.column = 1;
}

// The picture programs, each with the one argument it expects.
struct PictureProgram {
  std::string_view command;
  std::string_view launchWord;
  std::string_view title;
  void (*run)(Machine&);
};

constexpr PictureProgram kPicturePrograms[] = {
    {"view", kViewerLaunchWord, "Zumbrix picture viewer", RunViewer},
    {"zoom", kMagnifierLaunchWord, "Zumbrix magnifier", RunMagnifier},
};

// Run with any other argument, a program says how it is started.
void StartPictureProgram(Machine& machine, Console& console, const PictureProgram& program,
                         std::string_view arguments) {
  // The launch word must match exactly, letter case included, although the command name matches in
  // any case.
  if (Trim(arguments) == program.launchWord) {
    program.run(machine);
    return;
  }
  console.StartLine();
  console.Line(program.title);
  console.Line("Usage: " + UpperCase(program.command) + " " + std::string(program.launchWord));
}

// One command; the typed text is matched against the internal commands and
// the drive's entries, never handed to a host shell.
void RunOne(Machine& machine, Console& console, std::string_view line) {
  line = Trim(line);
  if (line.empty()) return;
  // A slash ends the command too, so "dir/w" splits into "dir" and "/w". With no delimiter, npos
  // is cut to the line's length and the rest is empty.
  const std::size_t end = std::min(line.find_first_of(" \t/"), line.size());
  const std::string_view command = line.substr(0, end);
  const std::string_view rest = line.substr(end);
  for (const PictureProgram& program : kPicturePrograms) {
    if (SameIgnoringCase(command, program.command)) {
      StartPictureProgram(machine, console, program, rest);
      return;
    }
  }
  if (SameIgnoringCase(command, "dir")) {
    Dir(machine, console, rest);
  } else if (SameIgnoringCase(command, "cls")) {
    ClearScreen(machine.adapter());
  } else if (SameIgnoringCase(command, "ver")) {
    console.StartLine();
    console.Line("");
    console.Line(kVersionLine);
  } else if (!SameIgnoringCase(command, "exit")) {
    console.StartLine();
    console.Line("Bad command or file name");
  }
}

}  // namespace

void Console::Put(unsigned char ch) {
  TeletypeOutput(machine_, ch);
}

void Console::Text(std::string_view text) {
  for (char c : text) Put(static_cast<unsigned char>(c));
}

void Console::NewLine() {
  Text("\r\n");
}

void Console::StartLine() {
  if (machine_.adapter().column != 1) NewLine();
}

void Console::Line(std::string_view text) {
  // Tested before writing, so the pause comes only when a 24th line is due; a listing of exactly
  // 23 lines ends without one.
  if (paging_ && linesSincePause_ == kPageLines) {
    Pause();
    linesSincePause_ = 0;
  }
  Text(text);
  NewLine();
  // Counts calls, not screen rows: a text that wraps still adds one.
  ++linesSincePause_;
}

void Console::Paging(bool on) {
  paging_ = on;
  linesSincePause_ = 0;
}

void Console::Pause() {
  Text("Strike a key when ready . . . ");
  machine_.ReadKey(KeyRead::kWait);
  NewLine();
}

void TeletypeOutput(Machine& machine, unsigned char ch) {
  Adapter& adapter = machine.adapter();
  const int columns = TextColumns(adapter);
  adapter.row = std::clamp(adapter.row, 1, kTextRows);
  // One past the last column is a valid position: the row is full and the wrap is still due.
  adapter.column = std::clamp(adapter.column, 1, columns + 1);
  switch (ch) {
    case '\r':
      adapter.column = 1;
      return;
    case '\n':
      LineFeed(adapter, columns);
      return;
    case '\b':
      // Moves back without erasing, and stops at column 1 rather than going up a row.
      if (adapter.column > 1) --adapter.column;
      return;
    case 7:
      machine.host().Bell();
      return;
    default:
      break;
  }
  // The wrap waits for the next printable character, so a text that exactly fills a row, followed
  // by CR and LF, moves down one row instead of two.
  if (adapter.column > columns) {
    adapter.column = 1;
    LineFeed(adapter, columns);
  }
  if (adapter.mode == 0) {
    // The character takes the cell's place and keeps its attribute.
    adapter.memory[2 * ((adapter.row - 1) * columns + adapter.column - 1)] = ch;
  } else {
    DrawGlyphCell(adapter, adapter.row, adapter.column, ch, kTeletypeColour);
  }
  ++adapter.column;
}

void RunCommandLine(Machine& machine, std::string_view line) {
  // Only a truly empty line starts the shell; one of blanks goes to RunOne, which does nothing
  // with it.
  if (line.empty()) {
    RunUserShell(machine);
    return;
  }
  Console console(machine);
  RunOne(machine, console, line);
}

}  // namespace zumbrix::platform
