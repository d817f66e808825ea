// The pattern fill: a scan-line fill over runs of non-border pixels, each
// row read 64 pixels at a time.
//
// The pending runs are taken last in, first out; from each, the row in the
// direction of travel is searched first, then the parts of the row behind it
// by which the run reaches beyond the run it was found from. A run that
// already shows its row's pattern leads nowhere new and is not searched from,
// except on rows whose pattern byte is 0, which always count as changed.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "services/graphics_internal.h"

namespace zumbrix::services::graphics {

namespace {

using platform::Adapter;
using platform::kScreenHeight;

// A run already painted whose neighbour rows are still to be searched. `dir`
// is the row the fill was travelling to when it found the run;
// parentL..parentR the columns of the run it was found from.
struct PendingRun {
  int y, l, r, parentL, parentR, dir;
};

// The runs of 0-pattern rows already searched from, each with the
// neighbourhood it was found in: a set of keys below 2^63 in one table,
// open addressing.
class SearchedRuns {
 public:
  // False when the key was already in.
  bool Insert(std::uint64_t key) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::uint64_t stored = key + 1;  // 0 marks an empty slot
    for (std::size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == stored) return false;
      if (slots_[i] == 0) {
        slots_[i] = stored;
        ++count_;
        return true;
      }
    }
  }

 private:
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits_));
  }
  void Grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    bits_ = old.empty() ? 10 : bits_ + 1;
    slots_.assign(std::size_t{1} << bits_, 0);
    count_ = 0;
    for (const std::uint64_t stored : old)
      if (stored != 0) Insert(stored - 1);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
  int bits_ = 0;
};

// The columns of a row the fill may paint, and how to read its words.
struct RowBounds {
  int x1, x2;
  std::uint64_t flip;  // flips a word's pixels so that the border's read 1

  // The pixels of word i of a row that are of the border colour (set bits).
  std::uint64_t Closed(const std::uint8_t* row, int i) const {
    return LoadWord(row + 8 * i) ^ flip;
  }
  // The first border pixel after word i, or x2 + 1.
  int BorderAfter(const std::uint8_t* row, int i) const {
    for (++i; i <= (x2 >> 6); ++i)
      if (const std::uint64_t m = Closed(row, i)) return i * 64 + std::countl_zero(m);
    return x2 + 1;
  }
  // The last border pixel before word i, or x1 - 1.
  int BorderBefore(const std::uint8_t* row, int i) const {
    for (--i; i >= (x1 >> 6); --i)
      if (const std::uint64_t m = Closed(row, i)) return i * 64 + 63 - std::countr_zero(m);
    return x1 - 1;
  }
  // The ends of the run through open pixel x of word i, whose border pixels
  // are `closed`.
  std::pair<int, int> RunThrough(const std::uint8_t* row, int i, std::uint64_t closed,
                                 int x) const {
    const std::uint64_t before = closed & ~(~std::uint64_t{0} >> (x & 63));
    const std::uint64_t after = closed & (~std::uint64_t{0} >> (x & 63));
    const int l = before ? i * 64 + 64 - std::countr_zero(before) : BorderBefore(row, i) + 1;
    const int r = after ? i * 64 + std::countl_zero(after) - 1 : BorderAfter(row, i) - 1;
    return {std::max(l, x1), std::min(r, x2)};
  }
};

std::uint64_t Key(int y, int l, int r, int dir, int parentL, int parentR) {
  std::uint64_t k = static_cast<std::uint64_t>(y);
  for (const int part : {l, r, parentL, parentR}) k = (k << 10) | static_cast<std::uint64_t>(part);
  return (k << 1) | (dir > 0 ? 1u : 0u);
}

}  // namespace

