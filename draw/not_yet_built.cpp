// Tools of draw mode whose screens are not built yet: each returns at once,
// and draw mode goes on with its after-key steps.
#include "shell/editor.h"

namespace zumbrix {

void Editor::BlockTool() {}    // not yet built
void Editor::TileMenu() {}     // not yet built
void Editor::CutFromFile() {}  // not yet built

}  // namespace zumbrix
