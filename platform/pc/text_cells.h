// Text in the adapter's character cells: the glyphs drawn into and read back
// from the cells of the graphics screens, and the rows that blank and scroll.
// The services' text output, the command interpreter's teletype and the
// screen's rendering all go through here. Rows and columns count from 1.
#pragma once

#include <cstdint>

#include "platform/pc/adapter.h"
#include "platform/pc/glyphs.h"

namespace zumbrix::platform {

// The attribute of text as DOS leaves the screen: light grey on black.
inline constexpr std::uint8_t kPlainTextAttribute = 0x07;

// The text columns of the screen as it is set: 40 or 80, in every mode.
inline int TextColumns(const Adapter& adapter) {
  return adapter.columns == 40 ? 40 : 80;
}

// Draws the glyph of `code` into a cell of a graphics screen, replacing it:
// in mode 2 the cell's eight bytes; in mode 1 two bits a pixel, the glyph in
// colour `mode1Colour` (1-3) on colour 0.
void DrawGlyphCell(Adapter& adapter, int row, int column, unsigned char code, int mode1Colour);

// A cell of a graphics screen as a glyph; in mode 1 every pixel that is not
// background counts as ink.
Glyph ReadGlyphCell(const Adapter& adapter, int row, int column);

// A text row made blank: on the text screen spaces in `attribute`, on a
// graphics screen pixels of colour 0.
void BlankTextRow(Adapter& adapter, int row, std::uint8_t attribute);

// Rows 2 to `lastRow` move up by one row; row `lastRow` becomes blank in
// `attribute`. Rows below it stay.
void ScrollTextRows(Adapter& adapter, int lastRow, std::uint8_t attribute);

}  // namespace zumbrix::platform
