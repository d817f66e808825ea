// screenc: compiles the text source of one 80 x 25 colour text screen into the
// memory-image file the program loads straight into display memory.
//
//   screenc SOURCE OUTPUT
//
// The source format is described in resources/README.md. Every mistake is
// reported as "file:line:column: message" and no output is written then, so a
// broken source never leaves a stale or half-made screen behind in the build.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/cp437.h"

namespace zumbrix::screenc {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::size_t kScreenBytes = kColumns * kRows * 2;  // 4000 = 0FA0h
constexpr std::uint8_t kBlank = 32;
// A cleared screen is light grey on black; that is the default colour of a
// source that declares none.
constexpr std::uint8_t kPlainAttribute = 0x07;

// Lines and columns both count from 1, and a column counts characters rather than bytes, so it
// still points at the right place after multi-byte UTF-8 text.
struct SourceError {
  int line = 0;
  int column = 0;
  std::string message;
};

struct CompileResult {
  std::vector<std::uint8_t> image;  // header and cells; empty when errors is not
  std::vector<SourceError> errors;
};

// The sixteen colours by name; the index is the colour number.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white",
};

// Decodes one line; on a malformed sequence returns nothing and sets
// `bad_offset` to the byte where it starts.
std::optional<std::u32string> DecodeUtf8(std::string_view text, std::size_t& bad_offset) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    // `value` gathers the code point, and `minimum` is the smallest one that needs this many
    // bytes. For C3 A9 the lead gives 0x03, and (0x03 << 6) | 0x29 = 0xE9.
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
      // A continuation byte (80-BF) or F8-FF cannot begin a character.
      bad_offset = i;
      return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
      // The line ends inside the sequence. Like the other failures, this reports the lead byte,
      // not the place where the sequence broke off.
      if (i + k >= text.size()) {
        bad_offset = i;
        return std::nullopt;
      }
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        bad_offset = i;
        return std::nullopt;
      }
      value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (C0 80 would give 0, below its minimum 0x80), values beyond the
    // Unicode range and surrogates, none of which is valid UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      bad_offset = i;
      return std::nullopt;
    }
    out.push_back(value);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Column (1-based, in characters) of the byte `offset` of a UTF-8 line.
int ColumnOf(std::string_view line, std::size_t offset) {
  int column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    // Continuation bytes do not advance the column, so offset 0 gives 1 and an offset of
    // line.size() gives the column just past the last character.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

std::string Describe(char32_t ch) {
  // Room for "U+", up to eight hexadecimal digits and the terminating zero, 11 bytes in all.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
  if (ch == U'\t') return std::string(code) + " (a tab; use spaces)";
  if (ch < 0x20 || ch == 0x7F) return std::string(code) + " (a control character)";
  return std::string(code);
}

bool IsColourLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A word of a declaration line and where it starts.
struct Token {
  std::string text;
  // In bytes; ColumnOf turns it into a column for messages.
  std::size_t offset = 0;
};

// Splits a declaration into words; "=" is a word of its own, "#" starts a
// comment that runs to the end of the line.
std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '#') break;
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '=') {
      tokens.push_back({"=", i});
      ++i;
      continue;
    }
    const std::size_t start = i;
    // A word also ends at '=' or '#', so "A=7" and "A = 7" both give the three words A, = and 7.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '=' &&
           line[i] != '#') {
      ++i;
    }
    tokens.push_back({std::string(line.substr(start, i - start)), start});
  }
  return tokens;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A colour number 0-15 or a colour name.
std::optional<int> ParseColour(std::string_view word) {
  const std::string lower = Lower(word);
  for (std::size_t n = 0; n < kColourNames.size(); ++n) {
    if (lower == kColourNames[n]) return static_cast<int>(n);
  }
  // At most two digits are accepted, so the value stays below 100 and cannot overflow: "07" is 7,
  // "15" is 15, and "007" is refused.
  if (word.empty() || word.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 15) return std::nullopt;
  return value;
}

