// Restart and exit, each guarded by a Y/N question on the menu's prompt rows,
// and the exit question as the handler of run-time failures.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::hub {

// Blanks the prompt rows 20-24 of the menu for a question: the text colour
// is then 25 on 7 and the text position row 22, column 1.
void ClearPromptArea(Editor& e);

// "Re-start prog.": Y starts the program again from its first step; N
// returns to the menu.
void ConfirmRestart(Editor& e);

// "Return to  DOS": Y ends the program on a cleared screen; N returns.
void ConfirmExit(Editor& e);

// The handler of run-time failures: the exit question, asked on the text
// screen whatever screen the failure struck on.
void ConfirmExitAfterFailure(Editor& e);

}  // namespace zumbrix::hub
