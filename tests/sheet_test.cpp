// zumbrix sheet: picture files as thumbnails over their names, in the
// viewer's order, what is not a picture file left out, and nothing written
// when there is nothing to lay out or OUT is a picture file.
#include "app/sheet.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "app/thumbnail.h"
#include "platform/dos/memory_image.h"
#include "platform/pc/glyphs.h"
#include "tests/harness_runner.h"
#include "tests/png_image.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

platform::PictureBits Noise(unsigned seed) {
  std::mt19937 random(seed);
  platform::PictureBits picture{};
  for (auto& byte : picture) byte = static_cast<std::uint8_t>(random());
  return picture;
}

std::string PictureFile(const platform::PictureBits& picture) {
  const auto bytes =
      platform::MemoryImage(platform::DisplayMemoryOf(picture), 0, platform::kDisplayBytes);
  return {bytes.begin(), bytes.end()};
}

// Which pictures a sheet shows, cell by cell, and under which names: each
// cell's thumbnail compared with each picture's, each name with the glyphs.
struct Cell {
  int picture = -1;  // which of the pictures its thumbnail is; -1 none
  bool named = false;
};

std::vector<Cell> CellsOf(const Image& png, int columns, int count,
                          const std::vector<platform::PictureBits>& pictures,
                          const std::vector<std::string>& names) {
  std::vector<Thumbnail> thumbnails;
  for (const auto& p : pictures) thumbnails.push_back(ThumbnailOf(p, kSheetThumbnailWidth));
  std::vector<Cell> cells(static_cast<std::size_t>(count));
  const auto& rom = platform::CharacterRom();
  for (int i = 0; i < count; ++i) {
    const int left = kSheetGap + (i % columns) * kSheetCellWidth;
    const int top = kSheetGap + (i / columns) * kSheetCellHeight;
    for (std::size_t p = 0; p < thumbnails.size(); ++p) {
      bool same = true;
      for (int y = 0; y < kSheetThumbnailHeight && same; ++y)
        for (int x = 0; x < kSheetThumbnailWidth && same; ++x)
          same = png.At(left + 1 + x, top + 1 + y) ==
                 thumbnails[p].grey[static_cast<std::size_t>(y) * kSheetThumbnailWidth + x] *
                     0x010101u;
      if (same) cells[static_cast<std::size_t>(i)].picture = static_cast<int>(p);
    }
    const int p = cells[static_cast<std::size_t>(i)].picture;
    if (p < 0) continue;
    // The name, centred under the frame, every glyph row twice, light grey
    // on black.
    const std::string& name = names[static_cast<std::size_t>(p)];
    const int nameLeft = left + 1 + (kSheetThumbnailWidth - 8 * static_cast<int>(name.size())) / 2;
    const int nameTop = top + kSheetThumbnailHeight + 8;
    bool named = true;
    for (std::size_t c = 0; c < name.size(); ++c)
      for (int row = 0; row < 16; ++row)
        for (int bit = 0; bit < 8; ++bit) {
          const bool ink =
              (rom[static_cast<unsigned char>(name[c])][static_cast<std::size_t>(row / 2)] >>
               (7 - bit)) &
              1;
          named = named && png.At(nameLeft + 8 * static_cast<int>(c) + bit, nameTop + row) ==
                               (ink ? 0xAAAAAAu : 0u);
        }
    cells[static_cast<std::size_t>(i)].named = named;
  }
  return cells;
}

