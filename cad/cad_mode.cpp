#include "cad/cad_mode.h"

#include "shell/editor.h"

namespace zumbrix::cad {

void EnterCadMode(Editor& e) {
  NotYetBuilt(e, "EnterCadMode");
}

}  // namespace zumbrix::cad
