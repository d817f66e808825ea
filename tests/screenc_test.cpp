// The screen compiler, run as the build runs it: a small source compiled to
// its screen image, the mistakes it must refuse, and the eight screens the
// build made from resources/*.screen.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kResources = ZUMBRIX_TEST_RESOURCES;
// The build puts the compiler beside the screens it makes.
const fs::path kCompiler = kResources / "screenc";

constexpr std::array<unsigned char, 7> kHeader = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
constexpr std::size_t kFileSize = 7 + 4000;

std::vector<unsigned char> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The character codes of a screen image, one line of 80 per row.
std::string ScreenText(const std::vector<unsigned char>& image) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      text += static_cast<char>(image.at(7 + (row * 80 + column) * 2));
    }
    text += '\n';
  }
  return text;
}

class ScreencTest : public ::testing::Test {
 protected:
  struct Outcome {
    bool ok = false;
    std::string messages;  // what the compiler wrote to stderr
  };

  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("screenc-test-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Source() const { return dir_ / "in.screen"; }
  fs::path Output() const { return dir_ / "out.img"; }

  Outcome Compile(const std::string& source) {
    {
      std::ofstream out(Source(), std::ios::binary);
      out << source;
    }
    const fs::path messages = dir_ / "messages.txt";
    const std::string command = "'" + kCompiler.string() + "' '" + Source().string() + "' '" +
                                Output().string() + "' 2> '" + messages.string() + "'";
    Outcome outcome;
    outcome.ok = std::system(command.c_str()) == 0;
    const std::vector<unsigned char> text = ReadBytes(messages);
    outcome.messages.assign(text.begin(), text.end());
    return outcome;
  }

  // Code and attribute of the cell at 1-based row and column.
  static std::pair<int, int> Cell(const std::vector<unsigned char>& image, int row, int column) {
    const std::size_t at = 7 + static_cast<std::size_t>((row - 1) * 80 + (column - 1)) * 2;
    return {image.at(at), image.at(at + 1)};
  }

  fs::path dir_;
};

TEST_F(ScreencTest, CompilesCharactersAndColoursIntoCells) {
  const std::string row80(80, 'w');
  const std::string source =
      "# a small screen\n"
      "colour B = 1 on 7          # blue on light grey\n"
      "colour t = white on blue blink\n"
      "color  r = light-red on black\n"
      "default B\n"
      "\n"
      "|Hi \xE2\x95\x94\xE2\x96\x88\xE2\x96\x91\xC2\xA0\n"  // "Hi ╔█░" and a no-break space
      ":tt r\n"
      "|\n"
      "|" +
      row80 + "\n:" + std::string(79, ' ') + "t\n" + std::string(3, '\n') + "|z\n";
  const Outcome outcome = Compile(source);
  ASSERT_TRUE(outcome.ok) << outcome.messages;

  const std::vector<unsigned char> image = ReadBytes(Output());
  ASSERT_EQ(image.size(), kFileSize);
  EXPECT_TRUE(std::equal(kHeader.begin(), kHeader.end(), image.begin()));

  struct Expected {
    int row, column, code, attribute;
  };
  const Expected cells[] = {
      {1, 1, 'H', 0x9F},                       // blink, blue background, white
      {1, 2, 'i', 0x9F},  {1, 3, ' ', 0x71},   // a space in the colour row means the default
      {1, 4, 201, 0x0C},                       // ╔ in light red on black
      {1, 5, 219, 0x71},                       // past the colour row's end: the default
      {1, 6, 176, 0x71},  {1, 7, 255, 0x71},   // the no-break space has a code of its own
      {1, 8, 32, 0x71},                        // past the text: a blank
      {2, 40, 32, 0x71},                       // an empty row
      {3, 1, 'w', 0x71},  {3, 80, 'w', 0x9F},  // a full row, its last cell coloured
      {4, 1, 'z', 0x71},                       // blank source lines between rows are not rows
      {4, 2, 32, 0x71},   {5, 1, 32, 0x71},    // rows never given
      {25, 80, 32, 0x71},
  };
  for (const Expected& e : cells) {
    EXPECT_EQ(Cell(image, e.row, e.column), std::make_pair(e.code, e.attribute))
        << "row " << e.row << ", column " << e.column;
  }
}

TEST_F(ScreencTest, WithoutDeclarationsTakesAllTwentyFiveRowsInLightGreyOnBlack) {
  // Byte order mark and CRLF line ends, as some editors save files.
  std::string source = "\xEF\xBB\xBF";
  for (int row = 1; row <= 25; ++row) {
    source += '|';
    source += std::to_string(row);
    source += "\r\n";
  }
  const Outcome outcome = Compile(source);
  ASSERT_TRUE(outcome.ok) << outcome.messages;
  const std::vector<unsigned char> image = ReadBytes(Output());
  ASSERT_EQ(image.size(), kFileSize);
  EXPECT_EQ(Cell(image, 1, 1), std::make_pair(static_cast<int>('1'), 0x07));
  EXPECT_EQ(Cell(image, 1, 2), std::make_pair(32, 0x07));  // the CR is not a character
  EXPECT_EQ(Cell(image, 25, 1), std::make_pair(static_cast<int>('2'), 0x07));
  EXPECT_EQ(Cell(image, 25, 2), std::make_pair(static_cast<int>('5'), 0x07));
}

TEST_F(ScreencTest, RejectsMistakesNamingFileLineAndColumn) {
  const std::string row81 = "|" + std::string(81, 'x') + "\n";
  std::string rows26;
  for (int row = 0; row < 26; ++row) rows26 += "|\n";
  struct Case {
    const char* what;
    std::string source;
    const char* where;  // "line:column"
    const char* says;
  };
  const Case cases[] = {
      {"a character code page 437 lacks", "|ab\xE2\x82\xAC\n", "1:4", "U+20AC"},
      {"a tab in a text row", "|a\tb\n", "1:3", "tab"},
      {"a control character", "|a\x01\n", "1:3", "U+0001"},
      {"malformed UTF-8", "|a\xC3(\n", "1:3", "UTF-8"},
      {"a text row of 81 characters", row81, "1:82", "at most 80"},
      {"a colour row of 81 letters", "colour A = 1 on 0\n|x\n:" + std::string(81, 'A') + "\n",
       "3:82", "at most 80"},
      {"a 26th row", rows26, "26:1", "more than 25 rows"},
      {"an undeclared colour letter", "colour A = 1 on 7\n|abc\n: Aq\n", "3:4", "'q'"},
      {"a bright background", "colour A = 1 on 9\n", "1:17", "background"},
      {"a foreground above 15", "colour A = 16 on 0\n", "1:12", "foreground"},
      {"an unknown colour name", "colour A = pink on 0\n", "1:12", "foreground"},
      {"a two-letter colour letter", "colour AB = 1 on 0\n", "1:8", "colour letter"},
      {"a missing '='", "colour A 1 on 0\n", "1:10", "'='"},
      {"a missing \"on\"", "colour A = 1 over 0\n", "1:14", "\"on\""},
      {"a word other than blink", "colour A = 1 on 0 flash\n", "1:19", "blink"},
      {"words after blink", "colour A = 1 on 0 blink now\n", "1:25", "unexpected"},
      {"a letter declared twice", "colour A = 1 on 0\ncolour A = 2 on 0\n", "2:8",
       "already declared"},
      {"an undeclared default", "colour A = 1 on 0\ndefault Q\n", "2:9", "not declared"},
      {"a second default", "colour A = 1 on 0\ndefault A\ndefault A\n", "3:1", "already"},
      {"a declaration after the first row", "|x\ncolour A = 1 on 0\n", "2:1", "before the first"},
      {"an unknown line", "colur A = 1 on 0\n", "1:1", "unknown line"},
      {"a colour row before any text row", ": A\n", "1:1", "must follow"},
      {"two colour rows for one row", "colour A = 1 on 0\n|x\n:A\n:A\n", "4:1", "already has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Output());
    const Outcome outcome = Compile(c.source);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.messages.find(Source().string() + ":" + c.where + ": "), std::string::npos)
        << outcome.messages;
    EXPECT_NE(outcome.messages.find(c.says), std::string::npos) << outcome.messages;
    EXPECT_FALSE(fs::exists(Output())) << "no image may be written for a broken source";
  }
}

TEST_F(ScreencTest, ReportsEveryMistakeOfASource) {
  const Outcome outcome = Compile("colour A = 1 on 7\n|a\xE2\x82\xAC\n:AZ\n|b\xE2\x82\xAC\n");
  EXPECT_FALSE(outcome.ok);
  for (const char* where : {":2:3: ", ":3:3: ", ":4:3: "}) {
    EXPECT_NE(outcome.messages.find(where), std::string::npos) << where << '\n' << outcome.messages;
  }
}

// The eight screens of the build, with words each must show.
TEST(ResourceScreens, AreFullScreenImagesWithTheirKeys) {
  struct Screen {
    const char* file;
    std::vector<std::string> words;
  };
  const Screen screens[] = {
      {"ZUMB.001", {"Version 1.00", "640 x 200", "Press any key to continue"}},
      {"zumb.002",
       {"Esc", "Tab", "Shift-Tab", "Space", "Enter", "Ins", "Del", "PgDn", "F1", "F2", "F3", "F4",
        "Press any key"}},
      {"zumb.003",
       {"Esc", "Enter", "Backspace", "Tab", "Shift-Tab", "Ins", "Del", "Home", "End", "PgUp",
        "PgDn", "F1", "F4", "Press any key"}},
      {"zumb.004", {"Esc", "Enter", "Space", "Ins", "Del", "PgUp", "F1", "F3", "Press any key"}},
      {"zumb.005", {"Esc", "Enter", "Space", "Ins", "Del", "PgDn", "F1", "F4", "Press any key"}},
      {"zumb.006", {"Esc", "Space", "Left", "Right", "Up", "Down", "F1", "Press any key"}},
      {"ZUMB.007", {"Esc", "Checkerboard", "Solid"}},
      {"ZUMB.008",
       {"Enter some text", "Save a picture", "Load a picture", "Enter  CAD mode", "Re-start prog.",
        "Print  picture", "Enter draw mode", "View a picture", "Magnify a spot", "View  directory",
        "Enter a  SHELL", "Return to  DOS", "Space", "Enter", "F1", "F2", "F3", "F4",
        "Press any key"}},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.file);
    const std::vector<unsigned char> image = ReadBytes(kResources / screen.file);
    ASSERT_EQ(image.size(), kFileSize);
    EXPECT_TRUE(std::equal(kHeader.begin(), kHeader.end(), image.begin()));
    const std::string text = ScreenText(image);
    for (const std::string& word : screen.words) {
      EXPECT_NE(text.find(word), std::string::npos) << "missing \"" << word << "\"";
    }
  }