// Everything the loop reads is held in locals: the stores into display
// memory could otherwise alias it.
ZUMBRIX_HOT_LOOP bool FillRuns(Adapter& a, const Viewport& v, int seedX, int seedY,
                               std::string_view pattern, bool border, std::size_t limit) {
  const RowBounds bounds{v.x1, v.x2, border ? 0 : ~std::uint64_t{0}};
  const int y1 = v.y1, y2 = v.y2;
  std::uint8_t* const memory = a.memory.data();
  const auto rowOf = [memory](int y) { return memory + Adapter::PixelByte(0, y); };
  std::array<std::uint8_t, kScreenHeight> patterns;  // the pattern byte of every row
  for (std::size_t y = 0, k = 0; y < patterns.size(); ++y) {
    patterns[y] = static_cast<std::uint8_t>(pattern[k]);
    if (++k == pattern.size()) k = 0;
  }

  std::uint8_t* row = rowOf(seedY);
  const std::uint64_t closed = bounds.Closed(row, seedX >> 6);
  if (closed & WordBits(seedX & 63, seedX & 63)) return true;
  const auto [l, r] = bounds.RunThrough(row, seedX >> 6, closed, seedX);
  PaintSpan(row, l, r, patterns[seedY]);
  // The seed's run is searched both ways whether or not painting changed it:
  // upwards as if the fill were going up, then downwards as if the run
  // reached beyond its parent on both sides.
  PendingRun p{seedY, l, r, r + 1, r, -1};
  // The pending store. The last run in is held apart: mostly it is the next
  // one out.
  std::vector<PendingRun> below;
  PendingRun top{};
  bool hasTop = false;
  std::size_t stored = 0;
  // A run of a 0-pattern row is found again from the same run only from a
  // run of a 0-pattern row next to it: any other run changes when painted,
  // so it is searched from once. Without two such rows side by side no
  // neighbourhood repeats.
  SearchedRuns searchedZeroRuns;
  bool zeroRowsMeet = false;
  for (int y = y1; y < y2; ++y) zeroRowsMeet |= patterns[y] == 0 && patterns[y + 1] == 0;
  // Every run found in columns from..to of row y is painted; those that
  // changed wait to be searched from, found from p going `dir`. False when the
  // pending store is full.
  const auto search = [&](int y, int from, int to, int dir) __attribute__((always_inline)) {
    if (y < y1 || y > y2) return true;
    std::uint8_t* searched = rowOf(y);
    const std::uint8_t rowPattern = patterns[y];
    for (int x = from; x <= to;) {
      // The next open pixel, and the run through it: the word that holds it
      // mostly holds the run's ends as well.
      int i = x >> 6;
      std::uint64_t c = bounds.Closed(searched, i);
      std::uint64_t open = ~c & (~std::uint64_t{0} >> (x & 63));
      while (open == 0 && ++i <= (to >> 6)) {
        c = bounds.Closed(searched, i);
        open = ~c;
      }
      if (open == 0) break;
      x = i * 64 + std::countl_zero(open);
      if (x > to) break;
      const auto [runL, runR] = bounds.RunThrough(searched, i, c, x);
      x = runR + 2;  // runR + 1 is a border pixel or past the viewport
      // Painting a run that already shows the pattern changes nothing.
      if (!PaintSpan(searched, runL, runR, rowPattern)) {
        if (rowPattern != 0) continue;
        // Searching such a run again with the same neighbourhood would only
        // repeat earlier work; in a ring of these rows the fill would
        // otherwise circle for ever.
        if (zeroRowsMeet && !searchedZeroRuns.Insert(Key(y, runL, runR, dir, p.l, p.r))) continue;
      }
      if (stored >= limit) return false;
      ++stored;
      if (hasTop) below.push_back(top);
      top = {y, runL, runR, p.l, p.r, dir};
      hasTop = true;
    }
    return true;
  };
  for (;;) {
    // The row in the direction of travel, then the row behind only where the
    // run reaches beyond its parent.
    if (!search(p.y + p.dir, p.l, p.r, p.dir)) return false;
    if (p.l < p.parentL && !search(p.y - p.dir, p.l, p.parentL - 1, -p.dir)) return false;
    if (p.r > p.parentR && !search(p.y - p.dir, p.parentR + 1, p.r, -p.dir)) return false;
    if (stored == 0) return true;
    --stored;
    if (hasTop) {
      p = top;
      hasTop = false;
    } else {
      p = below.back();
      below.pop_back();
    }
  }
}

}  // namespace zumbrix::services::graphics
