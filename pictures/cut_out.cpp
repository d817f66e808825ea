#include "pictures/cut_out.h"

#include "shell/editor.h"

namespace zumbrix::pictures {

void CutFromFile(Editor& e) {
  NotYetBuilt(e, "CutFromFile");
}

}  // namespace zumbrix::pictures
