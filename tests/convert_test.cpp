// zumbrix convert: pictures to PNG and back, PNG images of every kind fitted
// into the picture, and the errors.
#include "app/convert.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <random>
#include <sstream>

#include "tests/harness_runner.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader("\xFD\x00\xB8\x00\x00\x00\x40", 7);

// A picture file as the program writes it: random shown rows, zero gaps.
std::string RandomPictureFile(unsigned seed) {
  std::mt19937 random(seed);
  std::string memory(16384, '\0');
  for (int bank = 0; bank < 2; ++bank)
    for (int i = 0; i < 8000; ++i) memory[bank * 8192 + i] = static_cast<char>(random());
  return kHeader + memory;
}

// Pixel (x, y) of a picture file.
bool PicturePixel(const std::string& file, int x, int y) {
  const auto byte = static_cast<unsigned char>(file[7 + (y % 2) * 8192 + (y / 2) * 80 + x / 8]);
  return (byte >> (7 - x % 8)) & 1;
}

// A PNG written by libpng's simple interface in any of its formats.
std::string Png(int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& pixels,
                const std::vector<std::uint8_t>& colormap = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                            colormap.empty() ? nullptr : colormap.data());
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0,
                                        colormap.empty() ? nullptr : colormap.data()));
  bytes.resize(size);
  return bytes;
}

// A 16-bit grey PNG of 8-bit values (each v becomes v * 257), by libpng's
// full interface.
std::string Grey16Png(int width, int height, const std::vector<std::uint8_t>& values) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Marked as sRGB, as image programs write them; unmarked 16-bit samples
  // would be read as linear light.
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[2 * x] = row[2 * x + 1] = values[y * width + x];
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

struct Converted {
  int status;
  std::string errors;
  std::string out;  // the output file, empty when none was written
};

Converted Convert(const TempFolder& folder, const std::string& input, ConvertOptions options) {
  options.in = folder.path() / "in";
  options.out = folder.path() / "out";
  fs::remove(options.out);
  std::ofstream(options.in, std::ios::binary) << input;
  std::ostringstream errors;
  Converted c{zumbrix::Convert(options, errors), errors.str(), {}};
  if (fs::exists(options.out)) c.out = Slurp(options.out);
  return c;
}

TEST(Convert, PicturesGoToPngAndBackByteForByte) {
  TempFolder folder;
  const std::string picture = RandomPictureFile(7);
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display ? "as shown" : "1-bit");
    const Converted png = Convert(folder, picture, {.display = display});
    ASSERT_EQ(png.status, 0) << png.errors;
    ASSERT_EQ(png.out.substr(1, 3), "PNG");
    const Converted back = Convert(folder, png.out, {});
    ASSERT_EQ(back.status, 0) << back.errors;
    EXPECT_TRUE(back.out == picture);
  }
}

