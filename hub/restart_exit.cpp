#include "hub/restart_exit.h"

#include <string>

#include "hub/answers.h"
#include "hub/editor.h"

namespace zumbrix::hub {

namespace {

constexpr int kDrainPolls = 1000;

}  // namespace

void ClearPromptArea(Editor& e) {
  e.sv.MoveCursor(20, 1);
  for (int i = 0; i < 5; ++i) e.sv.PrintText(std::string(80, ' '));
  e.sv.SetTextColour(25, 7, 7);
  e.sv.MoveCursor(22, 1);
  e.sv.Sound(3000, e.st.settings.SoundDuration());
}

void ConfirmRestart(Editor& e) {
  ClearPromptArea(e);
  e.sv.SetTextColour(25, 7, 7);
  e.sv.PrintLine("       RESTART ZUMBRIX - CURRENT PICTURE WILL BE ERASED - CONTINUE (Y/N)?");
  for (;;) {
    const std::string key = e.sv.PollKey();
    if (IsYes(key)) {
      e.sv.Sound(7000, e.st.settings.SoundDuration());
      // The start-up clears the whole state first.
      e.sv.RestartProgram();
    }
    if (IsNo(key)) {
      e.sv.Sound(30000, e.st.settings.SoundDuration());
      return;
    }
  }
}

void ConfirmExit(Editor& e) {
  ClearPromptArea(e);
  e.sv.SetTextColour(25, 7, 7);
  e.sv.TabTo(21);
  e.sv.PrintText("");
  e.sv.PrintLine("EXITING ZUMBRIX - ARE YOU SURE (Y/N)?");
  for (;;) {
    const std::string key = e.sv.PollKey();
    if (IsNo(key)) return;
    if (IsYes(key)) break;
  }
  e.sv.Sound(7500, e.st.settings.SoundDuration());
  e.sv.MoveCursor(1, 1);
  e.sv.SetTextColour(7, 0, 0);
  for (int i = 0; i < 24; ++i) e.sv.PrintText(std::string(80, ' '));
  e.sv.SetScreenMode(0);
  e.sv.ClearScreen();
  // Typed-ahead keys must not reach the system after the program.
  for (int i = 0; i < kDrainPolls; ++i) e.sv.PollKey();
  e.sv.Sound(13579, 0);
  e.sv.EndProgram();
}

// A failure can strike on any screen. The question is asked on the text
// screen: on the 80-column menu screen nothing changes, from a graphics screen
// the switch gives a cleared 80-column text screen (the picture of a drawing
// mode is lost with the work that failed, as the menu's PictureBuffer is all
// that is kept). Every step after the switch is valid on a text screen, so the
// question cannot fail again itself.
void ConfirmExitAfterFailure(Editor& e) {
  e.sv.SetScreenMode(0);
  ConfirmExit(e);
}

}  // namespace zumbrix::hub
