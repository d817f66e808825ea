// The function keys shared by the menu and the modes.
#include "shell/editor.h"

namespace zumbrix {

void Editor::SoundSwitch() {
  if (st_.SoundDuration == 0) {
    st_.SoundDuration = 1;
  } else if (st_.SoundDuration == 1) {
    st_.SoundDuration = 0;
  }
  // A fixed tick, so the switch is heard both ways.
  sv_.Sound(2500, 1);
}

}  // namespace zumbrix
