// Build-time converter: reads an 8 x 8 console font (PSF1 or PSF2, plain or
// gzip-compressed) with its Unicode table and writes the C++ source of the
// adapter's character ROM, one glyph for each of the 256 codes of code page
// 437. Codes whose character the font lacks or misdraws get a glyph drawn here
// by hand; the converter names those codes on standard output.
//
//   psf2glyphs FONT OUTPUT.cpp

#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/cp437.h"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

struct Font {
  std::vector<Glyph> glyphs;
  std::map<char32_t, int> glyphOf;  // first glyph that shows each character
};

std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 4096> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  const bool ok = got == 0;
  gzclose(file);
  if (!ok) return std::nullopt;
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
         (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

void Note(Font& font, char32_t ch, int glyph) {
  font.glyphOf.emplace(ch, glyph);
}

// PSF1: 4-byte header; the Unicode table holds, per glyph, 16-bit characters,
// then sequences introduced by FFFEh, ended by FFFFh.
std::optional<Font> ParsePsf1(const std::vector<std::uint8_t>& d, std::string& error) {
  const int mode = d[2];
  const int height = d[3];
  const int count = (mode & 1) ? 512 : 256;
  const bool hasTable = (mode & 6) != 0;
  if (height != 8) {
    error = "the font is 8 x " + std::to_string(height) + ", not 8 x 8";
    return std::nullopt;
  }
  std::size_t at = 4;
  if (d.size() < at + static_cast<std::size_t>(count) * 8) {
    error = "the glyph data is cut short";
    return std::nullopt;
  }
  Font font;
  for (int g = 0; g < count; ++g, at += 8) {
    Glyph glyph{};
    for (int r = 0; r < 8; ++r) glyph[r] = d[at + r];
    font.glyphs.push_back(glyph);
  }
  if (!hasTable) {
    error = "the font has no Unicode table";
    return std::nullopt;
  }
  for (int g = 0; g < count; ++g) {
    bool inSequence = false;
    while (true) {
      if (at + 2 > d.size()) {
        error = "the Unicode table is cut short";
        return std::nullopt;
      }
      const unsigned v = d[at] | (d[at + 1] << 8);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) {
        inSequence = true;
      } else if (!inSequence) {
        Note(font, v, g);
      }
    }
  }
  return font;
}

// PSF2: 32-byte header; the Unicode table holds, per glyph, UTF-8 characters,
// then sequences introduced by FEh, ended by FFh.
std::optional<Font> ParsePsf2(const std::vector<std::uint8_t>& d, std::string& error) {
  if (d.size() < 32) {
    error = "the header is cut short";
    return std::nullopt;
  }
  const std::uint32_t headerSize = Le32(d, 8);
  const std::uint32_t flags = Le32(d, 12);
  const std::uint32_t count = Le32(d, 16);
  const std::uint32_t charSize = Le32(d, 20);
  const std::uint32_t height = Le32(d, 24);
  const std::uint32_t width = Le32(d, 28);
  if (height != 8 || width != 8 || charSize != 8) {
    error = "the font is " + std::to_string(width) + " x " + std::to_string(height) + ", not 8 x 8";
    return std::nullopt;
  }
  if ((flags & 1) == 0) {
    error = "the font has no Unicode table";
    return std::nullopt;
  }
  std::size_t at = headerSize;
  if (d.size() < at + static_cast<std::size_t>(count) * 8) {
    error = "the glyph data is cut short";
    return std::nullopt;
  }
  Font font;
  for (std::uint32_t g = 0; g < count; ++g, at += 8) {
    Glyph glyph{};
    for (int r = 0; r < 8; ++r) glyph[r] = d[at + r];
    font.glyphs.push_back(glyph);
  }
  for (std::uint32_t g = 0; g < count; ++g) {
    bool inSequence = false;
    while (true) {
      if (at >= d.size()) {
        error = "the Unicode table is cut short";
        return std::nullopt;
      }
      const std::uint8_t b = d[at];
      if (b == 0xFF) {
        ++at;
        break;
      }
      if (b == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      char32_t ch = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
      ++at;
      for (; extra > 0; --extra, ++at) {
        if (at >= d.size()) {
          error = "the Unicode table is cut short";
          return std::nullopt;
        }
        ch = (ch << 6) | (d[at] & 0x3F);
      }
      if (!inSequence) Note(font, ch, static_cast<int>(g));
    }
  }
  return font;
}

std::optional<Font> ParseFont(const std::vector<std::uint8_t>& d, std::string& error) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return ParsePsf1(d, error);
  if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    return ParsePsf2(d, error);
  }
  error = "not a PSF1 or PSF2 font";
  return std::nullopt;
}

// Glyphs drawn here, eight rows of '#' (ink) and '.' (blank), leftmost pixel
// first. They take precedence over the font: some characters are missing from
// it, and for others its 8-line glyph shows something else (double box lines
// drawn as single ones, the arrows' heads for the triangles, scrambled Greek
// letters), which would turn the program's double frames into single ones.
// Box lines keep the font's geometry: single verticals in columns 3-4 and
// single horizontals in row 4; double verticals in columns 2-3 and 5-6,
// double horizontals in rows 3 and 5.
struct HandGlyph {
  int code;
  std::array<std::string_view, 8> rows;
};

