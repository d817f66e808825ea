// Start-up: the initial state, then the main menu.
#include "shell/editor.h"

namespace zumbrix {

void Editor::StartUp() {
  sv_.ResetProgram();
  sv_.ClearScreen();
  st_.TilePattern = std::string(1, static_cast<char>(255));
  st_.UndoState = 2;
  st_.ColourDigitCount = 0;
  st_.PictureSaved = 1;
  st_.ForegroundColour = 15;
  st_.SoundDuration = 1;
  sv_.SetErrorHandler([this] { ConfirmExitAfterFailure(); });
  MainMenu();
}

}  // namespace zumbrix