// Turns the source into cells line by line, collecting errors instead of stopping at the first.
// Declarations fill letters_, the first '|' row freezes them and blanks the screen, and later rows
// overwrite single bytes of cells_. Run does not reset this state, so an object serves for one
// source only.
class Compiler {
 public:
  CompileResult Run(std::string_view source) {
    cells_.fill(0);
    // A byte order mark would otherwise stand before the first character and hide a '|' or ':'
    // that must be in column 1.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    int number = 0;
    std::size_t start = 0;
    while (start < source.size()) {
      std::size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(start, end - start);
      // The source is read in binary mode, so CR LF line ends arrive here with their CR.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      Line(++number, line);
      // A last line without a newline is still handled, and a newline at the very end adds no
      // extra empty line.
      start = end + 1;
    }
    // A source without any '|' row still gives a full screen of blanks in its default colour.
    if (!rows_started_) StartRows();

    CompileResult result;
    result.errors = std::move(errors_);
    if (!result.errors.empty()) return result;
    // Seven header bytes, ending in the size of the cells with the low byte first: 0FA0h is stored
    // as A0 0F. The 4000 cell bytes follow, so the file is 4007 bytes long.
    result.image = {0xFD, 0x00, 0xB8, 0x00, 0x00, kScreenBytes & 0xFF, kScreenBytes >> 8};
    result.image.insert(result.image.end(), cells_.begin(), cells_.end());
    return result;
  }

 private:
  void Error(int line, int column, std::string message) {
    errors_.push_back({line, column, std::move(message)});
  }

  // '|' and ':' count only in column 1; an indented one goes to Declaration and is reported as an
  // unknown line. Comments and declarations may be indented.
  void Line(int number, std::string_view line) {
    if (line.empty()) return;
    if (line[0] == '|') return TextRow(number, line);
    if (line[0] == ':') return ColourRow(number, line);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return;
    Declaration(number, line);
  }

  void Declaration(int number, std::string_view line) {
    const std::vector<Token> words = Tokenize(line);
    // Line passes on only lines whose first non-blank character exists and is not '#', so there is
    // at least one word here.
    const std::string keyword = Lower(words[0].text);
    // For a missing word this gives the column just past the end of the line, so callers may ask
    // for a word that is not there.
    const auto column = [&](std::size_t word) {
      return ColumnOf(line, word < words.size() ? words[word].offset : line.size());
    };
    if (keyword != "colour" && keyword != "color" && keyword != "default") {
      return Error(number, column(0),
                   "unknown line \"" + words[0].text +
                       "\": expected a colour or default declaration, a '|' text row, "
                       "a ':' colour row or a '#' comment");
    }
    // StartRows has already written the default colour into the cells, so a later default would
    // have no effect on them.
    if (rows_started_) {
      return Error(number, column(0), "declarations must come before the first '|' row");
    }
    if (words.size() < 2 || words[1].text.size() != 1 || !IsColourLetter(words[1].text[0])) {
      return Error(
          number, column(1),
          "expected a colour letter (one of A-Z, a-z, 0-9) after \"" + words[0].text + "\"");
    }
    const char letter = words[1].text[0];
    // IsColourLetter lets through ASCII only, so the index stays within the 128 entries of
    // letters_.
    const auto index = static_cast<unsigned char>(letter);

    if (keyword == "default") {
      if (words.size() > 2) return Error(number, column(2), "unexpected \"" + words[2].text + "\"");
      if (default_letter_) {
        return Error(number, column(0), "the default colour is already declared");
      }
      // The default must follow the declaration of its letter. DefaultAttribute relies on this
      // check when it reads the entry without testing it.
      if (!letters_[index]) {
        return Error(number, column(1),
                     std::string("colour letter '") + letter + "' is not declared");
      }
      default_letter_ = letter;
      return;
    }

    // colour L = FG on BG [blink]
    if (letters_[index]) {
      return Error(number, column(1),
                   std::string("colour letter '") + letter + "' is already declared");
    }
    if (words.size() < 3 || words[2].text != "=") {
      return Error(number, column(2), "expected '=' after the colour letter");
    }
    // The word count is tested first, so a missing colour takes the same error path as an unknown
    // one.
    const std::optional<int> foreground =
        words.size() > 3 ? ParseColour(words[3].text) : std::nullopt;
    if (!foreground) {
      return Error(number, column(3),
                   "expected a foreground colour: 0-15 or a name (black ... white)");
    }
    if (words.size() < 5 || Lower(words[4].text) != "on") {
      return Error(number, column(4), "expected \"on\" after the foreground colour");
    }
    const std::optional<int> background =
        words.size() > 5 ? ParseColour(words[5].text) : std::nullopt;
    if (!background) {
      return Error(number, column(5),
                   "expected a background colour: 0-7 or a name (black ... light-grey)");
    }
    // The background has three bits of the attribute; 8 << 4 = 0x80 would set the blink bit
    // instead.
    if (*background > 7) {
      return Error(number, column(5),
                   "the background colour must be 0-7 (black ... light-grey); "
                   "colours 8-15 can only be foregrounds");
    }
    bool blink = false;
    if (words.size() > 6) {
      if (Lower(words[6].text) != "blink") {
        return Error(number, column(6), "expected \"blink\" or the end of the line");
      }
      blink = true;
    }
    if (words.size() > 7) return Error(number, column(7), "unexpected \"" + words[7].text + "\"");
    // Bit 7 is blink, bits 4-6 the background and bits 0-3 the foreground: "yellow on blue blink"
    // gives 0x80 | 0x10 | 0x0E = 0x9E. This comes after all the checks, so a faulty declaration
    // leaves its letter undeclared.
    letters_[index] =
        static_cast<std::uint8_t>((blink ? 0x80 : 0) | (*background << 4) | *foreground);
  }

