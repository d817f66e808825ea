#include "pictures/tiles.h"

#include <string>

#include "hub/editor.h"
#include "hub/key_table.h"
#include "hub/main_menu.h"
#include "hub/screen.h"

namespace zumbrix::pictures {

namespace {

constexpr char kBlock = static_cast<char>(219);
const std::string kGridEdge(10, kBlock);

// The grid's cell (c, r), c and r 1 to 8, on the 40-column screen.
constexpr int kGridLeft = 15, kGridTop = 10;
constexpr int kGridCells = 8;

constexpr std::string_view kTilingBanner = "     the Zumbrix developers, 1.00     ";
static_assert(kTilingBanner.size() == 38);

// Esc and the digits; any other key is ignored.
void ChooseReadyMade(Editor& e, const KeyHit& hit) {
  e.st.tiles.TilePattern = std::string(kReadyMadePatterns[hit.key[0] - '1']);
  ReturnToPicture(e);
}

constexpr std::array<KeyRow<Editor>, 3> kTileMenuKeys{{
    {.key = Is("\x1b"), .action = Calls<ReturnToPicture>, .then = Then::kLeave},
    {.key = Is("123456789"), .action = ChooseReadyMade, .then = Then::kLeave},
    {.key = Is("0"), .action = Calls<CustomTiling>, .then = Then::kLeave},
}};

// The custom editor's values for one visit.
struct TilingEditor {
  Editor& e;
  int c = 4, r = 4;       // the cursor cell
  bool cellSet = false;   // what the cursor cell holds: a block, or a space
  bool finished = false;  // Esc or Enter came

