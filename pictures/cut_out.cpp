#include "pictures/cut_out.h"

#include <array>
#include <string>
#include <string_view>

#include "draw/block_tool.h"
#include "draw/crosshair.h"
#include "draw/cursor.h"
#include "hub/editor.h"
#include "hub/key_loop.h"
#include "hub/key_table.h"
#include "hub/main_menu.h"
#include "hub/screen.h"
#include "hub/version.h"
#include "pictures/picture_files.h"

namespace zumbrix::pictures {

namespace {

constexpr std::string_view kRule = " ______________________________________";
// Rows 6 to 13; the name is typed on row 12, between the rules of 10 and 13.
constexpr std::array<std::string_view, 8> kDialogLines{{
    kRule,
    "",
    " ENTER THE NAME OF THE FILE TO CUT FROM",
    " OR  PRESS ENTER/RETURN ALONE TO CANCEL",
    kRule,
    "",
    "",
    kRule,
}};
constexpr int kNameRow = 12;

void ShowDialog(Editor& e) {
  services::Services& sv = e.sv;
  sv.SetScreenMode(1);
  sv.SetScreenMode(0);  // the 40-column text screen
  sv.SetTextColour(9, 7, 7);
  sv.ClearScreen();
  sv.PrintLine("");
  sv.PrintLine("  " + hub::VersionLine() + "  = Written By =  ");
  sv.PrintLine("      the Zumbrix developers, " + std::string(hub::kScreenVersion) + "      ");
  hub::DrawFrame(e, 1, 40, 1, 4);
  sv.SetTextColour(1, 7, 7);
  sv.MoveCursor(6, 1, 1, 1, 31);
  for (const std::string_view line : kDialogLines) sv.PrintLine(line);
  sv.MoveCursor(kNameRow, 1);
}

// The messages fill 80 columns: the way there from 40 goes through the
// graphics screen. Afterwards the dialog is shown again.
void TurnAway(Editor& e, std::string_view message) {
  e.sv.SetScreenMode(2);
  ShowFileMessage(e, message);
}

// The listing goes on a cleared 80-column text screen.
bool HasPictureSize(Editor& e, const std::string& name) {
  e.sv.SetScreenMode(2);
  e.sv.SetScreenMode(0);
  e.sv.ClearScreen();
  return ListsPictureSize(e, name);
}

// The first corner is chosen by the keys' last characters: the arrows and
// the plain capitals of their scan codes move alike. Nothing else acts, Esc
// included, and the keyboard is not flushed between keys.
constexpr std::array<KeyRow<Editor>, 9> kLetterRows{{
    {.key = EndsIn(scan::kHome), .action = draw::StepCursor, .step = kUpLeft},
    {.key = EndsIn(scan::kUp), .action = draw::StepCursor, .step = kUp},
    {.key = EndsIn(scan::kPgUp), .action = draw::StepCursor, .step = kUpRight},
    {.key = EndsIn(scan::kLeft), .action = draw::StepCursor, .step = kLeft},
    {.key = EndsIn(scan::kRight), .action = draw::StepCursor, .step = kRight},
    {.key = EndsIn(scan::kEnd), .action = draw::StepCursor, .step = kDownLeft},
    {.key = EndsIn(scan::kDown), .action = draw::StepCursor, .step = kDown},
    {.key = EndsIn(scan::kPgDn), .action = draw::StepCursor, .step = kDownRight},
    {.key = Is(kSpace), .then = Then::kLeave},
}};
constexpr auto kCornerKeys = JoinRows(draw::kDigitStepRows, kLetterRows);

// The crosshair shows while the keyboard is polled and never stays in the
// other picture, which ScratchImage takes as it is.
std::string PollUnderCornerCrosshair(Editor& e) {
  return draw::PollUnderCrosshair(e, draw::CrosshairStyle::kPlain);
}

constexpr hub::KeyLoop<Editor> kCornerLoop{.keys = kCornerKeys,
                                           .poll = PollUnderCornerCrosshair,
                                           .endPass = draw::ClampCursor,
                                           .flush = hub::Flush::kNever};

// The other picture is shown in the shade the mode switch gives; the piece
// marked on it is carried over the own picture and put down with Space. Esc
// while marking or while carrying ends without a change.
void CutFromOtherPicture(Editor& e, const std::string& name) {
  draw::BlockToolState& b = e.st.block;
  PictureState& p = e.st.pictures;
  b.BlockHeld = false;
  e.sv.Sound(50, e.st.settings.SoundDuration());
  e.sv.SetScreenMode(2);
  e.sv.LoadScreenImage(name);
  hub::RunKeyLoop(e, kCornerLoop);

  b.BlockAnchorX = e.st.cursor.CursorX;
  b.BlockAnchorY = e.st.cursor.CursorY;
  hub::TakeScreen(e, p.ScratchImage);
  b.CutSourceShown = true;
  // Only an Esc of this selection counts, not one that ended the block tool
  // in draw mode before.
  b.BlockEscaped = false;
  draw::BlockToolLoop(e);

  e.sv.ClearScreen();
  b.BlockHeld = true;
  b.CutSourceShown = false;
  hub::PutScreen(e, p.PictureBuffer, services::kOr);
  if (b.BlockEscaped) {
    b.BlockEscaped = false;
    return;
  }
  // The piece hangs from the marked rectangle's bottom-right corner.
  draw::BlockToolLoop(e);
}

}  // namespace

void CutFromFile(Editor& e) {
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
  e.st.pictures.UndoState = UndoSource::kPictureBuffer;
  e.sv.Sound(500, e.st.settings.SoundDuration());
  CutFilePrompt(e);
}

void CutFilePrompt(Editor& e) {
  for (;;) {
    ShowDialog(e);
    // Typed as it is: no extension is added.
    const std::string name = e.sv.ReadLine(" ", false);
    if (name.empty()) {
      // The mode switch clears the screen, so XOR shows the own picture.
      e.sv.SetScreenMode(2);
      hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
      return;
    }
    if (!OpensFile(e, name)) {
      TurnAway(e, kFileNotFoundMessage);
    } else if (!HasPictureSize(e, name)) {
      TurnAway(e, kIncompatibleFileMessage);
    } else {
      CutFromOtherPicture(e, name);
      return;
    }
  }
}

}  // namespace zumbrix::pictures