  std::uint8_t DefaultAttribute() const {
    if (!default_letter_) return kPlainAttribute;
    return *letters_[static_cast<unsigned char>(*default_letter_)];
  }

  // The first row fixes the declarations: from now on every cell not given
  // otherwise is a blank in the default colour.
  void StartRows() {
    rows_started_ = true;
    for (std::size_t cell = 0; cell < cells_.size(); cell += 2) {
      cells_[cell] = kBlank;
      cells_[cell + 1] = DefaultAttribute();
    }
  }

  void TextRow(int number, std::string_view line) {
    if (!rows_started_) StartRows();
    // A row counts even when its text turns out to be faulty, so the rows after it keep their
    // places and its ':' row still belongs to it.
    ++rows_;
    colour_row_given_ = false;
    if (rows_ > kRows) {
      // Only row 26 is reported; further rows are skipped without a message of their own.
      if (rows_ == kRows + 1) Error(number, 1, "more than 25 rows");
      return;
    }
    std::size_t bad = 0;
    const auto text = DecodeUtf8(line.substr(1), bad);
    // `bad` counts from after the '|', hence the 1 added to make it an offset into the whole line.
    if (!text) return Error(number, ColumnOf(line, bad + 1), "malformed UTF-8");
    if (text->size() > kColumns) {
      // Column 82 is the 81st character of the text, the first that does not fit, as the '|' takes
      // column 1.
      return Error(number, kColumns + 2,
                   "the row has " + std::to_string(text->size()) +
                       " characters; at most 80 fit on the screen");
    }
    // Each row takes 160 bytes and each cell two, character first: the fifth character of the
    // third row goes to 2 * 160 + 4 * 2 = 328, and its colour to 329. A short row leaves the rest
    // of its cells blank.
    const std::size_t row = static_cast<std::size_t>(rows_ - 1) * kColumns * 2;
    for (std::size_t col = 0; col < text->size(); ++col) {
      const char32_t ch = (*text)[col];
      const std::optional<unsigned char> code = platform::UnicodeToCp437(ch);
      if (!code) {
        Error(number, static_cast<int>(col) + 2,
              Describe(ch) + " is not a character of code page 437");
        // Going on reports each unsuitable character of the row in one run.
        continue;
      }
      cells_[row + col * 2] = *code;
    }
  }

