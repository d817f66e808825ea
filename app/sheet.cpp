/*
 * Lays out picture files as captioned thumbnails in one grey PNG. MakeSheet gathers pictures from
 * the named files and folders, checks their number and OUT, then sorts, draws and writes; SheetOf
 * works out the grid, and Draw paints one cell into the sheet's grey buffer. An unusable input
 * file is reported and left out without changing the exit status, while the later checks end the
 * run with status 1 before OUT is written.
 */
#include "app/sheet.h"

#include <algorithm>
#include <ostream>
#include <system_error>

#include "app/command_files.h"
#include "app/thumbnail.h"
#include "platform/dos/disk.h"
#include "platform/dos/memory_image.h"
#include "platform/files/png.h"
#include "platform/files/whole_file.h"
#include "platform/outside/picture_programs.h"
#include "platform/pc/glyphs.h"

namespace zumbrix {

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kFrameGrey = 0x55, kNameGrey = 0xAA;  // the palette's dark and light grey

// A picture found for the sheet, with what orders it: its host name.
struct Found {
  // The two spellings are joined by a zero byte, which sorts below other characters, so a name
  // that begins another comes first. Names that differ only in case tie on the first half and are
  // settled by the second: A.PIC before a.pic.
  std::string order;  // the host name in upper case, then as it is
  SheetPicture picture;
};

// Only the letters a to z change, so the order does not depend on the locale and the bytes of
// UTF-8 names pass through as they are.
std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
  return text;
}

std::string DosName(const platform::DirEntry& entry) {
  return entry.extension.empty() ? entry.name : entry.name + "." + entry.extension;
}

// Here left and top are the outer corner of the frame; the thumbnail starts one pixel further in
// each way.
void Draw(Sheet& sheet, const SheetPicture& picture, int left, int top) {
  // Pixels outside the sheet are dropped. Without the test on x, one past the right edge would
  // land at the start of the next row.
  const auto put = [&sheet](int x, int y, std::uint8_t grey) {
    if (x >= 0 && x < sheet.width && y >= 0 && y < sheet.height)
      sheet.grey[static_cast<std::size_t>(y) * sheet.width + x] = grey;
  };
  // The frame, then the thumbnail inside it.
  for (int x = 0; x < kSheetThumbnailWidth + 2; ++x) {
    put(left + x, top, kFrameGrey);
    put(left + x, top + kSheetThumbnailHeight + 1, kFrameGrey);
  }
  for (int y = 0; y < kSheetThumbnailHeight + 2; ++y) {
    put(left, top + y, kFrameGrey);
    put(left + kSheetThumbnailWidth + 1, top + y, kFrameGrey);
  }
  const Thumbnail thumbnail = ThumbnailOf(picture.picture, kSheetThumbnailWidth);
  for (int y = 0; y < thumbnail.height; ++y)
    for (int x = 0; x < thumbnail.width; ++x)
      put(left + 1 + x, top + 1 + y,
          thumbnail.grey[static_cast<std::size_t>(y) * thumbnail.width + x]);
  // The name centred under it, each glyph row twice.
  const std::string name = picture.name.substr(0, 12);
  // Characters are 8 pixels wide, so a name of 12 takes 96; half of the remaining width goes to
  // its left.
  const int nameLeft = left + 1 + (kSheetThumbnailWidth - 8 * static_cast<int>(name.size())) / 2;
  // Thumbnail height plus 2 reaches the first row below the frame, and 6 more rows separate it
  // from the name.
  const int nameTop = top + kSheetThumbnailHeight + 2 + 6;
  const auto& rom = platform::CharacterRom();
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The cast keeps a byte above 127 from becoming a negative index where char is signed.
    const platform::Glyph& glyph = rom[static_cast<unsigned char>(name[i])];
    // The highest bit of a glyph row is its leftmost pixel. Clear bits paint nothing and leave the
    // background.
    for (int row = 0; row < kSheetNameHeight; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if ((glyph[static_cast<std::size_t>(row / 2)] >> (7 - bit)) & 1)
          put(nameLeft + 8 * static_cast<int>(i) + bit, nameTop + row, kNameGrey);
  }
}

}  // namespace

