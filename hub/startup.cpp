/*
 * Takes the program from its first state to the main menu: default settings, graphics mode, icons,
 * a picture in PictureBuffer, the title, then MainMenu, which does not return. The two abort
 * routines give a message and end the program with kAbortedStatus.
 */
#include "hub/startup.h"

#include <string>

#include "hub/editor.h"
#include "hub/icons.h"
#include "hub/main_menu.h"
#include "hub/restart_exit.h"
#include "hub/screen.h"
#include "hub/version.h"
#include "pictures/tiles.h"

namespace zumbrix::hub {

void StartUp(Editor& e, std::string_view picture) {
  services::Services& sv = e.sv;
  sv.ResetProgram();
  sv.ClearScreen();
  e.st.tiles.TilePattern = std::string(pictures::kSolidPattern);
  e.st.pictures.UndoState = pictures::UndoSource::kNothing;
  e.st.colourChooser.ColourDigitCount = 0;
  e.st.pictures.PictureSaved = true;
  e.st.settings.ForegroundColour = 15;
  e.st.settings.SoundEffects = true;

  // Only the first switch to graphics is answered by AbortNoGraphics; once it has worked, later
  // failures get the exit question.
  sv.SetErrorHandler([&e] { AbortNoGraphics(e); });
  sv.SetScreenMode(2);
  sv.SetErrorHandler([&e] { ConfirmExitAfterFailure(e); });

  sv.MoveCursor(25, 24);
  sv.PrintLine("-*- INITIALIZING - PLEASE WAIT -*-");
  // Icons are built above the message row, which stays on the screen.
  sv.SetViewport({0, 0}, {services::kLastX, 150});
  BuildIconSet(e);
  sv.SetViewport({0, 0}, {services::kLastX, services::kLastY});
  sv.ClearScreen();
  // The blank screen is taken even when a file is given, so PictureBuffer already holds a whole
  // picture if the load fails.
  TakeScreen(e, e.st.pictures.PictureBuffer);
  if (!picture.empty()) {
    sv.LoadScreenImage(picture);
    TakeScreen(e, e.st.pictures.PictureBuffer);
    e.st.pictures.PictureSaved = false;
  }
  sv.ClearScreen();

  sv.SetScreenMode(0);
  sv.SetTextColour(1, 3, 3);
  sv.MoveCursor(1, 1, 1, 31, 31);
  // Checked before loading, so a missing title gets its own message instead of the exit question.
  if (!sv.FileExists("ZUMB.001")) AbortMissingFile(e);
  sv.LoadScreenImage("zumb.001");
  // Keys typed during start-up do not skip the title.
  while (!sv.PollKey().empty()) {
  }
  sv.WaitKey();
  MainMenu(e);
}

void AbortNoGraphics(Editor& e) {
  e.sv.ClearScreen();
  e.sv.Beep();
  e.sv.PrintLine("");
  e.sv.PrintLine("  - ZUMBRIX ABORTED - CANNOT INITIALIZE  640 * 200 * 2  MODE -");
  e.sv.PrintLine("");
  e.sv.EndProgram(kAbortedStatus);
}

void AbortMissingFile(Editor& e) {
  services::Services& sv = e.sv;
  sv.SetTextColour(7, 0, 0);
  sv.ClearScreen();
  sv.SetTextColour(0, 7);
  std::string version = "       " + VersionLine();
  // Padding to 79 columns carries the inverted colours across the row, beyond the words.
  version.resize(79, ' ');
  sv.PrintLine(version);
  sv.Beep();
  sv.SetTextColour(7, 0);
  sv.PrintLine("");
  sv.PrintLine("  Program aborted - one of the files required for running was not found.");
  sv.PrintLine("");
  sv.PrintLine("");
  sv.EndProgram(kAbortedStatus);
}

}  // namespace zumbrix::hub
