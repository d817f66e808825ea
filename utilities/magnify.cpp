#include "utilities/magnify.h"

#include "shell/editor.h"

namespace zumbrix::utilities {

void MagnifySpot(Editor& e) {
  NotYetBuilt(e, "MagnifySpot");
}

}  // namespace zumbrix::utilities
