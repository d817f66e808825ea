/*
 * Draws a simulated display adapter into a pixel buffer and compares the result, pixel by pixel,
 * with character glyphs and fixed colours. The fixture's tests fill adapter memory, call Render
 * and then check cells or single pixels, so one buffer carries each drawing to its checks. The
 * remaining tests stand apart: they check blink timing, reading the screen back as text, and
 * writing pixels to a PNG that libpng then decodes.
 */
#include "platform/pc/render.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/png.h"
#include "platform/pc/glyphs.h"

namespace zumbrix::platform {
namespace {

constexpr Rgb kBlack = 0x000000;
constexpr Rgb kBlue = 0x0000AA;
constexpr Rgb kRed = 0xAA0000;
constexpr Rgb kLightRed = 0xFF5555;
constexpr Rgb kYellow = 0xFFFF55;

class RenderTest : public ::testing::Test {
 protected:
  // The buffer starts in a colour no test expects, so a checked pixel that RenderScreen fails to
  // paint is caught. The cursor is off so that it cannot disturb tests about text.
  RenderTest() : pixels_(kScreenWidth * kScreenHeight, 0x123456) { adapter_.cursorVisible = false; }

  // Puts `code` with `attribute` into the text cell at (row, column), 1-based.
  void Put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
    // A cell is two bytes, code then attribute: with 80 columns, (2, 3) gives (80 + 2) * 2 = 164.
    // The column count is read here, so a test must set it before calling Put.
    const int at = ((row - 1) * adapter_.columns + (column - 1)) * 2;
    adapter_.memory[at] = code;
    adapter_.memory[at + 1] = attribute;
  }

  void Render(BlinkPhase phase = {}) {
    // A fixed-size span needs a vector of exactly that many elements, which the constructor
    // provides.
    RenderScreen(adapter_, phase, std::span<Rgb, kScreenWidth * kScreenHeight>(pixels_));
  }

  Rgb At(int x, int y) const { return pixels_[y * kScreenWidth + x]; }

  // Every pixel of the 8 x 8 text cell (row, column) as ink or background of
  // `glyph`; `scale` is the width of one glyph pixel on the screen.
  void ExpectCell(int row, int column, const Glyph& glyph, Rgb ink, Rgb paper, int scale = 1) {
    for (int line = 0; line < 8; ++line) {
      for (int x = 0; x < 8 * scale; ++x) {
        // Bit 7 is the leftmost glyph pixel. At scale 2, x = 2 and x = 3 both test 0x40.
        const bool set = (glyph[line] & (0x80 >> (x / scale))) != 0;
        // ASSERT leaves only this helper, so a bad cell is reported once and the test goes on to
        // its next cell.
        ASSERT_EQ(At((column - 1) * 8 * scale + x, (row - 1) * 8 + line), set ? ink : paper)
            << "cell " << row << "," << column << " line " << line << " x " << x;
      }
    }
  }

