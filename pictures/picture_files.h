// Picture files: the load and save dialogs of the main menu, the handler
// that covers a failed save, and the tests of a typed name that the cut-out
// shares. Both dialogs ask on the menu's prompt rows and end by returning to
// the menu, which draws itself anew.
#pragma once

#include <string>
#include <string_view>

namespace zumbrix {
class Editor;
}

namespace zumbrix::pictures {

void LoadPicture(Editor& e);
void SavePicture(Editor& e);

// The save dialog's own failure handler, in force while the dialog runs.
void SaveFailed(Editor& e);

// The tests a typed name passes before it is read as a picture, by the load
// dialog and the cut-out alike, and the messages of the two that fail.
//
// Whether the name opens a file: a wildcard, a folder or a bad name does not.
bool OpensFile(Editor& e, const std::string& name);
// The name's "dir" listing on the cleared text screen, and whether it shows a
// picture file's size: the first file's size ends in row 5, column 21, and
// only those five digits are compared with 16391.
bool ListsPictureSize(Editor& e, const std::string& name);

inline constexpr std::string_view kFileNotFoundMessage =
    "         INVALID FILENAME OR FILE NOT FOUND - PRESS ANY KEY TO CONTINUE.        ";
inline constexpr std::string_view kIncompatibleFileMessage =
    "              INCOMPATIBLE FILE FORMAT - PRESS ANY KEY TO CONTINUE.             ";

// A full-width message on a cleared, blinking text screen, held until a key.
// The screen stays as wide as it was: a caller on 40 columns switches through
// the graphics screen first.
void ShowFileMessage(Editor& e, std::string_view message);

}  // namespace zumbrix::pictures
