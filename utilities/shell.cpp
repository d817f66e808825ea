#include "utilities/shell.h"

#include "hub/editor.h"

namespace zumbrix::utilities {

void EnterShell(Editor& e) {
  e.sv.SetTextColour(7, 0, 0);
  e.sv.ClearScreen();
  e.sv.RunCommand("");
  // The cursor's shape lies below the cell: no cursor shows under the prompt.
  e.sv.MoveCursor(25, 27, 1, 31, 31);
  e.sv.SetTextColour(31, 0, 0);
  e.sv.PrintText("PRESS ANY KEY TO CONTINUE");
  e.sv.Sound(250, e.st.settings.SoundDuration());
  e.sv.WaitKey();
}

}  // namespace zumbrix::utilities
