#include "platform/pc/glyphs.h"

#include <algorithm>

namespace zumbrix::platform {

namespace {

std::uint64_t Key(const Glyph& g) {
  std::uint64_t key = 0;
  for (const std::uint8_t row : g) key = (key << 8) | row;
  return key;
}

// The ROM's distinct glyphs sorted by their 64 pixels, each with the lowest
// code that shows it, so a cell is matched by one binary search.
class GlyphIndex {
 public:
  GlyphIndex() {
    const auto& rom = CharacterRom();
    for (int code = 0; code < 256; ++code) entries_[code] = {Key(rom[code]), code};
    // Stable, so the first of equal glyphs is the lowest code.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const auto end = std::unique(entries_.begin(), entries_.end(),
                                 [](const Entry& a, const Entry& b) { return a.key == b.key; });
    count_ = static_cast<int>(end - entries_.begin());
  }

  // The lowest code whose glyph is `key`, or -1.
  int Find(std::uint64_t key) const {
    const auto end = entries_.begin() + count_;
    const auto it = std::lower_bound(entries_.begin(), end, key,
                                     [](const Entry& e, std::uint64_t k) { return e.key < k; });
    return it != end && it->key == key ? it->code : -1;
  }

 private:
  struct Entry {
    std::uint64_t key;
    int code;
  };
  std::array<Entry, 256> entries_{};
  int count_ = 0;
};

}  // namespace

int MatchGlyph(const Glyph& cell) {
  static const GlyphIndex index;
  const int code = index.Find(Key(cell));
  return code <= 0 ? 32 : code;
}

}  // namespace zumbrix::platform
