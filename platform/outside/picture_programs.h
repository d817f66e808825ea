// The command interpreter's two picture programs, each started with its
// launch word as its one argument ("view pixv", "zoom magn"); any other
// argument only tells how the program is started.
//
// The viewer shows the drive's picture files, every file the editor's "Load
// a picture" accepts, one at a time in name order on the graphics screen,
// with its name on a status line: Right or PgDn the next, Left or PgUp the
// previous, Home and End the first and last, Space hides or shows the status
// line, Esc goes back. With no picture file it says so on a cleared text
// screen of its own and waits for a key.
//
// The magnifier shows the 81 x 41 piece at the top-left of the graphics
// screen enlarged to fill it, 7 x 4 pixels a pixel, with a faint grid of
// dots at the pixels' corners over the background, until a key.
//
// Both leave the screen as they found it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/adapter.h"

namespace zumbrix::platform {

inline constexpr std::string_view kViewerLaunchWord = "pixv";
inline constexpr std::string_view kMagnifierLaunchWord = "magn";

class Disk;
class Machine;

void RunViewer(Machine& machine);
void RunMagnifier(Machine& machine);

using DisplayMemory = std::array<std::uint8_t, kDisplayBytes>;

// The DOS names of the drive's picture files in name order: the files "Load
// a picture" accepts (a size whose last five digits are 16391, a header that
// names display memory, and all the bytes it announces). Only their headers
// are read.
std::vector<std::string> PictureFileNames(const Disk& disk);

// The display memory a picture file loads to: cleared, then the file's bytes
// where its header puts them. Nothing when it is no picture file (any more).
std::optional<DisplayMemory> LoadedPicture(const Disk& disk, std::string_view name);

// The magnifier's enlarged screen of `screen`'s top-left piece.
inline constexpr int kPieceWidth = 81, kPieceHeight = 41;
inline constexpr int kZoomX = 7, kZoomY = 4;  // screen pixels a piece pixel
inline constexpr int kZoomLeft = (kScreenWidth - kPieceWidth * kZoomX) / 2;
inline constexpr int kZoomTop = (kScreenHeight - kPieceHeight * kZoomY) / 2;
Adapter EnlargedPiece(const Adapter& screen);

}  // namespace zumbrix::platform