constexpr HandGlyph kHandDrawn[] = {
    {16,
     {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......",
      "........"}},  // ►
    {17,
     {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.",
      "........"}},  // ◄
    {30,
     {"........", "...##...", "..####..", ".######.", "########", "########", "........",
      "........"}},  // ▲
    {31,
     {"........", "########", "########", ".######.", "..####..", "...##...", "........",
      "........"}},  // ▼
    {158,
     {"#####...", "##..##..", "##..##..", "#####.#.", "##...###", "##....#.", "##....##",
      "........"}},  // ₧
    {169,
     {"........", "........", "........", "#######.", "##......", "##......", "........",
      "........"}},  // ⌐
    {181,
     {"...##...", "...##...", "...##...", "#####...", "...##...", "#####...", "...##...",
      "...##..."}},  // ╡
    {182,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "####.##.", "..##.##.", "..##.##.",
      "..##.##."}},  // ╢
    {183,
     {"........", "........", "........", "........", "#######.", "..##.##.", "..##.##.",
      "..##.##."}},  // ╖
    {184,
     {"........", "........", "........", "#####...", "...##...", "#####...", "...##...",
      "...##..."}},  // ╕
    {185,
     {"..##.##.", "..##.##.", "..##.##.", "####.##.", ".....##.", "####.##.", "..##.##.",
      "..##.##."}},  // ╣
    {186,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
      "..##.##."}},  // ║
    {187,
     {"........", "........", "........", "#######.", ".....##.", "####.##.", "..##.##.",
      "..##.##."}},  // ╗
    {188,
     {"..##.##.", "..##.##.", "..##.##.", "####.##.", ".....##.", "#######.", "........",
      "........"}},  // ╝
    {189,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "#######.", "........", "........",
      "........"}},  // ╜
    {190,
     {"...##...", "...##...", "...##...", "#####...", "...##...", "#####...", "........",
      "........"}},  // ╛
    {198,
     {"...##...", "...##...", "...##...", "...#####", "...##...", "...#####", "...##...",
      "...##..."}},  // ╞
    {199,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.###", "..##.##.", "..##.##.",
      "..##.##."}},  // ╟
    {200,
     {"..##.##.", "..##.##.", "..##.##.", "..##.###", "..##....", "..######", "........",
      "........"}},  // ╚
    {201,
     {"........", "........", "........", "..######", "..##....", "..##.###", "..##.##.",
      "..##.##."}},  // ╔
    {202,
     {"..##.##.", "..##.##.", "..##.##.", "####.###", "........", "########", "........",
      "........"}},  // ╩
    {203,
     {"........", "........", "........", "########", "........", "####.###", "..##.##.",
      "..##.##."}},  // ╦
    {204,
     {"..##.##.", "..##.##.", "..##.##.", "..##.###", "..##....", "..##.###", "..##.##.",
      "..##.##."}},  // ╠
    {205,
     {"........", "........", "........", "########", "........", "########", "........",
      "........"}},  // ═
    {206,
     {"..##.##.", "..##.##.", "..##.##.", "####.###", "........", "####.###", "..##.##.",
      "..##.##."}},  // ╬
    {207,
     {"...##...", "...##...", "...##...", "########", "........", "########", "........",
      "........"}},  // ╧
    {208,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "########", "........", "........",
      "........"}},  // ╨
    {209,
     {"........", "........", "........", "########", "........", "########", "...##...",
      "...##..."}},  // ╤
    {210,
     {"........", "........", "........", "........", "########", "..##.##.", "..##.##.",
      "..##.##."}},  // ╥
    {211,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..######", "........", "........",
      "........"}},  // ╙
    {212,
     {"...##...", "...##...", "...##...", "...#####", "...##...", "...#####", "........",
      "........"}},  // ╘
    {213,
     {"........", "........", "........", "...#####", "...##...", "...#####", "...##...",
      "...##..."}},  // ╒
    {214,
     {"........", "........", "........", "........", "..######", "..##.##.", "..##.##.",
      "..##.##."}},  // ╓
    {215,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "########", "..##.##.", "..##.##.",
      "..##.##."}},  // ╫
    {216,
     {"...##...", "...##...", "...##...", "########", "...##...", "########", "...##...",
      "...##..."}},  // ╪
    {224,
     {"........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.",
      "........"}},  // α
    {226,
     {"#######.", ".##...#.", ".##.....", ".##.....", ".##.....", ".##.....", "####....",
      "........"}},  // Γ
    {227,
     {"........", "........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..",
      "........"}},  // π
    {228,
     {"#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.",
      "........"}},  // Σ
    {229,
     {"........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....",
      "........"}},  // σ
    {231,
     {"........", ".###.##.", "##.###..", "...##...", "...##...", "...##...", "...##...",
      "........"}},  // τ
    {232,
     {".######.", "...##...", "..####..", ".##..##.", ".##..##.", "..####..", "...##...",
      ".######."}},  // Φ
    {233,
     {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...",
      "........"}},  // Θ
    {234,
     {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.",
      "........"}},  // Ω
    {235,
     {"..###...", ".##.....", "..##....", ".#####..", "##..##..", "##..##..", ".####...",
      "........"}},  // δ
    {236,
     {"........", "........", ".##..##.", "#..##..#", "#..##..#", ".##..##.", "........",
      "........"}},  // ∞
    {237,
     {".....##.", "....##..", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....",
      "##......"}},  // φ
    {238,
     {"..###...", ".##.....", "##......", "#####...", "##......", ".##.....", "..###...",
      "........"}},  // ε
    {239,
     {".####...", "##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "........",
      "........"}},  // ∩
    {240,
     {"........", "#######.", "........", "#######.", "........", "#######.", "........",
      "........"}},  // ≡
};

