// The keyboard services and line input.
#include <algorithm>
#include <string>

#include "services/services_internal.h"

namespace zumbrix::services {

namespace {

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kEscape = 27;
constexpr std::size_t kMaxLine = 255;

enum class Edit { kNone, kLeft, kRight, kHome, kEnd, kDelete, kInsert };

struct ExtendedEdit {
  unsigned char scan;
  Edit edit;
};

// Extended keys with a meaning inside a line being typed.
constexpr ExtendedEdit kLineEditKeys[] = {
    {75, Edit::kLeft}, {77, Edit::kRight},  {71, Edit::kHome},
    {79, Edit::kEnd},  {83, Edit::kDelete}, {82, Edit::kInsert},
};

bool Blank(char c) {
  return c == ' ' || c == kTab;
}

// Takes the entry out of a typed line; false when more than blanks follow it.
bool ParseEntry(const std::string& line, std::string& entry) {
  std::size_t i = 0;
  while (i < line.size() && Blank(line[i])) ++i;
  std::size_t rest;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    entry = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    rest = close == std::string::npos ? line.size() : close + 1;
  } else {
    const std::size_t comma = line.find(',', i);
    entry = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    rest = comma == std::string::npos ? line.size() : comma;
  }
  return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(rest), line.end(), Blank);
}

// A key from the BIOS, or none; a print job whose page the printer could not
// take fails here.
std::string ReadKeyString(Services& sv, platform::Machine& machine, platform::KeyRead kind) {
  try {
    return machine.ReadKey(kind).value_or(std::string());
  } catch (const platform::DeviceFailure& failure) {
    sv.Fail(FailureOf(failure.error));
  }
}

}  // namespace

// PollKey reads only the keyboard buffer. A scan code that WaitKey held back
// stays for the next WaitKey, whatever screen asks for it, and so does it
// through FlushKeyboard.
std::string Services::PollKey() {
  return ReadKeyString(*this, machine_, platform::KeyRead::kPoll);
}

std::string Services::WaitKey() {
  if (heldScanCode_) {
    const char code = *heldScanCode_;
    heldScanCode_.reset();
    return std::string(1, code);
  }
  const std::string key = ReadKeyString(*this, machine_, platform::KeyRead::kWait);
  if (key.size() == 2) heldScanCode_ = key[1];
  return key.substr(0, 1);
}

void Services::FlushKeyboard() {
  machine_.keyboard().Flush();
}

std::string Services::ReadLine(std::string_view prompt, bool questionMark) {
  for (;;) {
    PrintText(prompt);
    if (questionMark) PrintText("? ");
    std::string line = EditLine();
    NewLine();
    std::string entry;
    if (ParseEntry(line, entry)) return entry;
    NewLine();
    PrintText("Redo from start");
    NewLine();
  }
}

// Lets the user type one line at the text position, echoing it, and returns
// it as typed. The position ends behind the line.
std::string Services::EditLine() {
  platform::Adapter& a = machine_.adapter();
  // A line that starts behind the last column begins on the next row.
  if (a.column > a.columns) NewLine();
  int startRow = a.row;
  const int startColumn = a.column;
  std::string line;
  std::size_t cursor = 0;
  bool inserting = false;
  std::size_t shown = 0;  // cells the line took when last drawn

  // Puts the text position on line character `index`; a line that grows
  // past the last row of the text viewport scrolls it up.
  const auto placeAt = [&](std::size_t index) {
    const int cells = startColumn - 1 + static_cast<int>(index);
    int row = startRow + cells / a.columns;
    while (row > std::max(24, startRow) && startRow > 1) {
      ScrollTextViewport();
      --startRow;
      --row;
    }
    a.row = std::min(row, platform::kTextRows);
    a.column = cells % a.columns + 1;
  };
  const auto redraw = [&](std::size_t from) {
    placeAt(from);
    const int before = scrollCount_;
    for (std::size_t i = from; i < std::max(line.size(), shown); ++i)
      PutChar(i < line.size() ? static_cast<unsigned char>(line[i]) : ' ');
    startRow -= scrollCount_ - before;
    shown = line.size();
  };

  for (;;) {
    placeAt(cursor);
    ShowInputCursor(true);
    const std::string key = ReadKeyString(*this, machine_, platform::KeyRead::kWait);
    ShowInputCursor(false);
    if (key.size() == 2) {
      Edit edit = Edit::kNone;
      for (const auto& k : kLineEditKeys)
        if (static_cast<unsigned char>(key[1]) == k.scan) edit = k.edit;
      switch (edit) {
        case Edit::kLeft:
          cursor = cursor ? cursor - 1 : 0;
          break;
        case Edit::kRight:
          cursor = std::min(cursor + 1, line.size());
          break;
        case Edit::kHome:
          cursor = 0;
          break;
        case Edit::kEnd:
          cursor = line.size();
          break;
        case Edit::kInsert:
          inserting = !inserting;
          break;
        case Edit::kDelete:
          if (cursor < line.size()) {
            line.erase(cursor, 1);
            redraw(cursor);
          }
          break;
        case Edit::kNone:
          break;
      }
      continue;
    }
    const char ch = key.empty() ? '\0' : key[0];
    if (ch == kEnter) break;
    if (ch == kBackspace) {
      if (cursor > 0) {
        line.erase(--cursor, 1);
        redraw(cursor);
      }
    } else if (ch == kEscape) {
      line.clear();
      cursor = 0;
      redraw(0);
    } else if (ch == kTab || static_cast<unsigned char>(ch) >= 32) {
      const std::string typed =
          ch == kTab ? std::string(8 - (startColumn - 1 + cursor) % 8, ' ') : std::string(1, ch);
      for (const char c : typed) {
        if (cursor < line.size() && !inserting) {
          line[cursor] = c;
        } else if (line.size() < kMaxLine) {
          line.insert(cursor, 1, c);
        } else {
          break;
        }
        const std::size_t from = cursor++;
        redraw(from);
      }
    }
  }
  // Leave the position behind the line; a line that ends in the last column
  // leaves it pending there, so the new line that follows goes one row down.
  const int cells = startColumn - 1 + static_cast<int>(line.size());
  if (!line.empty() && cells % a.columns == 0) {
    a.row = startRow + cells / a.columns - 1;
    a.column = a.columns + 1;
  } else {
    placeAt(line.size());
  }
  return line;
}

// On a graphics screen the input position is marked by a block drawn into
// its cell by exclusive-or; the text screen has the adapter's own cursor.
void Services::ShowInputCursor(bool /*on*/) {
  platform::Adapter& a = machine_.adapter();
  if (TextScreen(a) || a.mode != 2 || a.column > a.columns) return;
  for (int line = 0; line < 8; ++line) {
    const int y = (a.row - 1) * 8 + line;
    if (line >= a.cursorFirst && line <= std::min(a.cursorLast, 7))
      a.memory[platform::Adapter::PixelByte((a.column - 1) * 8, y)] ^= 0xFF;
  }
}

}  // namespace zumbrix::services
