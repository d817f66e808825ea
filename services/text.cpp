// The display modes and the text screen: position, colours, output, read-back.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/pc/glyphs.h"
#include "platform/pc/text_cells.h"
#include "services/services_internal.h"

namespace zumbrix::services {

namespace {

// Switches display modes and keeps the text position, colours and cells, whether the screen is
// text or graphics. Strings and numbers go through PrintText to PutChar, which writes one cell and
// advances the column; NewLine steps down a row and scrolls at row 24. The position lives in the
// adapter and the current colours in attribute_, and a real mode switch resets both.
constexpr int kTextViewportLastRow = 24;
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kDefaultAttribute = 0x07;
// Text on the 320 x 200 screen is drawn in its colour 3.
constexpr int kGraphicsTextColour = 3;

// Mode 0 has no width of its own, so it follows the screen being left: 40 columns from mode 1 or
// from 40-column text, otherwise 80. Going from 40-column text to mode 2 and back therefore gives
// 80.
int ColumnsFor(int newMode, const platform::Adapter& a) {
  if (newMode == 0) return (a.mode == 1 || (a.mode == 0 && a.columns == 40)) ? 40 : 80;
  return newMode == 1 ? 40 : 80;
}

}  // namespace

void Services::SetScreenMode(double mode, Opt colourSwitch) {
  const int m = Integer(mode);
  // Converted only for its range check: a value outside 16 bits raises the overflow failure.
  if (colourSwitch) Integer(*colourSwitch);
  if (m < 0 || m > 2 || (m != 0 && !machine_.adapter().graphicsCapable)) Fail(kIllegalFunctionCall);
  const int columns = ColumnsFor(m, machine_.adapter());
  // Asking for the mode and width already in force leaves the screen, position and colours
  // untouched.
  if (m == machine_.adapter().mode && columns == machine_.adapter().columns) return;
  RealModeSwitch(m, columns);
}

void Services::RealModeSwitch(int mode, int columns) {
  platform::Adapter& a = machine_.adapter();
  a.mode = mode;
  a.columns = columns;
  if (mode == 0) {
    // Each text cell is two bytes, the character and then its attribute.
    for (int i = 0; i < platform::kDisplayBytes; i += 2) {
      a.memory[i] = kBlank;
      a.memory[i + 1] = kDefaultAttribute;
    }
  } else {
    a.memory.fill(0);
  }
  a.row = 1;
  a.column = 1;
  a.border = 0;
  if (mode == 2) a.colourSelect = 15;
  attribute_ = kDefaultAttribute;
  viewport_ = Viewport{};
  viewportSet_ = false;
  machine_.host().Trace("mode " + std::to_string(mode) + " " + std::to_string(columns));
}

void Services::ShowForAMoment() {
  machine_.host().ShowForAMoment();
}

void Services::ClearScreen(Opt which) {
  const int w = which ? Integer(*which) : 0;
  if (w < 0 || w > 2) Fail(kIllegalFunctionCall);
  if (!TextScreen(machine_.adapter())) {
    ClearGraphicsScreen();
    return;
  }
  if (w == 1) return;  // the graphics viewport only: nothing on the text screen
  // Argument 2 spares the rows below 24; without an argument, or with 0, they are blanked too.
  const int lastRow = (w == 2) ? kTextViewportLastRow : platform::kTextRows;
  for (int row = 1; row <= lastRow; ++row)
    platform::BlankTextRow(machine_.adapter(), row, attribute_);
  machine_.adapter().row = 1;
  machine_.adapter().column = 1;
}

void Services::SetTextColour(Opt foreground, Opt background, Opt border) {
  // All three are converted and checked before any is stored, so a failing call changes no colour.
  const std::optional<int> fg = foreground ? std::optional(Integer(*foreground)) : std::nullopt;
  const std::optional<int> bg = background ? std::optional(Integer(*background)) : std::nullopt;
  const std::optional<int> bd = border ? std::optional(Integer(*border)) : std::nullopt;
  if (!TextScreen(machine_.adapter())) Fail(kIllegalFunctionCall);
  if ((fg && (*fg < 0 || *fg > 31)) || (bg && (*bg < 0 || *bg > 15)) ||
      (bd && (*bd < 0 || *bd > 15)))
    Fail(kIllegalFunctionCall);
  if (fg) {
    // Foregrounds 16 to 31 are colours 0 to 15 with the top bit set. With attribute 0x17,
    // foreground 20 gives 0x10 | 0x80 | 4 = 0x94.
    attribute_ =
        static_cast<std::uint8_t>((attribute_ & 0x70) | (*fg >= 16 ? 0x80 : 0) | (*fg % 16));
  }
  // The background has three bits, so 9 is stored as 1; the mask keeps the foreground and the top
  // bit.
  if (bg) attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((*bg % 8) << 4));
  if (bd) machine_.adapter().border = static_cast<std::uint8_t>(*bd | ((bg && *bg >= 8) ? 8 : 0));
}