std::optional<Glyph> Draw(const std::array<std::string_view, 8>& rows) {
  Glyph g{};
  for (int r = 0; r < 8; ++r) {
    if (rows[r].size() != 8) return std::nullopt;
    for (int x = 0; x < 8; ++x) {
      if (rows[r][x] == '#') {
        g[r] |= static_cast<std::uint8_t>(0x80 >> x);
      } else if (rows[r][x] != '.') {
        return std::nullopt;
      }
    }
  }
  return g;
}

std::string Hex(std::uint8_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[v >> 4] + kDigits[v & 15];
}

std::string CodePoint(char32_t ch) {
  std::ostringstream s;
  s << "U+" << std::hex << std::uppercase;
  s.width(4);
  s.fill('0');
  s << static_cast<unsigned>(ch);
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: psf2glyphs FONT OUTPUT.cpp\n";
    return 2;
  }
  const std::string fontPath = argv[1];
  const auto data = ReadAll(fontPath);
  if (!data) {
    std::cerr << "psf2glyphs: cannot read " << fontPath << "\n";
    return 1;
  }
  std::string error;
  const auto font = ParseFont(*data, error);
  if (!font) {
    std::cerr << "psf2glyphs: " << fontPath << ": " << error << "\n";
    return 1;
  }

  using zumbrix::platform::kCp437ToUnicode;
  std::array<Glyph, 256> rom{};
  std::array<bool, 256> done{};
  // Code 0, the space and the non-breaking space are blank cells on the
  // adapter, whatever the font shows for them.
  done[0] = done[32] = done[255] = true;
  std::vector<int> lacking;   // drawn here: the font has no glyph for them
  std::vector<int> replaced;  // drawn here: the font's glyph shows another character
  for (const HandGlyph& hand : kHandDrawn) {
    const auto g = Draw(hand.rows);
    if (!g || hand.code < 0 || hand.code > 255 || done[hand.code]) {
      std::cerr << "psf2glyphs: bad hand-drawn glyph for code " << hand.code << "\n";
      return 1;
    }
    rom[hand.code] = *g;
    done[hand.code] = true;
    (font->glyphOf.contains(kCp437ToUnicode[hand.code]) ? replaced : lacking).push_back(hand.code);
  }
  std::vector<int> missing;
  for (int code = 0; code < 256; ++code) {
    if (done[code]) continue;
    if (const auto it = font->glyphOf.find(kCp437ToUnicode[code]); it != font->glyphOf.end()) {
      rom[code] = font->glyphs[it->second];
    } else {
      missing.push_back(code);
    }
  }
  const auto list = [&](std::ostream& s, const std::vector<int>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      s << (i ? ", " : "") << codes[i] << " " << CodePoint(kCp437ToUnicode[codes[i]]);
    }
  };
  if (!missing.empty()) {
    std::cerr << "psf2glyphs: " << fontPath << " has no glyph for ";
    list(std::cerr, missing);
    std::cerr << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by psf2glyphs from " << fontPath << "; do not edit.\n"
      << "#include \"platform/pc/glyphs.h\"\n\n"
      << "namespace zumbrix::platform {\n\n"
      << "namespace {\n\n"
      << "constexpr std::array<Glyph, 256> kRom = {{\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {{";
    for (int r = 0; r < 8; ++r) out << (r ? ", " : "") << Hex(rom[code][r]);
    out << "}},  // " << code << " " << CodePoint(kCp437ToUnicode[code]) << "\n";
  }
  out << "}};\n\n"
      << "}  // namespace\n\n"
      << "const std::array<Glyph, 256>& CharacterRom() { return kRom; }\n\n"
      << "}  // namespace zumbrix::platform\n";

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) {
    std::cerr << "psf2glyphs: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "psf2glyphs: " << 256 - 3 - lacking.size() - replaced.size() << " glyphs from "
            << fontPath << "; 0, 32 and 255 blank\n"
            << "psf2glyphs: drawn by hand, not in the font: ";
  list(std::cout, lacking);
  std::cout << "\npsf2glyphs: drawn by hand, the font's glyph shows another character: ";
  list(std::cout, replaced);
  std::cout << "\n";
  return 0;
}
