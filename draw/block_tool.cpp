#include "draw/block_tool.h"

#include "shell/editor.h"

namespace zumbrix::draw {

void BlockTool(Editor& e) {
  NotYetBuilt(e, "BlockTool");
}

}  // namespace zumbrix::draw
