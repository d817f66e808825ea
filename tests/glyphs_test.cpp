/*
 * Checks the character ROM's glyph table and the lookup that turns a glyph back into its code.
 * Expected shapes are drawn as text and packed into the ROM's own form, so a mismatch in one pixel
 * fails. The ROM tests establish which codes are blank and that certain similar shapes differ; the
 * lookup tests then feed ROM glyphs back and expect the original code, or 32 where no single
 * answer exists.
 */
#include "platform/pc/glyphs.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zumbrix::platform {
namespace {

// Packs a drawing into one byte per row, leftmost pixel in the top bit: "..##.##." becomes 0x36.
// Each string must hold at least 8 characters, since the inner loop indexes all of them.
Glyph Rows(const std::array<std::string_view, 8>& rows) {
  // Zeroed first, because the loops only OR bits in.
  Glyph g{};
  for (int r = 0; r < 8; ++r) {
    for (int x = 0; x < 8; ++x) {
      if (rows[r][x] == '#') g[r] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  return g;
}

bool Blank(const Glyph& g) {
  for (const auto row : g) {
    if (row != 0) return false;
  }
  return true;
}

struct KnownGlyph {
  int code;
  std::array<std::string_view, 8> rows;
};

TEST(CharacterRomTest, KnownGlyphs) {
  const KnownGlyph cases[] = {
      {'A',
       {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", "##...##.", "##...##.",
        "........"}},
      {'g',
       {"........", "........", ".###.##.", "##..##..", "##..##..", ".#####..", "....##..",
        "#####..."}},
      // The menu frames: double lines, not the single ones of 179 and 196.
      {186,
       {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
        "..##.##."}},
      {205,
       {"........", "........", "........", "########", "........", "########", "........",
        "........"}},
      {201,
       {"........", "........", "........", "..######", "..##....", "..##.###", "..##.##.",
        "..##.##."}},
      {179,
       {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
        "...##..."}},
      {219,
       {"########", "########", "########", "########", "########", "########", "########",
        "########"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterRom()[c.code], Rows(c.rows)) << "code " << c.code;
  }
}

TEST(CharacterRomTest, OnlyTheBlankCodesAreBlank) {
  const auto& rom = CharacterRom();
  EXPECT_TRUE(Blank(rom[0]));
  EXPECT_TRUE(Blank(rom[32]));
  EXPECT_TRUE(Blank(rom[255]));
  for (int code = 1; code <= 254; ++code) {
    if (code != 32) {
      EXPECT_FALSE(Blank(rom[code])) << "code " << code;
    }
  }
}

// A screen read back cell by cell must tell the double frame lines from the
// single ones, and the triangles from the arrows.
TEST(CharacterRomTest, LookAlikesDiffer) {
  const auto& rom = CharacterRom();
  const std::pair<int, int> pairs[] = {{186, 179}, {205, 196}, {201, 218}, {188, 217},
                                       {206, 197}, {30, 24},   {31, 25},   {224, 225}};
  for (const auto& [a, b] : pairs) EXPECT_NE(rom[a], rom[b]) << a << " vs " << b;
}

TEST(MatchGlyphTest, RoundTripsEveryUniqueGlyph) {
  const auto& rom = CharacterRom();
  int unique = 0;
  for (int code = 1; code < 256; ++code) {
    int copies = 0;
    // The count includes the glyph itself, so 1 means no other code shares it. Codes 32 and 255
    // match code 0 too and are skipped, leaving 255 - 2 = 253.
    for (const auto& g : rom) copies += g == rom[code] ? 1 : 0;
    if (copies != 1) continue;
    ++unique;
    EXPECT_EQ(MatchGlyph(rom[code]), code);
  }
  // All but the three blank codes have a glyph of their own.
  EXPECT_EQ(unique, 253);
}

TEST(MatchGlyphTest, BlankAndUnknownCellsReadAsSpace) {
  // Three codes are blank, yet the lookup must settle on the space, not on 0 or 255.
  EXPECT_EQ(MatchGlyph(Glyph{}), 32);
  Glyph noise = CharacterRom()['A'];
  // The bottom row of 'A' is empty, so this sets a single stray pixel: matching is exact, not
  // nearest.
  noise[7] ^= 0x01;
  EXPECT_EQ(MatchGlyph(noise), 32);
  EXPECT_EQ(MatchGlyph(Glyph{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}), 32);
}

}  // namespace
}  // namespace zumbrix::platform
