// Picture files: the load and save dialogs of the main menu and the handler
// that covers a failed save. Both dialogs ask on the menu's prompt rows and
// end by returning to the menu, which draws itself anew.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::pictures {

void LoadPicture(Editor& e);
void SavePicture(Editor& e);

// The save dialog's own failure handler, in force while the dialog runs.
void SaveFailed(Editor& e);

}  // namespace zumbrix::pictures