void Services::MoveCursor(Opt row, Opt column, Opt visible, Opt firstLine, Opt lastLine) {
  const auto get = [this](const Opt& v) {
    return v ? std::optional(Integer(*v)) : std::optional<int>();
  };
  const auto r = get(row), c = get(column), vis = get(visible), first = get(firstLine),
             last = get(lastLine);
  const platform::Adapter& a = machine_.adapter();
  // A last cursor line without a first is refused, and every check comes before the first store.
  if ((r && (*r < 1 || *r > platform::kTextRows)) || (c && (*c < 1 || *c > a.columns)) ||
      (vis && *vis != 0 && *vis != 1) || (first && (*first < 0 || *first > 31)) ||
      (last && (*last < 0 || *last > 31)) || (last && !first))
    Fail(kIllegalFunctionCall);
  platform::Adapter& m = machine_.adapter();
  if (r) m.row = *r;
  if (c) m.column = *c;
  if (vis) m.cursorVisible = *vis == 1;
  if (first) {
    m.cursorFirst = *first;
    m.cursorLast = last ? *last : *first;
  }
}

void Services::ScrollTextViewport() {
  platform::ScrollTextRows(machine_.adapter(), kTextViewportLastRow, attribute_);
  ++scrollCount_;
}

void Services::NewLine() {
  platform::Adapter& a = machine_.adapter();
  a.column = 1;
  // MoveCursor can place the position below row 24; a new line from there returns to row 24 and
  // scrolls as well.
  if (a.row >= kTextViewportLastRow) {
    a.row = kTextViewportLastRow;
    ScrollTextViewport();
  } else {
    ++a.row;
  }
}

void Services::PutChar(unsigned char code) {
  platform::Adapter& a = machine_.adapter();
  // The wrap waits for the next character: after the last cell the column stands at columns + 1.
  // PrintLine with exactly 80 characters on an 80-column screen thus moves down one row, not two.
  if (a.column > a.columns) NewLine();
  if (TextScreen(a)) {
    const int at = ((a.row - 1) * a.columns + (a.column - 1)) * 2;
    a.memory[at] = code;
    a.memory[at + 1] = attribute_;
  } else {
    platform::DrawGlyphCell(a, a.row, a.column, code, kGraphicsTextColour);
  }
  ++a.column;
}

void Services::PrintText(std::string_view text) {
  platform::Adapter& a = machine_.adapter();
  if (text.empty()) return;
  // Text that does not fit in the rest of the row starts on a new one. At column 70 of 80 there
  // are 11 cells left, so 12 characters move down; text longer than a whole row still wraps in
  // PutChar.
  if (static_cast<int>(text.size()) > a.columns - a.column + 1 && a.column != 1) NewLine();
  for (const char ch : text) PutChar(static_cast<unsigned char>(ch));
}

void Services::PrintLine(std::string_view text) {
  PrintText(text);
  NewLine();
}

void Services::TabTo(double column) {
  int n = Integer(column);
  const int columns = machine_.adapter().columns;
  if (n < 1) n = 1;
  // Columns past the width wrap round: 85 on an 80-column screen becomes 5.
  n = (n - 1) % columns + 1;
  if (machine_.adapter().column > n) NewLine();
  while (machine_.adapter().column < n) PutChar(' ');
}

void Services::PrintNumber(double value, std::string_view format) {
  std::string text;
  if (!format.empty()) {
    // Only the # signs count, and a minus sign uses one of the places: "##" shows 5 as " 5" and
    // 123 as "%123".
    const auto width = static_cast<std::size_t>(std::count(format.begin(), format.end(), '#'));
    std::string digits = std::to_string(static_cast<long long>(std::nearbyint(value)));
    if (digits.size() > width) digits = "%" + digits;  // does not fit the field
    text = std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
  } else {
    char buffer[32];
    // Narrowing to float gives the shortest digits of a single-precision real; the sign is added
    // below, so -0.5 prints as "-.5 ".
    const float f = static_cast<float>(std::fabs(value));
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    std::string digits(buffer, result.ptr);
    if (digits.starts_with("0.")) digits.erase(0, 1);  // ".5", as reals are shown
    text = (value < 0 ? "-" : " ") + digits + " ";
  }
  PrintText(text);
}

int Services::ReadScreenChar(double row, double column) {
  const int r = Integer(row), c = Integer(column);
  const platform::Adapter& a = machine_.adapter();
  if (r < 1 || r > platform::kTextRows || c < 1 || c > a.columns) Fail(kIllegalFunctionCall);
  if (TextScreen(a)) {
    const int code = a.memory[((r - 1) * a.columns + (c - 1)) * 2];
    // A zero byte in a cell reads back as a space.
    return code == 0 ? 32 : code;
  }
  // Graphics modes store no character codes, so the cell's pixels are matched against the glyphs.
  return platform::MatchGlyph(platform::ReadGlyphCell(a, r, c));
}

}  // namespace zumbrix::services
