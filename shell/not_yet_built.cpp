// Menu items whose screens are not built yet: each returns
// at once, so the menu is drawn anew as after any item.
#include "shell/editor.h"

namespace zumbrix {

void Editor::CadMode() {}
void Editor::EnterText() {}
void Editor::PrintPicture() {}
void Editor::MagnifySpot() {}
void Editor::ViewDirectory() {}
void Editor::EnterShell() {}

}  // namespace zumbrix
