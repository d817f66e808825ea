// zumbrix sheet: picture files laid out as a contact sheet, each a thumbnail
// at the window's 4:3 look over its DOS name, in the order the viewer shows a
// drive's pictures, as one grey PNG to share or look through at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/picture_convert.h"

namespace zumbrix {

struct SheetOptions {
  std::filesystem::path out{};
  std::vector<std::filesystem::path> files{};  // picture files and folders of them
  int columns = 4;
};

// The most pictures a sheet holds, and the most columns it has.
inline constexpr std::size_t kMostSheetPictures = 1024;
inline constexpr int kMostSheetColumns = 16;

// A picture on the sheet: its name there (a DOS name, up to 12 characters)
// and the picture.
struct SheetPicture {
  std::string name;
  platform::PictureBits picture{};
};

// The sheet, grey row after row (0 black, 255 white): on black, `columns`
// cells a row, each a 160 x 120 thumbnail in a dark grey frame over its name
// in the character ROM's glyphs, twice as tall as wide as on the window's
// text screen, in light grey.
struct Sheet {
  int width = 0, height = 0;
  std::vector<std::uint8_t> grey;
};
Sheet SheetOf(const std::vector<SheetPicture>& pictures, int columns);

// The size of a cell's thumbnail, its frame and name, and the gap about it.
inline constexpr int kSheetThumbnailWidth = 160, kSheetThumbnailHeight = 120;
inline constexpr int kSheetGap = 16;
inline constexpr int kSheetNameHeight = 16;
inline constexpr int kSheetCellWidth = kSheetThumbnailWidth + 2 + kSheetGap;
inline constexpr int kSheetCellHeight =
    kSheetThumbnailHeight + 2 + 6 + kSheetNameHeight + kSheetGap;

// Writes the sheet of the picture files among `files` to `out` as a PNG,
// whole or not at all. A folder gives the picture files the viewer shows of
// it, under the names it shows; a file named itself goes under its short
// name; all in the viewer's order (by name, letter case aside). A file named
// that is not a picture file, or cannot be read, is left out with one line
// on `errors`; the other files of a folder are passed over as the viewer
// passes them. Returns the exit status: 0 when the sheet is written; 1, with
// one line on `errors` and nothing written, when there is no picture, more
// than kMostSheetPictures, OUT is a picture file (never replaced by a
// sheet), or OUT cannot be written.
int MakeSheet(const SheetOptions& options, std::ostream& errors);

}  // namespace zumbrix
