#include "utilities/print.h"

#include "shell/editor.h"

namespace zumbrix::utilities {

void PrintPicture(Editor& e) {
  NotYetBuilt(e, "PrintPicture");
}

}  // namespace zumbrix::utilities
