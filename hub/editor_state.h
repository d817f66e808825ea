// The program's whole state, grouped by the unit that owns each value. A
// mode adds its group here; ResetProgram replaces the whole with a fresh one.
#pragma once

#include "cad/cad_mode.h"
#include "cad/cad_tools.h"
#include "draw/block_tool.h"
#include "draw/cursor.h"
#include "draw/draw_mode.h"
#include "hub/function_keys.h"
#include "hub/icons.h"
#include "hub/main_menu.h"
#include "pictures/pictures.h"
#include "pictures/tiles.h"
#include "text/text_entry.h"
#include "utilities/magnify.h"

namespace zumbrix {

struct EditorState {
  pictures::PictureState pictures;
  pictures::TileState tiles;
  hub::Settings settings;
  hub::ColourChooserState colourChooser;
  hub::MenuState menu;
  hub::IconSet icons;
  draw::CursorState cursor;
  draw::DrawModeState draw;
  draw::BlockToolState block;
  utilities::MagnifierState magnifier;
  cad::CadState cad;
  cad::CircleToolState circleTool;
  text::TextEntryState textEntry;

  bool operator==(const EditorState&) const = default;
};

}  // namespace zumbrix
