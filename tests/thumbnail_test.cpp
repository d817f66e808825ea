// zumbrix thumbnail: the picture at the window's 4:3 look, scaled down to the
// size asked, and nothing written for what is not a picture file.
#include "app/thumbnail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <sstream>

#include "platform/dos/memory_image.h"
#include "tests/harness_runner.h"
#include "tests/png_image.h"

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

// The picture with pixel (x, y) set where `on` says.
template <typename On>
platform::PictureBits PictureWhere(On on) {
  platform::PictureBits picture{};
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (on(x, y))
        picture[static_cast<std::size_t>(y) * platform::kPictureRowBytes + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
  return picture;
}

std::string PictureFile(const platform::PictureBits& picture) {
  const auto bytes =
      platform::MemoryImage(platform::DisplayMemoryOf(picture), 0, platform::kDisplayBytes);
  return {bytes.begin(), bytes.end()};
}

TEST(Thumbnail, ShowsThePictureAtItsFourByThreeLookAtMostTheSizeAsked) {
  // The top left quarter of the picture lit: rows 0-99 are the window's
  // rows 0-239, so the lit part is the top left quarter of the thumbnail.
  const auto quarter = PictureWhere([](int x, int y) { return x < 320 && y < 100; });
  struct Case {
    int size, width, height;
  };
  for (const Case c : {Case{128, 128, 96}, Case{256, 256, 192}, Case{300, 300, 225},
                       Case{512, 512, 384}, Case{640, 640, 480}, Case{1024, 640, 480}}) {
    SCOPED_TRACE(c.size);
    const Thumbnail thumbnail = ThumbnailOf(quarter, c.size);
    ASSERT_EQ(thumbnail.width, c.width);
    ASSERT_EQ(thumbnail.height, c.height);
    ASSERT_EQ(thumbnail.grey.size(), static_cast<std::size_t>(c.width) * c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Where the window's pixels under this one are all lit or all dark.
        const bool litAcross = (x + 1) * 640 <= 320 * c.width,
                   darkAcross = x * 640 >= 320 * c.width;
        const bool litDown = (y + 1) * 480 <= 240 * c.height, darkDown = y * 480 >= 240 * c.height;
        const int p = thumbnail.grey[static_cast<std::size_t>(y) * c.width + x];
        if (litAcross && litDown)
          wrong += p != 255;
        else if (darkAcross || darkDown)
          wrong += p != 0;
        else  // on the edge: a grey
          wrong += p == 0 || p == 255;
      }
    EXPECT_EQ(wrong, 0);
  }
  // One pixel: the mean of the whole screen, a quarter lit.
  const Thumbnail one = ThumbnailOf(quarter, 1);
  ASSERT_EQ(one.width * one.height, 1);
  EXPECT_EQ(one.grey[0], 64);
}

TEST(Thumbnail, EachPixelIsTheMeanOfTheWindowUnderIt) {
  std::mt19937 random(22);
  const auto noise = PictureWhere([&random](int, int) { return random() % 3 == 0; });
  const std::vector<platform::Rgb> shown = platform::DisplayPixels(noise, 15);
  // 640 x 480 is the window itself (its foreground white); 128 x 96 means
  // 5 x 5 of it.
  const Thumbnail whole = ThumbnailOf(noise, 640);
  int differ = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differ += whole.grey[i] != (shown[i] & 0xFF);
  EXPECT_EQ(differ, 0);
  const Thumbnail small = ThumbnailOf(noise, 128);
  int wrong = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x) {
      int sum = 0;
      for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx)
          sum += static_cast<int>(shown[static_cast<std::size_t>(y * 5 + dy) * 640 + x * 5 + dx] &
                                  0xFF);
      const int mean = (sum + 12) / 25;
      const int got = small.grey[static_cast<std::size_t>(y) * 128 + x];
      wrong += std::abs(got - mean) > 1;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Thumbnail, WritesAPngOfAPictureFileAndNothingForAnythingElse) {
  TempFolder folder;
  const fs::path out = folder.path() / "out.png";
  // Noise on the left half: the PNG holds the thumbnail's greys exactly,
  // whether they are many (in 8 bits) or black and white alone (in 1 bit).
  std::mt19937 random(5);
  const platform::PictureBits bits =
      PictureWhere([&random](int x, int) { return x < 320 && random() % 2; });
  const std::string picture = PictureFile(bits);
  std::ofstream(folder.path() / "drawing", std::ios::binary) << picture;
  for (const int size : {256, 1024}) {
    SCOPED_TRACE(size);
    std::ostringstream quiet;
    ASSERT_EQ(MakeThumbnail({.in = folder.path() / "drawing", .out = out, .size = size}, quiet), 0)
        << quiet.str();
    const Thumbnail thumbnail = ThumbnailOf(bits, size);
    const Image png = ReadPng(out);
    ASSERT_EQ(png.width, thumbnail.width);
    ASSERT_EQ(png.height, thumbnail.height);
    int wrong = 0;
    for (std::size_t i = 0; i < thumbnail.grey.size(); ++i)
      wrong += png.pixels[i] != thumbnail.grey[i] * 0x010101u;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(png.At(png.width - 1, png.height - 1), 0u);
    fs::remove(out);
  }

  // Not picture files: one line, status 1, no output and nothing left over.
  const std::string textScreen("\xFD\x00\xB8\x00\x00\xA0\x0F", 7);
  const std::string otherSegment("\xFD\x00\xB0\x00\x00\x00\x40", 7);
  const std::string pastTheMemory("\xFD\x00\xB8\x00\x3F\x00\x40", 7);
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } files[] = {
      {"short", picture.substr(0, 16390), "not a picture file"},
      {"long", picture + std::string(1, '\0'), "not a picture file"},
      {"empty", "", "not a picture file"},
      {"text screen", textScreen + std::string(4000, 'x'), "not a picture file"},
      {"other memory", otherSegment + picture.substr(7), "not a picture file"},
      {"past the memory", pastTheMemory + picture.substr(7), "not a picture file"},
  };
  for (const auto& file : files) std::ofstream(folder.path() / file.name) << file.bytes;
  fs::create_directories(folder.path() / "folder");
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  struct Case {
    fs::path in, out;
    const char* why;
  };
  std::vector<Case> cases;
  for (const auto& file : files) cases.push_back({folder.path() / file.name, out, file.why});
  cases.push_back({folder.path() / "missing", out, "No such file"});
  cases.push_back({folder.path() / "folder", out, "cannot read it"});
  cases.push_back({folder.path() / "fifo", out, "not a regular file"});
  cases.push_back({folder.path() / "drawing", folder.path() / "none" / "out.png", "cannot write"});
  cases.push_back({folder.path() / "drawing", folder.path() / "folder", "cannot write"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.filename().string());
    std::ostringstream stream;
    EXPECT_EQ(MakeThumbnail({.in = c.in, .out = c.out, .size = 128}, stream), 1);
    const std::string errors = stream.str();
    EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_FALSE(fs::exists(out));
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, static_cast<int>(1 + std::size(files) + 2));

  // On the command line: the same status 1, and 2 for a bad one.
  const std::string program = ZUMBRIX_BINARY;
  const std::string in = " '" + (folder.path() / "short").string() + "'";
  const std::string to = " '" + out.string() + "'";
  EXPECT_EQ(Shell(program + " thumbnail" + in + to + " 2>&1").status, 1);
  for (const char* options : {"--size 0", "--size -5", "--size x"})
    EXPECT_EQ(Shell(program + " thumbnail " + options + in + to + " 2>&1").status, 2) << options;
  EXPECT_EQ(Shell(program + " thumbnail" + in + " 2>&1").status, 2) << "no output named";
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace zumbrix::testing
