// Restart and exit, each guarded by a Y/N question on the menu's prompt rows.
#include <string>

#include "shell/answers.h"
#include "shell/editor.h"

namespace zumbrix {

namespace {

constexpr int kDrainPolls = 1000;

}  // namespace

void Editor::ClearPromptArea() {
  sv_.MoveCursor(20, 1);
  for (int i = 0; i < 5; ++i) sv_.PrintText(std::string(80, ' '));
  sv_.SetTextColour(25, 7, 7);
  sv_.MoveCursor(22, 1);
  sv_.Sound(3000, st_.SoundDuration);
}

void Editor::ConfirmRestart() {
  ClearPromptArea();
  sv_.SetTextColour(25, 7, 7);
  sv_.PrintLine("       RESTART ZUMBRIX - CURRENT PICTURE WILL BE ERASED - CONTINUE (Y/N)?");
  st_.RestartAnswer = 0;
  while (st_.RestartAnswer == 0) {
    const std::string key = sv_.PollKey();
    if (IsYes(key)) {
      sv_.Sound(7000, st_.SoundDuration);
      sv_.ResetProgram();
      st_.RestartAnswer = 1;
    } else if (IsNo(key)) {
      sv_.Sound(30000, st_.SoundDuration);
      st_.RestartAnswer = 2;
    }
  }
  if (st_.RestartAnswer == 1) sv_.RestartProgram();
}

void Editor::ConfirmExit() {
  ClearPromptArea();
  sv_.SetTextColour(25, 7, 7);
  sv_.TabTo(21);
  sv_.PrintText("");
  sv_.PrintLine("EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
  while (st_.ExitAnswered == 0) {
    const std::string key = sv_.PollKey();
    if (IsYes(key)) {
      st_.ExitAnswer = 1;
      st_.ExitAnswered = 1;
    } else if (IsNo(key)) {
      st_.ExitAnswer = 0;
      st_.ExitAnswered = 1;
    }
  }
  if (st_.ExitAnswer == 0) {
    st_.ExitAnswered = 0;
    return;
  }
  sv_.Sound(7500, st_.SoundDuration);
  sv_.MoveCursor(1, 1);
  sv_.SetTextColour(7, 0, 0);
  for (int i = 0; i < 24; ++i) sv_.PrintText(std::string(80, ' '));
  sv_.SetScreenMode(0);
  sv_.ClearScreen();
  // Typed-ahead keys must not reach the system after the program.
  for (int i = 0; i < kDrainPolls; ++i) sv_.PollKey();
  sv_.Sound(13579, 0);
  sv_.EndProgram();
}

// A failure can strike on any screen. The question is asked on the text
// screen: on the 80-column menu screen nothing changes, from a graphics screen
// the switch gives a cleared 80-column text screen (the picture of a drawing
// mode is lost with the work that failed, as the menu's PictureBuffer is all
// that is kept). Every step after the switch is valid on a text screen, so the
// question cannot fail again itself.
void Editor::ConfirmExitAfterFailure() {
  sv_.SetScreenMode(0);
  st_.ExitAnswered = 0;
  ConfirmExit();
}

}  // namespace zumbrix
