#include "utilities/directory.h"

#include "shell/editor.h"

namespace zumbrix::utilities {

void ViewDirectory(Editor& e) {
  NotYetBuilt(e, "ViewDirectory");
}

}  // namespace zumbrix::utilities