  void ColourRow(int number, std::string_view line) {
    if (rows_ == 0) return Error(number, 1, "a ':' colour row must follow the '|' row it colours");
    if (colour_row_given_) {
      return Error(number, 1, "the row above already has a ':' colour row");
    }
    // Set before the contents are checked, so a faulty colour row also counts and a second one is
    // reported as a duplicate.
    colour_row_given_ = true;
    if (rows_ > kRows) return;  // already reported with the row itself
    const std::string_view letters = line.substr(1);
    // With ASCII alone, bytes and characters are the same, so the length and columns below are
    // right and each letter is a valid index into letters_.
    for (std::size_t i = 0; i < letters.size(); ++i) {
      if ((static_cast<unsigned char>(letters[i]) & 0x80) != 0) {
        return Error(number, ColumnOf(line, i + 1),
                     "colour rows hold only colour letters and spaces");
      }
    }
    if (letters.size() > kColumns) {
      return Error(number, kColumns + 2,
                   "the colour row has " + std::to_string(letters.size()) +
                       " letters; at most 80 fit on the screen");
    }
    const std::size_t row = static_cast<std::size_t>(rows_ - 1) * kColumns * 2;
    for (std::size_t col = 0; col < letters.size(); ++col) {
      const char letter = letters[col];
      // A space keeps the default colour that StartRows put there, as do cells beyond the end of a
      // short colour row.
      if (letter == ' ') continue;
      const auto index = static_cast<unsigned char>(letter);
      if (!IsColourLetter(letter) || !letters_[index]) {
        Error(number, static_cast<int>(col) + 2,
              std::string("unknown colour letter '") + letter + "'");
        continue;
      }
      cells_[row + col * 2 + 1] = *letters_[index];
    }
  }

  // Attributes by the ASCII code of their letter; an empty entry means the letter is not declared.
  std::array<std::optional<std::uint8_t>, 128> letters_{};
  std::optional<char> default_letter_;
  bool rows_started_ = false;
  // Counts the '|' rows seen so far, including those beyond 25; the current row is at index rows_
  // - 1.
  int rows_ = 0;
  bool colour_row_given_ = false;
  std::array<std::uint8_t, kScreenBytes> cells_{};
  std::vector<SourceError> errors_;
};

CompileResult CompileScreen(std::string_view source) {
  return Compiler().Run(source);
}

int Main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: screenc SOURCE OUTPUT\n"
                 "Compiles a text screen source into an 80 x 25 screen image file.\n";
    // Exit status 2 means wrong usage, and 1 a source or file that failed.
    return 2;
  }
  const std::string source_name = argv[1];
  const std::string output_name = argv[2];

  std::ifstream in(source_name, std::ios::binary);
  if (!in) {
    std::cerr << source_name << ": cannot open the source\n";
    return 1;
  }
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::cerr << source_name << ": cannot read the source\n";
    return 1;
  }

  const CompileResult result = CompileScreen(source);
  for (const SourceError& error : result.errors) {
    std::cerr << source_name << ':' << error.line << ':' << error.column << ": " << error.message
              << '\n';
  }
  if (!result.errors.empty()) return 1;

  // Opening truncates the output, so it waits until the source has compiled without errors.
  std::ofstream out(output_name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(result.image.data()),
            static_cast<std::streamsize>(result.image.size()));
  // Closing flushes the buffered bytes, so the test below also catches a write that fails only
  // then, as well as a failed open.
  out.close();
  if (!out) {
    std::cerr << output_name << ": cannot write the screen image\n";
    std::remove(output_name.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace zumbrix::screenc

int main(int argc, char** argv) {
  return zumbrix::screenc::Main(argc, argv);
}
