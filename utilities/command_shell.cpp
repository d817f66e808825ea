/*
 * Passes the editor and the name "EnterShell" on to NotYetBuilt.
 */
#include "utilities/command_shell.h"

#include "shell/editor.h"

namespace zumbrix::utilities {

void EnterShell(Editor& e) {
  NotYetBuilt(e, "EnterShell");
}

}  // namespace zumbrix::utilities