TEST(Convert, APngOfAnyKindIsFittedIntoThePictureAsItLooksOnTheScreen) {
  TempFolder folder;
  // A 320 x 240 ramp, dark on the left: at 4:3 it fills the screen, each
  // of its columns two picture columns wide.
  std::vector<std::uint8_t> ramp(320 * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ramp[y * 320 + x] = static_cast<std::uint8_t>(x * 255 / 319);
  std::vector<std::uint8_t> rgba;
  for (const auto v : ramp) rgba.insert(rgba.end(), {v, v, v, 255});
  std::vector<std::uint8_t> colormap;
  for (int i = 0; i < 256; ++i) colormap.insert(colormap.end(), 3, static_cast<std::uint8_t>(i));
  const std::string pngs[] = {
      Png(320, 240, PNG_FORMAT_GRAY, ramp),
      Png(320, 240, PNG_FORMAT_RGBA, rgba),
      Png(320, 240, PNG_FORMAT_RGB_COLORMAP, ramp, colormap),
      Grey16Png(320, 240, ramp),
  };
  for (const std::string& png : pngs) {
    const Converted c = Convert(folder, png, {.threshold = 100});
    ASSERT_EQ(c.status, 0) << c.errors;
    ASSERT_EQ(c.out.size(), 16391u);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        wrong += PicturePixel(c.out, x, y) != ((x / 2) * 255 / 319 >= 100);
    EXPECT_EQ(wrong, 0);
  }

  // Dithered, a flat grey gives its share of foreground, spread evenly.
  const Converted dithered =
      Convert(folder, Png(320, 240, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(320 * 240, 100)),
              {.dither = true});
  ASSERT_EQ(dithered.status, 0);
  int on = 0, onLeft = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      on += PicturePixel(dithered.out, x, y);
      onLeft += x < 320 && PicturePixel(dithered.out, x, y);
    }
  EXPECT_NEAR(on / (640.0 * 200), 100 / 255.0, 0.01);
  EXPECT_NEAR(onLeft * 2.0 / on, 1.0, 0.02);
  const Converted thresholded = Convert(
      folder, Png(320, 240, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(320 * 240, 100)), {});
  EXPECT_TRUE(thresholded.out == kHeader + std::string(16384, '\0'));

  // A tall white image stands in the middle, its look kept: 100 x 400 shows
  // 120 units wide at the screen's full height.
  const Converted tall = Convert(
      folder, Png(100, 400, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(100 * 400, 255)), {});
  ASSERT_EQ(tall.status, 0);
  int misplaced = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      misplaced += PicturePixel(tall.out, x, y) != (x >= 260 && x < 380);
  EXPECT_EQ(misplaced, 0);

  // Transparency lies over black.
  std::vector<std::uint8_t> clear;
  for (int i = 0; i < 64 * 48; ++i) clear.insert(clear.end(), {255, 255, 255, 0});
  EXPECT_TRUE(Convert(folder, Png(64, 48, PNG_FORMAT_RGBA, clear), {}).out ==
              kHeader + std::string(16384, '\0'));
}

TEST(Convert, ErrorsAreOneLineAndWriteNothing) {
  TempFolder folder;
  std::ofstream(folder.path() / "notes.txt") << "not a picture";
  std::ofstream(folder.path() / "pic", std::ios::binary) << RandomPictureFile(1);
  fs::create_directories(folder.path() / "taken");
  struct Case {
    fs::path in, out;
    const char* why;
  };
  const Case cases[] = {
      {folder.path() / "none.png", folder.path() / "o.png", "cannot read it"},
      {folder.path() / "notes.txt", folder.path() / "o.png", "neither a PNG nor a picture file"},
      {folder.path(), folder.path() / "o.png", "not a regular file"},
      {folder.path() / "pic", folder.path() / "no" / "o.png", "cannot write it"},
      {folder.path() / "pic", folder.path() / "taken", "cannot write it"},
  };
  for (const Case& c : cases) {
    std::ostringstream stream;
    EXPECT_EQ(zumbrix::Convert({.in = c.in, .out = c.out}, stream), 1) << c.why;
    const std::string errors = stream.str();
    EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_FALSE(fs::exists(folder.path() / "o.png"));
  }
  // Nothing but what was there: no temporary file left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 3);
  // On the command line: status 1 for these, 2 for a bad option.
  const std::string program = ZUMBRIX_BINARY;
  const auto in = [&folder](const char* name) {
    return " '" + (folder.path() / name).string() + "'";
  };
  EXPECT_EQ(Shell(program + " convert" + in("notes.txt") + in("x.png") + " 2>&1").status, 1);
  // A bad option, or options that contradict each other or do not apply.
  for (const char* options : {"--threshold 300", "--dither --threshold 10", "--colour 3"})
    EXPECT_EQ(Shell(program + " convert " + options + in("a") + in("b") + " 2>&1").status, 2)
        << options;
  EXPECT_FALSE(fs::exists(folder.path() / "x.png"));
  EXPECT_FALSE(fs::exists(folder.path() / "b"));
}

}  // namespace
}  // namespace zumbrix::testing
