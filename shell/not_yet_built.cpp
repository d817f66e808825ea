// Menu items and function keys whose screens are not built yet: each returns
// at once, so the menu is drawn anew as after any item.
#include "shell/editor.h"

namespace zumbrix {

namespace {
constexpr float kRedrawMenu = 5;
}

void Editor::MenuHelp() { st_.MenuChoice = kRedrawMenu; }
void Editor::MenuColourChooser() { st_.MenuChoice = kRedrawMenu; }
void Editor::InvertPicture() { st_.MenuChoice = kRedrawMenu; }
void Editor::DrawMode() {}
void Editor::CadMode() {}
void Editor::EnterText() {}
void Editor::LoadPicture() {}
void Editor::SavePicture() {}
void Editor::PrintPicture() {}
void Editor::MagnifySpot() {}
void Editor::ViewDirectory() {}
void Editor::EnterShell() {}

}  // namespace zumbrix
