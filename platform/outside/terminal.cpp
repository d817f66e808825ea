/*
 * Program output passes through the sequence cleaner into libvterm, which keeps the cells and
 * calls back with bells, property changes and bytes to send. Keys take the other way: most go to
 * libvterm's keyboard functions and come back through the output callback, while plain control
 * bytes are queued directly. Answers and keys share one bounded queue, in order, until TakeOutput
 * empties it. Screen converts the cells afresh at each call, so no damage has to be tracked. The
 * callbacks hold a raw pointer to the Terminal, which must therefore keep its address as long as
 * its VTerm lives.
 */
#include "platform/outside/terminal.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <limits>

#include "platform/pc/cp437.h"
#include "platform/pc/render.h"

namespace zumbrix::platform {

namespace {

// The terminal's 16 colours (black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones) as the adapter numbers them.
constexpr std::array<std::uint8_t, 16> kAdapterColour = {0, 4,  2,  6,  1, 5,  3,  7,
                                                         8, 12, 10, 14, 9, 13, 11, 15};
// An untouched cell thus gets the attribute byte 0x07, and 0x0F when bold.
constexpr int kDefaultForeground = 7, kDefaultBackground = 0;

// The squared distance is enough, since results are only compared with each other; its largest
// value, 3 * 255 * 255 = 195075, fits an int.
int Distance(Rgb a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - r;
  const int dg = static_cast<int>((a >> 8) & 0xFF) - g;
  const int db = static_cast<int>(a & 0xFF) - b;
  return dr * dr + dg * dg + db * db;
}

// The colour is taken by value because the conversion to RGB below overwrites it. The default test
// must come first: a default colour also carries a value of its own, which would otherwise be
// matched like any other.
int AdapterColour(const VTermScreen* screen, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return foreground ? kDefaultForeground : kDefaultBackground;
  // Only indices 0 to 15 are in the table (red, 1, gives 4); higher ones of the 256-colour palette
  // go on to the nearest match.
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < kAdapterColour.size())
    return kAdapterColour[colour.indexed.idx];
  vterm_screen_convert_color_to_rgb(screen, &colour);
  // The strict comparison keeps the lowest-numbered colour when two are equally near.
  int nearest = 0;
  for (int i = 1; i < static_cast<int>(kPalette.size()); ++i)
    if (Distance(kPalette[i], colour.rgb.red, colour.rgb.green, colour.rgb.blue) <
        Distance(kPalette[nearest], colour.rgb.red, colour.rgb.green, colour.rgb.blue))
      nearest = i;
  return nearest;
}

// The attribute byte of a cell: bold brightens the first eight colours, the
// background has eight colours beside the blink bit, reverse swaps the two.
std::uint8_t Attribute(const VTermScreen* screen, const VTermScreenCell& cell) {
  // Bold red on blue: red 1 becomes 4 and bold makes it 12, blue 4 becomes 1, so the byte is 0x1C.
  int foreground = AdapterColour(screen, cell.fg, true);
  // Bit 7 of the byte is the blink bit, so a bright background loses its brightness: 12 becomes 4.
  int background = AdapterColour(screen, cell.bg, false) & 7;
  if (cell.attrs.bold && foreground < 8) foreground += 8;
  // Comes after bold, so the brightness is dropped when the foreground moves to the background's
  // three bits: 12 on 1 becomes 1 on 4, the byte 0x41.
  if (cell.attrs.reverse) {
    const int swapped = foreground & 7;
    foreground = background;
    background = swapped;
  }
  return static_cast<std::uint8_t>((cell.attrs.blink ? 0x80 : 0) | (background << 4) | foreground);
}

// Only the first code point counts, so combining marks after it are not shown. Zero is an empty
// cell, and the all-ones value is what libvterm puts in the column after a wide character; both
// become spaces so that each cell still yields one character.
unsigned char Character(const VTermScreenCell& cell) {
  const std::uint32_t ch = cell.chars[0];
  if (ch == 0 || ch == std::numeric_limits<std::uint32_t>::max()) return ' ';
  return UnicodeToCp437(static_cast<char32_t>(ch)).value_or('?');
}

// Extended keys of the keyboard buffer with a key of their own on a terminal.
struct ExtendedKey {
  unsigned char scanCode;
  VTermKey key;
  VTermModifier modifier;
};

// Key takes the first entry with the scan code, so a code must stand here once and must not fall
// in a run of kFunctionKeys, which is searched later. The modifier is part of the code: Up is 72
// alone, 141 with Ctrl and 152 with Alt.
constexpr ExtendedKey kExtendedKeys[] = {
    {72, VTERM_KEY_UP, VTERM_MOD_NONE},       {80, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {75, VTERM_KEY_LEFT, VTERM_MOD_NONE},     {77, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {71, VTERM_KEY_HOME, VTERM_MOD_NONE},     {79, VTERM_KEY_END, VTERM_MOD_NONE},
    {73, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},   {81, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {82, VTERM_KEY_INS, VTERM_MOD_NONE},      {83, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {141, VTERM_KEY_UP, VTERM_MOD_CTRL},      {145, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
    {115, VTERM_KEY_LEFT, VTERM_MOD_CTRL},    {116, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {119, VTERM_KEY_HOME, VTERM_MOD_CTRL},    {117, VTERM_KEY_END, VTERM_MOD_CTRL},
    {132, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},  {118, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {146, VTERM_KEY_INS, VTERM_MOD_CTRL},     {147, VTERM_KEY_DEL, VTERM_MOD_CTRL},
    {152, VTERM_KEY_UP, VTERM_MOD_ALT},       {154, VTERM_KEY_DOWN, VTERM_MOD_ALT},
    {155, VTERM_KEY_LEFT, VTERM_MOD_ALT},     {157, VTERM_KEY_RIGHT, VTERM_MOD_ALT},
    {151, VTERM_KEY_HOME, VTERM_MOD_ALT},     {159, VTERM_KEY_END, VTERM_MOD_ALT},
    {153, VTERM_KEY_PAGEUP, VTERM_MOD_ALT},   {161, VTERM_KEY_PAGEDOWN, VTERM_MOD_ALT},
    {162, VTERM_KEY_INS, VTERM_MOD_ALT},      {163, VTERM_KEY_DEL, VTERM_MOD_ALT},
    {15, VTERM_KEY_TAB, VTERM_MOD_SHIFT},     {148, VTERM_KEY_TAB, VTERM_MOD_CTRL},
    {165, VTERM_KEY_TAB, VTERM_MOD_ALT},      {1, VTERM_KEY_ESCAPE, VTERM_MOD_ALT},
    {14, VTERM_KEY_BACKSPACE, VTERM_MOD_ALT},
};

// The function keys: runs of scan codes, one run a modifier.
struct FunctionKeys {
  unsigned char firstScanCode;
  int count;
  int firstKey;  // the number of the run's first function key
  VTermModifier modifier;
};

// The key is firstKey plus the offset in the run: 107 is 3 past 104, so it is Alt-F4, and 134 is 1
// past 133, so it is F12.
constexpr FunctionKeys kFunctionKeys[] = {
    {59, 10, 1, VTERM_MOD_NONE},  {84, 10, 1, VTERM_MOD_SHIFT}, {94, 10, 1, VTERM_MOD_CTRL},
    {104, 10, 1, VTERM_MOD_ALT},  {133, 2, 11, VTERM_MOD_NONE}, {135, 2, 11, VTERM_MOD_SHIFT},
    {137, 2, 11, VTERM_MOD_CTRL}, {139, 2, 11, VTERM_MOD_ALT},
};

// Characters with a key of their own; the other control characters are
// their own bytes (Ctrl with a letter).
struct CharacterKey {
  unsigned char code;
  VTermKey key;
};

// These go through libvterm so that it picks the bytes by the modes the program has set. Key must
// look here before its test for control characters, which would queue the raw codes.
constexpr CharacterKey kCharacterKeys[] = {
    {13, VTERM_KEY_ENTER},
    {9, VTERM_KEY_TAB},
    {8, VTERM_KEY_BACKSPACE},
    {27, VTERM_KEY_ESCAPE},
};

}  // namespace

// The user pointer is the Terminal given at registration. Entries left null are events nobody
// needs, since Screen reads cells and cursor on demand.
struct Terminal::Callbacks {
  static int SetProperty(VTermProp property, VTermValue* value, void* user) {
    auto* terminal = static_cast<Terminal*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) terminal->cursorVisible_ = value->boolean != 0;
    // The reset in the constructor reports a shape too; started_ keeps that from passing for the
    // program's wish. A bar counts as a block, as the adapter is offered two shapes only.
    if (property == VTERM_PROP_CURSORSHAPE && terminal->started_)
      terminal->blockCursor_ = value->number != VTERM_PROP_CURSORSHAPE_UNDERLINE;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<Terminal*>(user)->bells_;
    return 1;
  }
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<Terminal*>(user)->Queue(std::string_view(bytes, length));
  }
  static constexpr VTermScreenCallbacks kScreen = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = SetProperty,
      .bell = Bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

void Terminal::Deleter::operator()(VTerm* vt) const {
  vterm_free(vt);
}

// The reset comes last, with the callbacks and the alternate screen already set up, and started_
// is raised only after it.
Terminal::Terminal(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_.get(), 1);
  vterm_output_set_callback(vt_.get(), Callbacks::Output, this);
  VTermScreen* screen = vterm_obtain_screen(vt_.get());
  vterm_screen_set_callbacks(screen, &Callbacks::kScreen, this);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  started_ = true;
}

Terminal::~Terminal() = default;

// Hands the cleaned bytes to libvterm, and carries out a repeat as xterm
// does: the character printed again as text, at most a screenful of times
// (more would show no more).
struct Terminal::Feeder final : SequenceCleaner::Sink {
  Feeder(VTerm* vt, int cells) : vt(vt), cells(cells) {}
  void Emit(std::string_view bytes) override { vterm_input_write(vt, bytes.data(), bytes.size()); }
  // The glyph may be several bytes of UTF-8, so whole copies are joined. On 25 by 80 cells a count
  // of 100000 prints 2000 copies, and a count below 1 prints none.
  void Repeat(std::string_view glyph, int count) override {
    std::string copies;
    for (int i = 0; i < std::min(count, cells); ++i) copies += glyph;
    Emit(copies);
  }
  VTerm* vt;
  int cells;
};

void Terminal::Write(std::string_view bytes) {
  Feeder feeder(vt_.get(), rows_ * columns_);
  cleaner_.Feed(bytes, feeder);
}

// A chunk that does not fit is dropped whole, so no escape sequence is cut in the middle: with
// 4090 bytes queued, 8 more are dropped but 6 still fit. Typed keys fall under the same limit.
void Terminal::Queue(std::string_view bytes) {
  if (output_.size() + bytes.size() <= kMostAnswerBytes) output_ += bytes;
}

void Terminal::Key(const std::string& key) {
  VTerm* vt = vt_.get();
  if (key.size() == 2) {
    const auto scanCode = static_cast<unsigned char>(key[1]);
    for (const ExtendedKey& k : kExtendedKeys)
      if (k.scanCode == scanCode) return vterm_keyboard_key(vt, k.key, k.modifier);
    for (const FunctionKeys& run : kFunctionKeys)
      if (scanCode >= run.firstScanCode && scanCode < run.firstScanCode + run.count)
        return vterm_keyboard_key(
            vt,
            static_cast<VTermKey>(VTERM_KEY_FUNCTION(run.firstKey + scanCode - run.firstScanCode)),
            run.modifier);
    return;
  }
  if (key.size() != 1) return;
  const auto code = static_cast<unsigned char>(key[0]);
  for (const CharacterKey& k : kCharacterKeys)
    if (k.code == code) return vterm_keyboard_key(vt, k.key, VTERM_MOD_NONE);
  // Enter, Tab, Backspace and Escape have returned by now; the rest, such as Ctrl-C as byte 3,
  // bypass libvterm.
  if (code < 32 || code == 127) {
    const char ch = static_cast<char>(code);
    Queue(std::string_view(&ch, 1));
    return;
  }
  // libvterm encodes the character as UTF-8: code 130, é, goes out as the bytes C3 A9.
  vterm_keyboard_unichar(vt, static_cast<std::uint32_t>(kCp437ToUnicode[code]), VTERM_MOD_NONE);
}

// The swap leaves the queue empty, so bytes are handed out once and the whole limit is free again.
std::string Terminal::TakeOutput() {
  std::string output;
  output.swap(output_);
  return output;
}

int Terminal::TakeBells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

TerminalScreen Terminal::Screen() const {
  const VTermScreen* screen = vterm_obtain_screen(vt_.get());
  TerminalScreen shown;
  shown.rows = rows_;
  shown.columns = columns_;
  // Two bytes a cell, character then attribute: 4000 for 25 by 80.
  shown.cells.reserve(2 * static_cast<std::size_t>(rows_ * columns_));
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      shown.cells.push_back(Character(cell));
      shown.cells.push_back(Attribute(screen, cell));
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &cursor);
  // DecodeReply refuses a screen whose cursor lies outside it, so the position is held within the
  // cells here.
  shown.cursorRow = std::clamp(cursor.row, 0, rows_ - 1);
  shown.cursorColumn = std::clamp(cursor.col, 0, columns_ - 1);
  shown.cursorVisible = cursorVisible_;
  shown.blockCursor = blockCursor_;
  return shown;
}

}  // namespace zumbrix::platform
