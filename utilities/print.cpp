#include "utilities/print.h"

#include <array>
#include <string>

#include "hub/editor.h"
#include "hub/key_table.h"
#include "hub/screen.h"

namespace zumbrix::utilities {

namespace {

constexpr int kFeedLines = 5;  // empty lines before and after the screen

void PrintTheScreen(Editor& e, const KeyHit&) {
  // The picture alone, without the prompt lines.
  e.sv.ClearScreen();
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  for (int i = 0; i < kFeedLines; ++i) e.sv.PrinterNewLine();
  e.sv.PrintScreen();
  for (int i = 0; i < kFeedLines; ++i) e.sv.PrinterNewLine();
  e.sv.Sound(5000, e.st.settings.SoundDuration());
}

// Esc prints, Space gives up; every other key only sounds.
constexpr std::array<KeyRow<Editor>, 2> kPrintKeys{{
    {.key = Is(kEsc), .action = PrintTheScreen, .then = Then::kLeave},
    {.key = Is(kSpace), .then = Then::kLeave},
}};

}  // namespace

void PrintPicture(Editor& e) {
  e.sv.Sound(25000, e.st.settings.SoundDuration());
  // The picture shows in the colour the mode switch gives, not the chosen one.
  e.sv.SetScreenMode(2);
  e.sv.ClearScreen();
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  e.sv.MoveCursor(18, 23);
  e.sv.PrintLine("_ PRESS ESC TO PRINT THIS PICTURE _");
  e.sv.MoveCursor(19, 23);
  e.sv.PrintLine("  OR PRESS THE SPACE BAR TO ABORT  ");
  for (;;) {
    const std::string key = e.sv.PollKey();
    if (key.empty()) continue;
    e.sv.Sound(20000, e.st.settings.SoundDuration());
    if (HandleKey(kPrintKeys, e, key) == Then::kLeave) return;
  }
}

}  // namespace zumbrix::utilities