  Adapter adapter_;
  std::vector<Rgb> pixels_;
};

TEST_F(RenderTest, TextCellInItsAttributeColours) {
  Put(2, 3, 'A', 0x1E);  // yellow on blue
  Put(2, 4, 'g', 0x4C);  // light red on red
  Render();
  ExpectCell(2, 3, CharacterRom()['A'], kYellow, kBlue);
  ExpectCell(2, 4, CharacterRom()['g'], kLightRed, kRed);
  // A cell nobody wrote is black on black, so this holds whatever glyph its code selects.
  ExpectCell(1, 1, Glyph{}, kBlack, kBlack);
  EXPECT_EQ(At(639, 199), kBlack);
}

TEST_F(RenderTest, BlinkingCharacterHiddenInTheOffPhase) {
  Put(1, 1, 'A', 0x9E);  // blinking yellow on blue
  Put(1, 2, 'A', 0x1E);  // the same, not blinking
  Render({.charactersShown = false, .cursorShown = true});
  ExpectCell(1, 1, Glyph{}, kYellow, kBlue);
  ExpectCell(1, 2, CharacterRom()['A'], kYellow, kBlue);
  // The same memory is drawn again, so the character must come back through the phase argument
  // alone.
  Render({.charactersShown = true, .cursorShown = true});
  // Bit 7 is blink, not a brighter background.
  ExpectCell(1, 1, CharacterRom()['A'], kYellow, kBlue);
}

TEST_F(RenderTest, FortyColumnsDrawnDoubleWidth) {
  adapter_.columns = 40;
  Put(1, 1, 'A', 0x0E);
  Put(25, 40, 'W', 0x1F);
  Render();
  ExpectCell(1, 1, CharacterRom()['A'], kYellow, kBlack, 2);
  ExpectCell(1, 2, Glyph{}, kBlack, kBlack, 2);
  // The last cell spans x 624 to 639, so this also proves that double width ends exactly at the
  // screen edge.
  ExpectCell(25, 40, CharacterRom()['W'], 0xFFFFFF, kBlue, 2);
}

struct CursorCase {
  int first;
  int last;
  int shownFrom;  // scan lines shown, shownFrom..shownTo; none when shownFrom > shownTo
  int shownTo;
};

TEST_F(RenderTest, CursorScanLines) {
  const CursorCase cases[] = {
      {1, 31, 1, 7},   // a block over the lines the cell has
      {14, 14, 1, 0},  // starts below the cell: nothing
      {31, 31, 1, 0},  //
      {6, 7, 6, 7},    // the usual underline
      {0, 0, 0, 0},    //
      {5, 3, 1, 0},    // first after last: nothing
  };
  // A space has no ink of its own, so any foreground pixel in the cell belongs to the cursor.
  Put(3, 5, ' ', 0x1E);
  adapter_.row = 3;
  adapter_.column = 5;
  adapter_.cursorVisible = true;
  for (const auto& c : cases) {
    adapter_.cursorFirst = c.first;
    adapter_.cursorLast = c.last;
    Render();
    Glyph expected{};
    for (int line = c.shownFrom; line <= c.shownTo; ++line) expected[line] = 0xFF;
    SCOPED_TRACE("cursor " + std::to_string(c.first) + ".." + std::to_string(c.last));
    // Drawn in the cell's foreground colour over its background.
    ExpectCell(3, 5, expected, kYellow, kBlue);
  }
}

TEST_F(RenderTest, CursorHiddenWhenInvisibleOrInTheOffPhase) {
  Put(1, 1, ' ', 0x1E);
  // The cursor covers all eight lines, so a leak on any line would show. Each of the two switches
  // is then turned off alone.
  adapter_.cursorFirst = 0;
  adapter_.cursorLast = 7;
  adapter_.cursorVisible = false;
  Render();
  ExpectCell(1, 1, Glyph{}, kYellow, kBlue);
  adapter_.cursorVisible = true;
  Render({.charactersShown = true, .cursorShown = false});
  ExpectCell(1, 1, Glyph{}, kYellow, kBlue);
}

TEST_F(RenderTest, CursorBehindTheLastColumnShownInTheLastColumn) {
  Put(24, 80, 'X', 0x0C);
  adapter_.row = 24;
  adapter_.column = 81;  // pending wrap
  adapter_.cursorVisible = true;
  adapter_.cursorFirst = 7;
  adapter_.cursorLast = 7;
  Render();
  Glyph expected = CharacterRom()['X'];
  expected[7] = 0xFF;
  ExpectCell(24, 80, expected, kLightRed, kBlack);
}

TEST_F(RenderTest, GraphicsPixelsInTheColourSelectShade) {
  adapter_.mode = 2;
  adapter_.colourSelect = 0x1C;  // only bits 0-3 count: light red
  adapter_.memory[Adapter::PixelByte(0, 0)] = 0x80;
  adapter_.memory[Adapter::PixelByte(639, 199)] |= Adapter::PixelMask(639);
  adapter_.memory[Adapter::PixelByte(13, 1)] |= Adapter::PixelMask(13);
  Render();
  EXPECT_EQ(At(0, 0), kLightRed);
  EXPECT_EQ(At(1, 0), kBlack);
  EXPECT_EQ(At(639, 199), kLightRed);
  EXPECT_EQ(At(13, 1), kLightRed);
  EXPECT_EQ(At(13, 0), kBlack);  // odd rows live in the second bank
  EXPECT_EQ(At(12, 1), kBlack);
  // Memory stays untouched: the colour of set pixels comes from this register at drawing time, not
  // from what is stored.
  adapter_.colourSelect = 4;
  Render();
  EXPECT_EQ(At(13, 1), kRed);
}

TEST_F(RenderTest, FourColourModeDoublesEachPixel) {
  adapter_.mode = 1;
  // Two bits make a pixel, highest pair first: 00, 01, 10, 11 give colours 0 to 3 from left to
  // right.
  adapter_.memory[Adapter::PixelByte(0, 1)] = 0b00011011;
  Render();
  const Rgb expected[] = {kBlack, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(At(2 * p, 1), expected[p]) << p;
    EXPECT_EQ(At(2 * p + 1, 1), expected[p]) << p;
  }
  EXPECT_EQ(At(0, 0), kBlack);
}

struct BlinkCase {
  double ms;
  bool charactersShown;
  bool cursorShown;
};

// The cases sit on either side of each change at about 60 frames a second: 133.3 ms is still frame
// 7, 133.4 ms is frame 8. The whole pattern repeats after 32 frames.
TEST(BlinkPhaseTest, CursorEveryEightFramesCharactersEverySixteen) {
  const BlinkCase cases[] = {
      {0, true, true},       {133.3, true, true},  // frame 7
      {133.4, true, false},                        // frame 8
      {266.6, true, false},                        // frame 15
      {266.7, false, true},                        // frame 16
      {400.0, false, false},                       // frame 24
      {533.4, true, true},                         // frame 32
  };
  for (const auto& c : cases) {
    const BlinkPhase phase = BlinkPhaseAt(c.ms);
    EXPECT_EQ(phase.charactersShown, c.charactersShown) << c.ms << " ms";
    EXPECT_EQ(phase.cursorShown, c.cursorShown) << c.ms << " ms";
  }
}

TEST(ScreenTextTest, FortyColumnTextScreen) {
  Adapter adapter;
  adapter.columns = 40;
  const std::uint8_t row1[] = {'H', 'i', 0, 1, 205, 127, 255};
  // Only the code bytes are set. Codes 0 and 255 both look blank but must read differently, as a
  // space and a no-break space.
  for (int i = 0; i < 7; ++i) adapter.memory[i * 2] = row1[i];
  adapter.memory[(24 * 40 + 39) * 2] = 'Z';  // last cell of row 25
  const std::string text = ScreenText(adapter);

  std::string blank(40, ' ');
  // Seven characters and 33 spaces fill the 40 columns. Some take several bytes in UTF-8, so the
  // line is longer than 40 bytes.
  std::string expected = "Hi ☺═⌂\u00A0" + std::string(33, ' ') + "\n";
  for (int row = 2; row <= 24; ++row) expected += blank + "\n";
  expected += std::string(39, ' ') + "Z\n";
  EXPECT_EQ(text, expected);
}

TEST(ScreenTextTest, GraphicsCellsReadAsTheirGlyphs) {
  Adapter adapter;
  adapter.mode = 2;
  adapter.columns = 80;
  const auto put = [&](int row, int column, const Glyph& g) {
    for (int line = 0; line < 8; ++line) {
      // At one bit per pixel a glyph line is exactly one byte, and PixelByte finds the bank for
      // each row.
      adapter.memory[Adapter::PixelByte((column - 1) * 8, (row - 1) * 8 + line)] = g[line];
    }
  };
  put(1, 1, CharacterRom()['O']);
  put(1, 2, CharacterRom()['k']);
  put(1, 80, CharacterRom()[201]);
  Glyph smudged = CharacterRom()['A'];
  // One flipped pixel is enough to spoil the match, and the cell must then read as a space.
  smudged[0] ^= 0x01;
  put(25, 1, smudged);  // matches no glyph
  const std::string text = ScreenText(adapter);
  const std::string firstLine = text.substr(0, text.find('\n'));
  EXPECT_EQ(firstLine, "Ok" + std::string(77, ' ') + "╔");
  // The search starts before the final newline, so it finds the end of row 24 and the rest is row
  // 25.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), std::string(80, ' ') + "\n");
}

TEST(PngTest, WrittenPixelsReadBack) {
  std::vector<Rgb> pixels(kScreenWidth * kScreenHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The multiplier is odd, so no two pixels get the same 24-bit value and a shifted or swapped
    // pixel cannot go unnoticed.
    pixels[i] = static_cast<Rgb>((i * 2654435761u) & 0xFFFFFF);
  }
  const auto file = std::filesystem::path(::testing::TempDir()) / "zumbrix_png_test.png";
  ASSERT_TRUE(WritePng(file, pixels, kScreenWidth, kScreenHeight));

  png_image image{};
  // libpng's simplified API refuses an image whose version is not set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, file.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kScreenWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kScreenHeight));
  // Stored as 8-bit RGB without alpha.
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  // This selects the output layout and must precede PNG_IMAGE_SIZE, which depends on it. The loop
  // below relies on three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, so pixel i starts at byte i * 3.
  ASSERT_NE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr), 0) << image.message;
  std::filesystem::remove(file);

  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Red comes first in the file but is the high byte of Rgb: pixel 1 is 0x3779B1, stored as 37,
    // 79, B1.
    const Rgb read = (bytes[i * 3] << 16) | (bytes[i * 3 + 1] << 8) | bytes[i * 3 + 2];
    ASSERT_EQ(read, pixels[i]) << "pixel " << i;
  }
}

TEST(PngTest, UnwritableFileFails) {
  const std::vector<Rgb> pixels(4, 0xFFFFFF);
  // Four pixels do fit 2 x 2, so only the absent directory can make this fail.
  EXPECT_FALSE(WritePng(std::filesystem::path(::testing::TempDir()) / "no such dir" / "x.png",
                        pixels, 2, 2));
  // Here the path is usable, but 4 x 4 needs 16 pixels and only four are given.
  EXPECT_FALSE(WritePng(std::filesystem::path(::testing::TempDir()) / "short.png", pixels, 4, 4));
}

}  // namespace
}  // namespace zumbrix::platform