Sheet SheetOf(const std::vector<SheetPicture>& pictures, int columns) {
  Sheet sheet;
  columns = std::clamp(columns, 1, kMostSheetColumns);
  const int count = static_cast<int>(std::min(pictures.size(), kMostSheetPictures));
  const int across = std::max(1, std::min(columns, count));
  // Division rounded up: 7 pictures in 3 columns need (7 + 2) / 3 = 3 rows. With 2 pictures,
  // across shrinks to 2 so that no column stays empty; with none, both are 1 and the sheet still
  // has a size.
  const int down = std::max(1, (count + columns - 1) / columns);
  sheet.width = kSheetGap + across * kSheetCellWidth;
  sheet.height = kSheetGap + down * kSheetCellHeight;
  sheet.grey.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
  // The cells fill row by row: in 3 columns, picture 4 goes to column 1 of row 1, both counted
  // from 0.
  for (int i = 0; i < count; ++i)
    Draw(sheet, pictures[static_cast<std::size_t>(i)], kSheetGap + (i % columns) * kSheetCellWidth,
         kSheetGap + (i / columns) * kSheetCellHeight);
  return sheet;
}

int MakeSheet(const SheetOptions& options, std::ostream& errors) {
  const auto say = [&errors](const fs::path& file, const std::string& why) {
    errors << "zumbrix: " << file.string() << ": " << why << "\n";
  };
  // Pictures past the most a sheet holds are counted, not kept.
  std::vector<Found> found;
  std::size_t count = 0;
  const auto add = [&found, &count](const std::string& hostName, std::string name,
                                    const platform::PictureBits& picture) {
    if (++count <= kMostSheetPictures)
      found.push_back({UpperCase(hostName) + '\0' + hostName, {std::move(name), picture}});
  };
  for (const fs::path& file : options.files) {
    std::error_code error;
    if (fs::is_directory(file, error)) {
      // As the viewer shows the folder as a drive.
      const platform::Disk disk(file, file);
      for (const std::string& name : platform::PictureFileNames(disk)) {
        // With the sheet full, one more name already means refusal, so the rest are counted for
        // the message without being loaded.
        if (count >= kMostSheetPictures) {
          ++count;
          continue;
        }
        const auto memory = platform::LoadedPicture(disk, name);
        if (!memory) continue;  // no longer a picture file
        // The host name decides the order, while the name inside the drive becomes the caption.
        add(disk.Resolve(name).filename().string(), name, platform::PictureOf(*memory));
      }
      continue;
    }
    platform::RegularFile opened;
    std::vector<std::uint8_t> bytes;
    int failure = opened.Open(file);
    // The read is capped, so the file's full size is passed on separately below to tell a picture
    // file from a longer file that starts like one.
    if (!failure) failure = opened.Read(platform::kMostMemoryImageBytes, bytes);
    if (failure) {
      say(file, "cannot read it: " + FileError(failure) + "; left out");
      continue;
    }
    const auto picture = PictureOfFile(bytes, opened.Size());
    if (!picture) {
      say(file, "not a picture file; left out");
      continue;
    }
    const std::string hostName = file.filename().string();
    add(hostName, DosName(platform::ShortName(hostName)), *picture);
  }
  if (found.empty()) {
    say(options.out, "no picture files to lay out; nothing written");
    return 1;
  }
  if (count > kMostSheetPictures) {
    say(options.out, std::to_string(count) + " picture files, more than a sheet holds (" +
                         std::to_string(kMostSheetPictures) + "); nothing written");
    return 1;
  }
  // A picture file is never replaced by a sheet (an OUT forgotten before
  // the files would be the first of them).
  {
    // An OUT that cannot be opened or read passes, as one that does not exist yet must. The inner
    // block ends the reader's lifetime before OUT is written.
    platform::RegularFile there;
    std::vector<std::uint8_t> bytes;
    if (there.Open(options.out) == 0 && there.Read(platform::kMostMemoryImageBytes, bytes) == 0 &&
        PictureOfFile(bytes, there.Size())) {
      say(options.out, "is a picture file, which a sheet never replaces; nothing written");
      return 1;
    }
  }
  // Files of the same name from different folders have equal keys; the stable sort keeps them in
  // the order they were found.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.order < b.order; });
  std::vector<SheetPicture> pictures;
  for (Found& f : found) pictures.push_back(std::move(f.picture));
  const Sheet sheet = SheetOf(pictures, options.columns);
  const std::vector<std::uint8_t> png = platform::EncodeGreyPng(
      sheet.grey, sheet.width, sheet.height, platform::PngCompression::kSmall);
  if (png.empty()) {
    say(options.out, "cannot encode the PNG");
    return 1;
  }
  if (const int error = platform::WriteWholeFile(options.out, png)) {
    say(options.out, "cannot write it: " + FileError(error));
    return 1;
  }
  return 0;
}

}  // namespace zumbrix
