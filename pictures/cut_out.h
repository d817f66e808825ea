// The cut-out: a rectangle of another picture file, marked with the block
// tool and carried over the user's own picture, where Space puts it down.
// The own picture as it was before stays for draw mode's undo.
#pragma once

namespace zumbrix {
class Editor;
}

namespace zumbrix::pictures {

// Draw mode's "*": the screen is taken as the picture the undo goes back to,
// then the dialog asks for the other file. Returns to draw mode in every
// outcome, with the own picture (and the piece, once put down) on the screen.
void CutFromFile(Editor& e);

// The dialog on the 40-column text screen, where the error screens lead back
// to: reads the file's name and tests it, then goes on with the other
// picture. An empty name gives up.
void CutFilePrompt(Editor& e);

}  // namespace zumbrix::pictures
