#include "utilities/directory.h"

#include "hub/editor.h"

namespace zumbrix::utilities {

void ViewDirectory(Editor& e) {
  e.sv.SetTextColour(7, 0, 0);
  e.sv.ClearScreen();
  e.sv.RunCommand("dir/w/p");
  e.sv.SetTextColour(31, 0, 0);
  e.sv.MoveCursor(25, 1);
  e.sv.TabTo(25);
  e.sv.PrintText("");
  e.sv.PrintText("- PRESS ANY KEY TO CONTINUE -");
  // Keys typed while the listing was shown are dropped, so the prompt always
  // waits for a new one.
  while (!e.sv.PollKey().empty()) {
  }
  e.sv.WaitKey();
}

}  // namespace zumbrix::utilities