  void MoveToCell() { e.sv.MoveCursor(kGridTop + r, kGridLeft + c, 1, 14, 14); }
  int CellChar() { return e.sv.ReadScreenChar(kGridTop + r, kGridLeft + c); }
};

std::string_view CellText(bool set) {
  return set ? std::string_view(&kBlock, 1) : std::string_view(" ");
}

void Finish(TilingEditor& t, const KeyHit& hit) {
  t.finished = true;
  t.e.sv.Sound(hit.value, t.e.st.settings.SoundDuration());
}

void ToggleCell(TilingEditor& t, const KeyHit&) {
  const int shown = t.CellChar();
  if (shown != ' ' && shown != static_cast<unsigned char>(kBlock)) return;
  t.e.sv.SetTextColour(9, 7, 7);
  t.MoveToCell();
  t.e.sv.PrintText(CellText(shown == ' '));
}

void MoveCell(TilingEditor& t, const KeyHit& hit) {
  t.c += hit.step.dx;
  t.r += hit.step.dy;
}

// The moves go by the key itself and by its last character: an extended key
// moves by its scan code, and the capital letter of a scan code alike.
constexpr std::array<KeyRow<TilingEditor>, 11> kTilingKeys{{
    {.key = Is("\x1b"), .action = Finish, .value = 5000},
    {.key = Is("\r"), .action = Finish, .value = 15000},
    {.key = Is(" "), .action = ToggleCell, .then = Then::kEnd},
    {.key = Is("1").OrEndsIn('O'), .action = MoveCell, .step = kDownLeft},   // and End
    {.key = Is("2").OrEndsIn('P'), .action = MoveCell, .step = kDown},       // and Down
    {.key = Is("3").OrEndsIn('Q'), .action = MoveCell, .step = kDownRight},  // and PgDn
    {.key = Is("4").OrEndsIn('K'), .action = MoveCell, .step = kLeft},       // and Left
    {.key = Is("6").OrEndsIn('M'), .action = MoveCell, .step = kRight},      // and Right
    {.key = Is("7").OrEndsIn('G'), .action = MoveCell, .step = kUpLeft},     // and Home
    {.key = Is("8").OrEndsIn('H'), .action = MoveCell, .step = kUp},         // and Up
    {.key = Is("9").OrEndsIn('I'), .action = MoveCell, .step = kUpRight},    // and PgUp
}};

// The cursor cell stays on the grid, each correction with a tone.
void LimitCell(TilingEditor& t) {
  const auto limit = [&t](int& v) {
    const int was = v;
    v = v < 1 ? 1 : v > kGridCells ? kGridCells : v;
    if (v != was) t.e.sv.Sound(100, t.e.st.settings.SoundDuration());
  };
  limit(t.c);
  limit(t.r);
}

void DrawTilingScreen(Editor& e) {
  services::Services& sv = e.sv;
  sv.SetScreenMode(1);
  sv.SetScreenMode(0);  // the 40-column text screen
  sv.MoveCursor(std::nullopt, std::nullopt, std::nullopt, 31, 31);
  sv.ClearScreen();
  sv.SetTextColour(9, 7, 7);
  sv.ClearScreen();
  sv.PrintLine("");
  sv.PrintLine("  Zumbrix Version 1.00  = Written By =");
  sv.PrintLine(kTilingBanner);
  sv.PrintLine("");
  hub::DrawFrame(e, 1, 40, 1, 4);

  sv.SetTextColour(1, 7, 7);
  sv.PrintLine("");
  sv.PrintLine("");
  sv.TabTo(9);
  // Too long to follow column 9: it takes the whole of the next row.
  sv.PrintLine("- * -   C U S T O M   T I L I N G  - * -");
  sv.PrintLine("");
  sv.PrintLine("");

  sv.TabTo(kGridLeft);
  sv.PrintLine(kGridEdge);
  for (int row = 1; row <= kGridCells; ++row) {
    sv.MoveCursor(std::nullopt, kGridLeft);
    sv.PrintText(std::string(1, kBlock) + std::string(kGridCells, ' '));
    sv.PrintLine(std::string(1, kBlock));
  }
  sv.TabTo(kGridLeft);
  sv.PrintLine(kGridEdge);
  sv.PrintLine("");
  sv.PrintLine("");

  sv.SetTextColour(1, 7);
  sv.PrintText(" ___ CURSOR/ARROW KEY - MOVE  AROUND ___");
  sv.PrintText(" ___ ESCAPE (ESC) KEY - CANCEL/ABORT ___");
  sv.PrintText("     RETURN/ENTER KEY - USE  PATTERN");
}

}  // namespace

void TileMenu(Editor& e) {
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
  e.sv.SetScreenMode(0);
  e.sv.ClearScreen();
  hub::ShowResourceScreen(e, "ZUMB.007", "zumb.007",
                            "Error - Tile menu not found - press ESC key to continue ....");
  // The digits work whether or not the menu could be shown.
  while (HandleKey(kTileMenuKeys, e, e.sv.WaitKey()) != Then::kLeave) {
  }
}

void CustomTiling(Editor& e) {
  services::Services& sv = e.sv;
  DrawTilingScreen(e);
  TilingEditor t{e};
  std::string key;
  while (!t.finished) {
    sv.SetTextColour(1, 7, 7);
    // The cursor cell blinks between what it holds and the other of block
    // and space; it is written before each poll, so it shows while the
    // editor waits.
    key.clear();
    while (key.empty()) {
      t.MoveToCell();
      sv.PrintLine(CellText(t.cellSet != sv.CursorBlinkShown()));
      key = sv.PollKey();
    }
    sv.FlushKeyboard();
    sv.SetTextColour(3, 7, 7);
    t.MoveToCell();
    sv.PrintText(CellText(t.cellSet));
    t.MoveToCell();
    HandleKey(kTilingKeys, t, key);
    LimitCell(t);
    t.cellSet = t.CellChar() == static_cast<unsigned char>(kBlock);
  }
  if (key == "\r") BuildCustomPattern(e);
  sv.SetScreenMode(2);
  sv.SetScreenMode(1);
  sv.ClearScreen();
  ReturnToPicture(e);
}

void BuildCustomPattern(Editor& e) {
  std::string pattern;
  for (int r = 1; r <= kGridCells; ++r) {
    int byte = 0;
    for (int c = 1; c <= kGridCells; ++c)
      if (e.sv.ReadScreenChar(kGridTop + r, kGridLeft + c) == static_cast<unsigned char>(kBlock))
        byte |= 0x80 >> (c - 1);
    pattern.push_back(static_cast<char>(byte));
  }
  e.st.tiles.TilePattern = pattern;
}

void ReturnToPicture(Editor& e) {
  hub::ShowOnGraphicsScreen(e, e.st.pictures.PictureBuffer, services::kXor);
}

}  // namespace zumbrix::pictures
