#include "pictures/tiles.h"

#include "shell/editor.h"

namespace zumbrix::pictures {

void TileMenu(Editor& e) {
  NotYetBuilt(e, "TileMenu");
}

}  // namespace zumbrix::pictures