  // The title's big letters and the tile menu's swatches are block and shade
  // characters; the menu lists all ten digits.
  const std::string title = ScreenText(ReadBytes(kResources / "ZUMB.001"));
  for (const char block : {'\xDB', '\xDC', '\xDF'}) {
    EXPECT_NE(title.find(block), std::string::npos) << static_cast<int>(block & 0xFF);
  }
  const std::string tiles = ScreenText(ReadBytes(kResources / "ZUMB.007"));
  for (const char shade : {'\xB0', '\xB1', '\xB2', '\xDB'}) {
    EXPECT_NE(tiles.find(shade), std::string::npos) << static_cast<int>(shade & 0xFF);
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_NE(tiles.find(std::string(" ") + digit + " "), std::string::npos) << digit;
  }
}

// Every help page ends the same way: the function keys' line in one form,
// and on the last row inside the frame what a key does now.
TEST(ResourceScreens, EveryHelpPageEndsTheSameWay) {
  for (const char* file :
       {"zumb.002", "zumb.003", "zumb.004", "zumb.005", "zumb.006", "ZUMB.008"}) {
    SCOPED_TRACE(file);
    const std::string text = ScreenText(ReadBytes(kResources / file));
    ASSERT_EQ(text.size() % 25, 0u);
    const std::size_t width = text.size() / 25;
    const auto row = [&](int r) { return text.substr((r - 1) * width, width); };
    EXPECT_NE(row(24).find("Press any key to go back to "), std::string::npos) << row(24);
    EXPECT_NE(text.find("\xBA F1 this help  "), std::string::npos);
  }
}

}  // namespace