TEST(Sheet, LaysOutAFolderAndFilesInTheViewersOrderUnderTheirNames) {
  TempFolder folder;
  const fs::path disk = folder.path() / "disk";
  fs::create_directories(disk / "inner");
  // The viewer's order is by name, letter case aside: apple, Bear, cat,
  // then a long name under its short one.
  const std::vector<std::string> hostNames = {"cat.pic", "Bear.PIC", "apple.pic",
                                              "a long name.pic"};
  const std::vector<std::string> shown = {"CAT.PIC", "BEAR.PIC", "APPLE.PIC", "ALONGN~1.PIC"};
  std::vector<platform::PictureBits> pictures;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    pictures.push_back(Noise(static_cast<unsigned>(i + 1)));
    std::ofstream(disk / hostNames[i], std::ios::binary) << PictureFile(pictures.back());
  }
  // Passed over as the viewer passes them: other files, a folder's pictures.
  std::ofstream(disk / "notes.txt") << "no picture";
  std::ofstream(disk / "inner" / "deep.pic", std::ios::binary) << PictureFile(Noise(9));
  // A file named on its own, outside: "zebra" comes last; a file named
  // that is not a picture file is left out with a line.
  pictures.push_back(Noise(5));
  std::ofstream(folder.path() / "zebra", std::ios::binary) << PictureFile(pictures.back());
  std::ofstream(folder.path() / "readme", std::ios::binary) << "not a picture";

  const fs::path out = folder.path() / "sheet.png";
  std::ostringstream errors;
  ASSERT_EQ(MakeSheet({.out = out,
                       .files = {folder.path() / "zebra", disk, folder.path() / "readme"},
                       .columns = 2},
                      errors),
            0)
      << errors.str();
  EXPECT_EQ(errors.str(),
            "zumbrix: " + (folder.path() / "readme").string() + ": not a picture file; left out\n");
  const Image png = ReadPng(out);
  ASSERT_EQ(png.width, kSheetGap + 2 * kSheetCellWidth);
  ASSERT_EQ(png.height, kSheetGap + 3 * kSheetCellHeight);
  std::vector<std::string> names = shown;
  names.push_back("ZEBRA");
  const std::vector<Cell> cells = CellsOf(png, 2, 6, pictures, names);
  const int order[] = {3, 2, 1, 0, 4};  // ALONGN~1, APPLE, BEAR, CAT, ZEBRA
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[static_cast<std::size_t>(i)].picture, order[i]) << "cell " << i;
    EXPECT_TRUE(cells[static_cast<std::size_t>(i)].named) << "cell " << i;
  }
  // The last cell is empty, black; each thumbnail is framed in dark grey.
  EXPECT_EQ(cells[5].picture, -1);
  EXPECT_EQ(png.At(kSheetGap + kSheetCellWidth + 50, kSheetGap + 2 * kSheetCellHeight + 50), 0u);
  EXPECT_EQ(png.At(kSheetGap, kSheetGap), 0x555555u);
  EXPECT_EQ(png.At(kSheetGap + kSheetThumbnailWidth + 1, kSheetGap + kSheetThumbnailHeight + 1),
            0x555555u);
}

TEST(Sheet, WritesNothingWithoutPicturesOrOverAPictureFile) {
  TempFolder folder;
  const fs::path picture = folder.path() / "house.pic", other = folder.path() / "other.pic";
  std::ofstream(picture, std::ios::binary) << PictureFile(Noise(1));
  std::ofstream(other, std::ios::binary) << PictureFile(Noise(2));
  const std::string house = Slurp(picture);
  fs::create_directories(folder.path() / "empty");
  std::ofstream(folder.path() / "text") << "not a picture";
  const fs::path out = folder.path() / "sheet.png";
  struct Case {
    const char* what;
    SheetOptions options;
    const char* why;
  };
  const Case cases[] = {
      {"nothing but an empty folder",
       {.out = out, .files = {folder.path() / "empty"}},
       "no picture files"},
      {"nothing but other files",
       {.out = out, .files = {folder.path() / "text", folder.path() / "missing"}},
       "no picture files"},
      {"OUT forgotten: the first picture file",
       {.out = picture, .files = {other}},
       "is a picture file"},
      {"OUT a folder", {.out = folder.path() / "empty", .files = {other}}, "cannot write it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream errors;
    EXPECT_EQ(MakeSheet(c.options, errors), 1);
    const std::string said = errors.str();
    EXPECT_NE(said.rfind(c.why), std::string::npos) << said;
    // The last line says why; the lines before it, what was left out.
    EXPECT_EQ(said.back(), '\n');
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_TRUE(Slurp(picture) == house);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 4);

  // More pictures than a sheet holds: refused, counted, not kept.
  const fs::path many = folder.path() / "many";
  fs::create_directories(many);
  const std::string file = PictureFile(Noise(3));
  for (std::size_t i = 0; i <= kMostSheetPictures; ++i)
    std::ofstream(many / (std::to_string(i) + ".PIC"), std::ios::binary) << file;
  std::ostringstream errors;
  EXPECT_EQ(MakeSheet({.out = out, .files = {many}}, errors), 1);
  EXPECT_NE(errors.str().find(std::to_string(kMostSheetPictures + 1) + " picture files"),
            std::string::npos)
      << errors.str();
  EXPECT_FALSE(fs::exists(out));

  // On the command line: 0 and the sheet, 1 for these, 2 for a bad one.
  const std::string program = ZUMBRIX_BINARY;
  const auto word = [](const fs::path& path) { return " '" + path.string() + "'"; };
  const CommandResult made = Shell(program + " sheet" + word(out) + word(other) + " 2>&1");
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(ReadPng(out).width, kSheetGap + kSheetCellWidth);
  fs::remove(out);
  EXPECT_EQ(Shell(program + " sheet" + word(out) + word(folder.path() / "text") + " 2>&1").status,
            1);
  for (const char* options : {"--columns 0", "--columns 17", "--columns x"})
    EXPECT_EQ(Shell(program + " sheet " + options + word(out) + word(other) + " 2>&1").status, 2)
        << options;
  EXPECT_EQ(Shell(program + " sheet" + word(out) + " 2>&1").status, 2) << "no FILE";
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace zumbrix::testing
