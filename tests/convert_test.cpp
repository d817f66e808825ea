// zumbrix convert: pictures out as PNG and PBM and back, images of every
// kind read (the same picture back from each lossless one), other sizes
// fitted by their look, hostile, cut short and huge images refused, and the
// errors.
#include "app/convert.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <random>
#include <sstream>

#include "tests/harness_runner.h"
#include "tests/image_files.h"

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

// A grey PNG of 8-bit values by libpng's full interface, 8 bits deep or 16
// (each v becomes v * 257), with whatever chunks `mark` sets on its info.
template <typename Mark>
std::string GreyPngWith(int width, int height, int depth, const std::vector<std::uint8_t>& values,
                        Mark&& mark) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  mark(png, info);
  png_write_info(png, info);
  const int bytesPerValue = depth / 8;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * bytesPerValue);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bytesPerValue; ++b)
        row[static_cast<std::size_t>(x) * bytesPerValue + b] = values[y * width + x];
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// A 16-bit grey PNG, marked as sRGB or, as many programs write them, not at
// all.
std::string Grey16Png(int width, int height, const std::vector<std::uint8_t>& values,
                      bool markedSrgb = true) {
  return GreyPngWith(width, height, 16, values, [&](png_structp png, png_infop info) {
    if (markedSrgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  });
}

// An 8-bit grey PNG whose pixels are marked `across` to `down` in shape
// (pHYs): 12 to 5 is 2.4 times as tall as wide.
std::string MarkedGreyPng(int width, int height, const std::vector<std::uint8_t>& values,
                          png_uint_32 across, png_uint_32 down) {
  return GreyPngWith(width, height, 8, values, [&](png_structp png, png_infop info) {
    png_set_pHYs(png, info, across, down, PNG_RESOLUTION_UNKNOWN);
  });
}

// The picture of a picture file as grey pixels, 640 x 200: 255 foreground.
std::vector<std::uint8_t> GreyOf(const std::string& pictureFile) {
  std::vector<std::uint8_t> grey(640 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) grey[y * 640 + x] = PicturePixel(pictureFile, x, y) ? 255 : 0;
  return grey;
}

struct Converted {
  int status;
  std::string errors;
  std::string out;  // the output file, empty when none was written
};

Converted Convert(const TempFolder& folder, const std::string& input, ConvertOptions options,
                  const std::string& outName = "out") {
  options.in = folder.path() / "in";
  options.out = folder.path() / outName;
  fs::remove(options.out);
  std::ofstream(options.in, std::ios::binary) << input;
  std::ostringstream errors;
  Converted c{zumbrix::Convert(options, errors), errors.str(), {}};
  if (fs::exists(options.out)) c.out = Slurp(options.out);
  return c;
}

const std::string kPbmHeader = "P4\n640 200\n";

TEST(Convert, PicturesGoOutAsPngOrPbmAndComeBackTheSame) {
  TempFolder folder;
  const std::string picture = RandomPictureFile(7);
  const struct {
    const char* what;
    ConvertOptions options;
    const char* outName;
    const char* starts;
  } cases[] = {
      {"1-bit PNG", {}, "out", "\x89PNG"},
      {"as shown", {.display = true}, "out", "\x89PNG"},
      {"PNG by name", {}, "OUT.Png", "\x89PNG"},
      {"PBM by --to", {.to = ConvertTarget::kPbm}, "out", "P4\n"},
      {"PBM by name", {}, "out.PBM", "P4\n"},
      {"--to over the name", {.to = ConvertTarget::kPng}, "out.pbm", "\x89PNG"},
      {"--display over the name", {.display = true}, "out.pbm", "\x89PNG"},
      {"a picture file by --to", {.to = ConvertTarget::kPicture}, "out.png", "\xFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Converted out = Convert(folder, picture, c.options, c.outName);
    ASSERT_EQ(out.status, 0) << out.errors;
    ASSERT_TRUE(out.out.starts_with(c.starts));
    const Converted back = Convert(folder, out.out, {.to = ConvertTarget::kPicture});
    ASSERT_EQ(back.status, 0) << back.errors;
    EXPECT_TRUE(back.out == picture);
  }
  // A PBM's bits are ink: the foreground, white, is 0.
  const Converted pbm = Convert(folder, picture, {.to = ConvertTarget::kPbm});
  ASSERT_EQ(pbm.out.size(), kPbmHeader.size() + 80 * 200);
  EXPECT_EQ(pbm.out.substr(0, kPbmHeader.size()), kPbmHeader);
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const auto byte = static_cast<unsigned char>(pbm.out[kPbmHeader.size() + y * 80 + x / 8]);
      wrong += ((byte >> (7 - x % 8)) & 1) == PicturePixel(picture, x, y);
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Convert, EveryKindOfImageOfThePictureComesBackAsThePicture) {
  TempFolder folder;
  // 640 x 200 images, pixel for pixel, whatever shape of pixel they state or
  // lack: none of them says 2.4 times as tall as wide.
  const std::string picture = RandomPictureFile(11);
  const std::vector<std::uint8_t> grey = GreyOf(picture);
  std::vector<std::pair<std::string, std::string>> images;
  for (const char* kind : kLosslessKinds)
    images.emplace_back(kind, ImageFile(kind, 640, 200, grey));
  images.emplace_back("PNG by libpng", Png(640, 200, PNG_FORMAT_GRAY, grey));
  images.emplace_back("PNG of square pixels", MarkedGreyPng(640, 200, grey, 1, 1));
  for (const auto& [kind, image] : images) {
    SCOPED_TRACE(kind);
    for (const bool dither : {false, true}) {
      const Converted c = Convert(folder, image, {.dither = dither});
      ASSERT_EQ(c.status, 0) << c.errors;
      EXPECT_TRUE(c.out == picture);
    }
  }
  // JPEG is lossy: a drawing of large shapes comes back but for a few edge
  // pixels.
  std::string shapes = kHeader + std::string(16384, '\0');
  std::vector<std::uint8_t> shapesGrey(640 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x / 40 + y / 25) % 2) {
        shapesGrey[y * 640 + x] = 255;
        shapes[7 + (y % 2) * 8192 + (y / 2) * 80 + x / 8] |= static_cast<char>(0x80 >> (x % 8));
      }
  const Converted jpeg = Convert(folder, ImageFile("JPEG", 640, 200, shapesGrey), {});
  ASSERT_EQ(jpeg.status, 0) << jpeg.errors;
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      wrong += PicturePixel(jpeg.out, x, y) != PicturePixel(shapes, x, y);
  EXPECT_LT(wrong, 640 * 200 / 200);

  // The first frame of a GIF, the first page of a TIFF, is the image: a
  // second one, black, is not read.
  for (const char* kind : {"GIF", "TIFF"}) {
    SCOPED_TRACE(kind);
    const Converted first = Convert(folder,
                                    ImageFile(kind, 64, 48, std::vector<std::uint8_t>(64 * 48, 255),
                                              {std::vector<std::uint8_t>(64 * 48, 0)}),
                                    {});
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(std::count(first.out.begin() + 7, first.out.end(), '\xFF'), 16000);
  }
}

TEST(Convert, ImagesOfOtherSizesAreFittedByTheirLook) {
  TempFolder folder;
  // A 320 x 240 ramp, dark on the left: at 4:3 it fills the screen, each
  // of its columns two picture columns wide, light from column 252 on (the
  // resampling filter may blur the step by a column either way).
  std::vector<std::uint8_t> ramp(320 * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ramp[y * 320 + x] = static_cast<std::uint8_t>(x * 255 / 319);
  std::vector<std::uint8_t> rgba;
  for (const auto v : ramp) rgba.insert(rgba.end(), {v, v, v, 255});
  std::vector<std::uint8_t> colormap;
  for (int i = 0; i < 256; ++i) colormap.insert(colormap.end(), 3, static_cast<std::uint8_t>(i));
  std::vector<std::pair<std::string, std::string>> images = {
      {"grey PNG", Png(320, 240, PNG_FORMAT_GRAY, ramp)},
      {"RGBA PNG", Png(320, 240, PNG_FORMAT_RGBA, rgba)},
      {"palette PNG", Png(320, 240, PNG_FORMAT_RGB_COLORMAP, ramp, colormap)},
      {"16-bit PNG", Grey16Png(320, 240, ramp)},
      {"JPEG", ImageFile("JPEG", 320, 240, ramp)}};
  // PBM holds black and white alone: the ramp's light half, from its column
  // 161 (picture column 322) on.
  std::vector<std::uint8_t> halves(ramp.size());
  for (std::size_t i = 0; i < ramp.size(); ++i) halves[i] = ramp[i] >= 128 ? 255 : 0;
  for (const char* kind : kLosslessKinds)
    images.emplace_back(kind,
                        ImageFile(kind, 320, 240, kind == std::string("PBM") ? halves : ramp));
  for (const auto& [kind, image] : images) {
    SCOPED_TRACE(kind);
    // GIF's 256 colours and JPEG's losses may move the step a little.
    const int step = kind == "PBM" ? 322 : 252;
    const int blur = kind == "GIF" || kind == "JPEG" ? 6 : 2;
    const Converted c = Convert(folder, image, {.threshold = 100});
    ASSERT_EQ(c.status, 0) << c.errors;
    ASSERT_EQ(c.out.size(), 16391u);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (std::abs(x - step) > blur) wrong += PicturePixel(c.out, x, y) != (x >= step);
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

  // White images in their place, their look kept: 100 x 400 shows 120 units
  // wide at the screen's full height; 320 x 100 of square pixels is the
  // whole width and 83 rows (2.4 times fewer than 200), centred; marked 2.4
  // times as tall as wide, it fills the picture.
  const struct {
    const char* what;
    std::string image;
    int left, top, width, height;
  } placed[] = {
      {"tall", Png(100, 400, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(100 * 400, 255)), 260, 0,
       120, 200},
      {"square pixels", MarkedGreyPng(320, 100, std::vector<std::uint8_t>(320 * 100, 255), 1, 1), 0,
       58, 640, 83},
      {"tall pixels", MarkedGreyPng(320, 100, std::vector<std::uint8_t>(320 * 100, 255), 12, 5), 0,
       0, 640, 200},
  };
  for (const auto& p : placed) {
    SCOPED_TRACE(p.what);
    const Converted c = Convert(folder, p.image, {});
    ASSERT_EQ(c.status, 0) << c.errors;
    int misplaced = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        misplaced += PicturePixel(c.out, x, y) !=
                     (x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height);
    EXPECT_EQ(misplaced, 0);
  }

  // Transparency lies over black.
  std::vector<std::uint8_t> clear;
  for (int i = 0; i < 64 * 48; ++i) clear.insert(clear.end(), {255, 255, 255, 0});
  EXPECT_TRUE(Convert(folder, Png(64, 48, PNG_FORMAT_RGBA, clear), {}).out ==
              kHeader + std::string(16384, '\0'));
}

TEST(Convert, SixteenBitSamplesAreReadAsEightBitOnesAre) {
  // Grey 100 of 255 in 8 bits, and 0x6464 in 16, marked sRGB or not at all:
  // each the same grey, under the default threshold and at it.
  TempFolder folder;
  const std::vector<std::uint8_t> grey(64 * 48, 100);
  const std::string images[] = {Png(64, 48, PNG_FORMAT_GRAY, grey), Grey16Png(64, 48, grey, true),
                                Grey16Png(64, 48, grey, false)};
  for (const std::string& image : images) {
    const Converted below = Convert(folder, image, {});
    ASSERT_EQ(below.status, 0) << below.errors;
    EXPECT_TRUE(below.out == kHeader + std::string(16384, '\0'));
    const Converted at = Convert(folder, image, {.threshold = 100});
    ASSERT_EQ(at.status, 0) << at.errors;
    EXPECT_EQ(std::count(at.out.begin() + 7, at.out.end(), '\xFF'), 16000);
  }
}

TEST(Convert, HostileCutShortAndHugeImagesAreRefusedWithOneLine) {
  TempFolder folder;
  // Noise, which no kind compresses much: a file cut short has lost pixels.
  std::mt19937 random(3);
  std::vector<std::uint8_t> noise(160 * 120);
  for (auto& v : noise) v = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> small(16 * 12);
  for (auto& v : small) v = static_cast<std::uint8_t>(random());
  std::vector<std::string> kinds(std::begin(kLosslessKinds), std::end(kLosslessKinds));
  kinds.push_back("JPEG");
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    const std::string image = ImageFile(kind.c_str(), 160, 120, noise);
    // A bomb: a file of a few hundred bytes that declares billions of pixels.
    const std::string bomb =
        DeclaringHugeSize(kind.c_str(), ImageFile(kind.c_str(), 16, 12, small));
    EXPECT_LT(bomb.size(), 2000u);
    ASSERT_EQ(Convert(folder, image, {}).status, 0);
    std::string garbage = image.substr(0, 4);
    for (int i = 0; i < 4000; ++i) garbage += static_cast<char>(random());
    const struct {
      const char* what;
      std::string bytes;
      const char* why;
    } refused[] = {
        {"cut short", image.substr(0, image.size() / 2), "cannot read the image"},
        {"declaring a huge size", bomb, "too large"},
    };
    for (const auto& f : refused) {
      SCOPED_TRACE(f.what);
      const Converted c = Convert(folder, f.bytes, {});
      EXPECT_EQ(c.status, 1);
      EXPECT_NE(c.errors.find(f.why), std::string::npos) << c.errors;
      EXPECT_EQ(std::count(c.errors.begin(), c.errors.end(), '\n'), 1) << c.errors;
      EXPECT_TRUE(c.out.empty());
    }
    // Noise after a kind's first bytes is refused, or read as some image
    // (a PBM's reader takes what digits it finds): a whole picture file or
    // nothing.
    SCOPED_TRACE("its start, then noise");
    const Converted c = Convert(folder, garbage, {});
    if (c.status == 0) {
      EXPECT_EQ(c.out.size(), 16391u);
    } else {
      EXPECT_EQ(c.status, 1);
      EXPECT_EQ(std::count(c.errors.begin(), c.errors.end(), '\n'), 1) << c.errors;
      EXPECT_TRUE(c.out.empty());
    }
  }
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
      {folder.path() / "notes.txt", folder.path() / "o.png",
       "neither a picture file nor an image (PNG, JPEG, GIF, BMP, WebP, TIFF, PBM, PGM or PPM)"},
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
  // On the command line, handed to the conversion program: status 0 and the
  // file, 1 for these, 2 for a bad option.
  const std::string program = ZUMBRIX_BINARY;
  const auto in = [&folder](const char* name) {
    return " '" + (folder.path() / name).string() + "'";
  };
  const CommandResult made = Shell(program + " convert --to pbm" + in("pic") + in("x") + " 2>&1");
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(Slurp(folder.path() / "x").starts_with(kPbmHeader));
  fs::remove(folder.path() / "x");
  EXPECT_EQ(Shell(program + " convert" + in("notes.txt") + in("x.png") + " 2>&1").status, 1);
  // A bad option, or options that contradict each other or do not apply.
  for (const char* options : {"--threshold 300", "--dither --threshold 10", "--colour 3",
                              "--to gif", "--display --to png"})
    EXPECT_EQ(Shell(program + " convert " + options + in("a") + in("b") + " 2>&1").status, 2)
        << options;
  EXPECT_FALSE(fs::exists(folder.path() / "x.png"));
  EXPECT_FALSE(fs::exists(folder.path() / "b"));
}

}  // namespace
}  // namespace zumbrix::testing
