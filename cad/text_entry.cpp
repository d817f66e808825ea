/*
 * Leaves the whole command to NotYetBuilt, passing it the name TextEntry.
 */
#include "cad/text_entry.h"

#include "shell/editor.h"

namespace zumbrix::cad {

void TextEntry(Editor& e) {
  NotYetBuilt(e, "TextEntry");
}

}  // namespace zumbrix::cad
