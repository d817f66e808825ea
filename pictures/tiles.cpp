#include "pictures/tiles.h"

#include <string>

#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/main_menu.h"
#include "hub/screen.h"
#include "hub/version.h"

namespace zumbrix::pictures {

namespace {

constexpr char kBlock = static_cast<char>(219);
const std::string kGridEdge(10, kBlock);

// The grid's cell (c, r), c and r 1 to 8, on the 40-column screen.
constexpr int kGridLeft = 15, kGridTop = 10;
constexpr int kGridCells = 8;

// Esc and the digits; any other key is ignored.
void ChooseReadyMade(Editor& e, const KeyHit& hit) {
  e.st.tiles.TilePattern = std::string(kReadyMadePatterns[hit.key[0] - '1']);
  ReturnToPicture(e);
}

constexpr std::array<KeyRow<Editor>, 3> kTileMenuKeys{{
    {.key = Is(kEsc), .action = Calls<ReturnToPicture>, .then = Then::kLeave},
    {.key = Is("123456789"), .action = ChooseReadyMade, .then = Then::kLeave},
    {.key = Is("0"), .action = Calls<CustomTiling>, .then = Then::kLeave},
}};

// The custom editor's values for one visit.
struct TilingEditor {
  Editor& e;
  services::Services& sv = e.sv;
  int c = 4, r = 4;      // the cursor cell
  bool cellSet = false;  // what the cursor cell holds: a block, or a space

  void MoveToCell() { sv.MoveCursor(kGridTop + r, kGridLeft + c, 1, 14, 14); }
  int CellChar() { return sv.ReadScreenChar(kGridTop + r, kGridLeft + c); }
};

std::string_view CellText(bool set) {
  return set ? std::string_view(&kBlock, 1) : std::string_view(" ");
}

void Cancel(TilingEditor& t) {
  t.sv.Sound(5000, t.e.st.settings.SoundDuration());
}

void UsePattern(TilingEditor& t) {
  t.sv.Sound(15000, t.e.st.settings.SoundDuration());
  BuildCustomPattern(t.e);
}

void ToggleCell(TilingEditor& t, const KeyHit&) {
  const int shown = t.CellChar();
  if (shown != ' ' && shown != static_cast<unsigned char>(kBlock)) return;
  t.sv.SetTextColour(9, 7, 7);
  t.MoveToCell();
  t.sv.PrintText(CellText(shown == ' '));
}

void MoveCell(TilingEditor& t, const KeyHit& hit) {
  t.c += hit.step.dx;
  t.r += hit.step.dy;
}

// The moves go by the key itself and by its last character: an extended key
// moves by its scan code, and the capital letter of a scan code alike.
constexpr std::array<KeyRow<TilingEditor>, 11> kTilingKeys{{
    {.key = Is(kEsc), .action = Calls<Cancel>, .then = Then::kLeave},
    {.key = Is(kEnter), .action = Calls<UsePattern>, .then = Then::kLeave},
    {.key = Is(kSpace), .action = ToggleCell, .then = Then::kEnd},
    {.key = Is("1").OrEndsIn(scan::kEnd), .action = MoveCell, .step = kDownLeft},
    {.key = Is("2").OrEndsIn(scan::kDown), .action = MoveCell, .step = kDown},
    {.key = Is("3").OrEndsIn(scan::kPgDn), .action = MoveCell, .step = kDownRight},
    {.key = Is("4").OrEndsIn(scan::kLeft), .action = MoveCell, .step = kLeft},
    {.key = Is("6").OrEndsIn(scan::kRight), .action = MoveCell, .step = kRight},
    {.key = Is("7").OrEndsIn(scan::kHome), .action = MoveCell, .step = kUpLeft},
    {.key = Is("8").OrEndsIn(scan::kUp), .action = MoveCell, .step = kUp},
    {.key = Is("9").OrEndsIn(scan::kPgUp), .action = MoveCell, .step = kUpRight},
}};

// The cursor cell blinks between what it holds and the other of block and
// space; it is written before each poll, so it shows while the editor waits.
void BeginTilingPass(TilingEditor& t) {
  t.sv.SetTextColour(1, 7, 7);
}
std::string PollUnderBlinkingCell(TilingEditor& t) {
  t.MoveToCell();
  t.sv.PrintLine(CellText(t.cellSet != t.sv.CursorBlinkShown()));
  return t.sv.PollKey();
}
// The cell shows what it holds again.
void SettleCell(TilingEditor& t) {
  t.sv.SetTextColour(3, 7, 7);
  t.MoveToCell();
  t.sv.PrintText(CellText(t.cellSet));
  t.MoveToCell();
}

// The cursor cell stays on the grid, each correction with a tone, and what
// it holds is read for its blink.
void EndTilingPass(TilingEditor& t) {
  const auto limit = [&t](int& v) {
    const int was = v;
    v = v < 1 ? 1 : v > kGridCells ? kGridCells : v;
    if (v != was) t.sv.Sound(100, t.e.st.settings.SoundDuration());
  };
  limit(t.c);
  limit(t.r);
  t.cellSet = t.CellChar() == static_cast<unsigned char>(kBlock);
}

// The keys typed ahead are dropped as soon as a key came.
constexpr hub::KeyLoop<TilingEditor> kTilingLoop{.keys = kTilingKeys,
                                                 .beginPass = BeginTilingPass,
                                                 .poll = PollUnderBlinkingCell,
                                                 .takeOff = SettleCell,
                                                 .endPass = EndTilingPass,
                                                 .flush = hub::Flush::kBeforeKey};

void DrawTilingScreen(Editor& e) {
  services::Services& sv = e.sv;
  sv.SetScreenMode(1);
  sv.SetScreenMode(0);  // the 40-column text screen
  sv.MoveCursor(std::nullopt, std::nullopt, std::nullopt, 31, 31);
  sv.ClearScreen();
  sv.SetTextColour(9, 7, 7);
  sv.ClearScreen();
  sv.PrintLine("");
  sv.PrintLine("  " + hub::VersionLine() + "  = Written By =");
  sv.PrintLine("     the Zumbrix developers, " + std::string(hub::kScreenVersion) + "     ");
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
  hub::RunKeyLoop(t, kTilingLoop);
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
