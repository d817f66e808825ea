// A picture a person ended a run without saving (closing the window, a stop
// signal, the way out answered Y) is kept as a new picture file in the
// drive, and the next start in that drive tells of it once, in a notice.
#pragma once

#include <string>

#include "hub/editor_state.h"
#include "platform/dos/disk.h"
#include "platform/pc/machine.h"

namespace zumbrix {

// The name pattern of kept pictures: ZUMBR001.PIC, ZUMBR002.PIC, ...
std::string KeptPictureName(int number);

// Writes the picture the person last saw (the screen where a mode works on
// it, else the image holding it) as the next free ZUMBRnnn.PIC, replacing
// nothing. Returns its name; empty when the picture is blank (nothing to
// keep), or, with the reason in `why`, when it cannot be written.
std::string KeepPicture(platform::Machine& machine, const EditorState& state, std::string& why);

// The notice that tells of a kept picture: "Unsaved picture kept in
// ZUMBR001.PIC".
std::string KeptPictureNotice(const std::string& name);

}  // namespace zumbrix
