// The pattern fill: a scan-line fill over runs of non-border pixels, each
// row read 64 pixels at a time.
//
// The pending runs are taken last in, first out; from each, the row in the
// direction of travel is searched first, then the parts of the row behind it
// by which the run reaches beyond the run it was found from. A run that
// already shows its row's pattern leads nowhere new and is not searched from,
// except on rows whose pattern byte is 0, which always count as changed.
// Fills that give every pixel they paint the border colour, whose outcome
// cannot depend on that order, take the runs of a word together instead
// (see "closing fills" below).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "services/graphics_internal.h"

namespace zumbrix::services::graphics {

namespace {

using platform::Adapter;
using platform::kScreenHeight;
using platform::kScreenWidth;

// A run already painted whose neighbour rows are still to be searched. `dir`
// is the row the fill was travelling to when it found the run;
// parentL..parentR the columns of the run it was found from.
struct PendingRun {
  int y, l, r, parentL, parentR, dir;
};

// Pending work, last in, first out: the first few in place, the rest in free
// memory, taken only by fills that need it.
template <typename T>
class Pending {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  [[gnu::always_inline]] void push_back(const T& item) {
    if (size_ < kInPlace) {
      inPlace_[size_] = item;
    } else {
      more_.push_back(item);
    }
    ++size_;
  }
  [[gnu::always_inline]] T Pop() {
    --size_;
    if (size_ < kInPlace) return inPlace_[size_];
    const T item = more_.back();
    more_.pop_back();
    return item;
  }

 private:
  static constexpr std::size_t kInPlace = 64;
  std::array<T, kInPlace> inPlace_;
  std::vector<T> more_;
  std::size_t size_ = 0;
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

// A run painted, and whether that changed any of its pixels.
struct PaintedRun {
  int l, r;
  bool changed;
};

// The columns of a row the fill may paint, and how to read its words.
struct RowBounds {
  int x1, x2;
  std::uint64_t flip;  // flips a word's pixels so that the border's read 1

  // The pixels of word i of a row that are of the border colour (set bits).
  std::uint64_t Closed(const std::uint8_t* row, int i) const {
    return LoadWord(row + 8 * i) ^ flip;
  }

  bool IsClosed(const std::uint8_t* row, int x) const {
    return (Closed(row, x >> 6) << (x & 63)) >> 63;
  }

  // True when pixels l..r of the row are open and bounded by border pixels
  // or the viewport's edges: then they are the one run a search over l..r
  // finds.
  bool HoldsJust(const std::uint8_t* row, int l, int r) const {
    if ((l > x1 && !IsClosed(row, l - 1)) || (r < x2 && !IsClosed(row, r + 1))) return false;
    const int first = l >> 6, last = r >> 6;
    if (first == last) return (Closed(row, first) & WordBits(l & 63, r & 63)) == 0;
    std::uint64_t closed =
        (Closed(row, first) & WordBits(l & 63, 63)) | (Closed(row, last) & WordBits(0, r & 63));
    for (int j = first + 1; j < last; ++j) {
      std::uint64_t w;
      std::memcpy(&w, row + 8 * j, 8);
      closed |= w ^ flip;
    }
    return closed == 0;
  }

  // Paints the run through open pixel x of word i, whose border pixels are
  // `closed`, with the pattern word p, finding its ends on the way: whole
  // words without a border pixel are painted as they are passed.
  [[gnu::always_inline]] PaintedRun Paint(std::uint8_t* row, int i, std::uint64_t closed, int x,
                                          std::uint64_t p) const {
    std::uint64_t changed = 0;
    const auto paintBits = [&](int j, std::uint64_t mask) {
      const std::uint64_t w = LoadWord(row + 8 * j);
      const std::uint64_t c = (w ^ p) & mask;
      StoreWord(row + 8 * j, w ^ c);
      changed |= c;
    };
    // A word without border pixels reads as the flip in either byte order,
    // and so does the pattern word.
    const auto paintWhole = [&](int j) {
      std::uint64_t w;
      std::memcpy(&w, row + 8 * j, 8);
      if (w != flip) return false;
      changed |= w ^ p;
      std::memcpy(row + 8 * j, &p, 8);
      return true;
    };
    const std::uint64_t fromX = ~std::uint64_t{0} >> (x & 63);
    const int first = x1 >> 6, last = x2 >> 6;
    int l = i * 64, r = i * 64 + 63;
    if (const std::uint64_t before = closed & ~fromX) {
      l += 64 - std::countr_zero(before);
    } else {
      int j = i - 1;
      while (j > first && paintWhole(j)) l = 64 * j--;
      if (j >= first) {
        const std::uint64_t c = Closed(row, j);
        l = c ? 64 * j + 64 - std::countr_zero(c) : 64 * j;
        if (l < x1) l = x1;
        if (l < 64 * j + 64) paintBits(j, WordBits(l & 63, 63));
      }
    }
    if (const std::uint64_t after = closed & fromX) {
      r = i * 64 + std::countl_zero(after) - 1;
    } else {
      int j = i + 1;
      while (j < last && paintWhole(j)) r = 64 * j++ + 63;
      if (j <= last) {
        const std::uint64_t c = Closed(row, j);
        r = c ? 64 * j + std::countl_zero(c) - 1 : 64 * j + 63;
        if (r > x2) r = x2;
        if (r >= 64 * j) paintBits(j, WordBits(0, r & 63));
      }
    }
    l = std::max(l, x1);
    r = std::min(r, x2);
    paintBits(i, WordBits(std::max(l, i * 64) & 63, std::min(r, i * 64 + 63) & 63));
    return {l, r, changed != 0};
  }
};

// Where the row after run l..r of row `from` holds just the same columns, a
// search from the run finds that one run, and it is the next one out: the
// fill goes straight on down (or up) the corridor, row after row, to row
// `end` at most. The number of rows it went, or -1 when the pending store is
// full (`storeFull`) as the first of them was to go in. A row that shows the
// pattern already ends the way, for the search to judge, unless it is a
// 0-pattern row that cannot meet another.
[[gnu::noinline]] int GoStraight(std::uint8_t* memory, RowBounds bounds,
                                 const std::uint8_t* patterns, int from, int l, int r, int dir,
                                 int end, bool zeroRowsMeet, bool storeFull) {
  int y = from;
  while (y != end) {
    std::uint8_t* next = memory + Adapter::PixelByte(0, y + dir);
    if (!bounds.HoldsJust(next, l, r)) break;
    const std::uint8_t pattern = patterns[y + dir];
    if (!PaintSpan(next, l, r, pattern) && (pattern != 0 || zeroRowsMeet)) break;
    if (storeFull) return -1;
    y += dir;
  }
  return (y - from) * dir;
}

// The same for runs of whole screen rows, 64 and 16 bytes a row: each row is
// read once, and written only when it holds no border pixel. A word of
// repeated bytes reads the same in either byte order, and so does every word
// of such a row.
typedef std::uint64_t RowHead __attribute__((vector_size(64)));
typedef std::uint64_t RowTail __attribute__((vector_size(16)));
static_assert(sizeof(RowHead) + sizeof(RowTail) == kRowBytes);

// Whether any bit of a row's 80 bytes is set: the halves folded onto each
// other.
typedef std::uint64_t RowHalf __attribute__((vector_size(32)));
[[gnu::always_inline]] inline bool AnySet(const RowHead& head, const RowTail& tail) {
  const RowHalf half = __builtin_shufflevector(head, head, 0, 1, 2, 3) |
                       __builtin_shufflevector(head, head, 4, 5, 6, 7);
  const RowTail all =
      __builtin_shufflevector(half, half, 0, 1) | __builtin_shufflevector(half, half, 2, 3) | tail;
  return (all[0] | all[1]) != 0;
}

ZUMBRIX_HOT_LOOP int GoStraightByRows(std::uint8_t* memory, std::uint64_t flip,
                                      const std::uint8_t* patterns, int from, int dir, int end,
                                      bool zeroRowsMeet, bool storeFull) {
  const RowHead flipHead = RowHead{} + flip;
  const RowTail flipTail = RowTail{} + flip;
  // Row y + dir's place, and the steps to the next row's and the one after:
  // rows alternate between the fields.
  int at = Adapter::PixelByte(0, from + dir);
  int step = Adapter::PixelByte(0, from + 2 * dir) - at;
  int stepAfter = Adapter::PixelByte(0, from + 3 * dir) - Adapter::PixelByte(0, from + 2 * dir);
  int y = from;
  while (y != end) {
    std::uint8_t* next = memory + at;
    RowHead head;
    RowTail tail;
    std::memcpy(&head, next, sizeof head);
    std::memcpy(&tail, next + sizeof head, sizeof tail);
    if (AnySet(head ^ flipHead, tail ^ flipTail)) break;
    // A row without border pixels is the flip all along.
    const std::uint8_t pattern = patterns[y + dir];
    const std::uint64_t patternWord = Repeated(pattern);
    const RowHead patternHead = RowHead{} + patternWord;
    const RowTail patternTail = RowTail{} + patternWord;
    std::memcpy(next, &patternHead, sizeof patternHead);
    std::memcpy(next + sizeof patternHead, &patternTail, sizeof patternTail);
    if (patternWord == flip && (pattern != 0 || zeroRowsMeet)) break;
    if (storeFull) return -1;
    y += dir;
    at += step;
    std::swap(step, stepAfter);
  }
  return (y - from) * dir;
}

std::uint64_t Key(int y, int l, int r, int dir, int parentL, int parentR) {
  std::uint64_t k = static_cast<std::uint64_t>(y);
  for (const int part : {l, r, parentL, parentR}) k = (k << 10) | static_cast<std::uint64_t>(part);
  return (k << 1) | (dir > 0 ? 1u : 0u);
}

// ---------------------------------------------------------------- closing fills

// A fill whose pattern gives every pixel it paints the border colour closes
// each run it paints: no run can show the pattern before it is painted, and
// none is found twice, so the fill paints the seed's 4-connected area of open
// pixels whatever order it takes the runs in; and with room for every run of
// the viewport waiting at once, it cannot run out of room either. Such a
// fill takes the runs a word at a time where it can: the runs of a word that
// a search meets are found and painted together by bit arithmetic, and wait
// together; a run that goes on into the next word is painted and waits as a
// run, as in the fill above.
constexpr std::size_t kMostRuns = kScreenHeight * (kScreenWidth / 2);

// Runs of one word that wait together: the pixels `bits` of word i of row
// y, found going `dir` from the pixels `from` of the row behind.
struct PendingWord {
  int y, i, dir;
  std::uint64_t bits, from;
};

// The runs of the open pixels that hold a pixel of `seeds` (seeds open).
[[gnu::always_inline]] inline std::uint64_t RunsThrough(std::uint64_t open, std::uint64_t seeds) {
  // Towards the top bit (the left) by the carry of an addition, towards the
  // bottom bit by doubling steps.
  const std::uint64_t up = (((open + seeds) ^ open) & open) | seeds;
  std::uint64_t down = seeds, through = open;
  for (int k = 1; k < 64; k *= 2) {
    down |= through & (down >> k);
    through &= through >> k;
  }
  return up | down;
}

[[gnu::always_inline]] inline bool FillClosing(std::uint8_t* memory, const RowBounds bounds, int y1,
                                               int y2, const std::uint8_t* patterns, int seedX,
                                               int seedY) {
  const auto rowOf = [memory](int y) { return memory + Adapter::PixelByte(0, y); };
  // Every row's pattern word: the border colour all along.
  const std::uint64_t paint = ~bounds.flip;
  const int firstWord = bounds.x1 >> 6, lastWord = bounds.x2 >> 6;
  // The columns of each word inside the viewport.
  std::array<std::uint64_t, kRowBytes / 8> inside{};
  for (int i = firstWord; i <= lastWord; ++i)
    inside[i] = WordBits(std::max(bounds.x1 - 64 * i, 0), std::min(bounds.x2 - 64 * i, 63));

  Pending<PendingRun> runs;
  Pending<PendingWord> words;
  // A run searched from both ways, as the seed's.
  const auto bothWays = [](int y, int l, int r) { return PendingRun{y, l, r, r + 1, r, -1}; };
  // Whether the runs `found` of word i of a row go on into a neighbour word.
  const auto goesOnLeft = [&](const std::uint8_t* row, int i, std::uint64_t found) {
    return (found >> 63) && i > firstWord && 64 * i - 1 >= bounds.x1 &&
           !bounds.IsClosed(row, 64 * i - 1);
  };
  const auto goesOnRight = [&](const std::uint8_t* row, int i, std::uint64_t found) {
    return (found & 1) && i < lastWord && 64 * i + 64 <= bounds.x2 &&
           !bounds.IsClosed(row, 64 * i + 64);
  };
  // The runs of row y through the pixels `columns` of word i, found going
  // `dir`. Those that go on into a neighbour word wait as runs found from
  // `from`, or without one as runs searched from both ways.
  const auto searchWord = [&](int y, int i, std::uint64_t columns, const PendingRun* from, int dir)
      __attribute__((always_inline)) {
    std::uint8_t* row = rowOf(y);
    const std::uint64_t closed = bounds.Closed(row, i);
    const std::uint64_t open = ~closed & inside[i];
    const std::uint64_t seeds = open & columns;
    if (seeds == 0) return 0;
    std::uint64_t found = RunsThrough(open, seeds);
    int end = 0;
    const auto waitAsRun = [&](int x) __attribute__((always_inline)) {
      const PaintedRun run = bounds.Paint(row, i, closed, x, paint);
      runs.push_back(from ? PendingRun{y, run.l, run.r, from->l, from->r, dir}
                          : bothWays(y, run.l, run.r));
      end = run.r;
    };
    if (goesOnLeft(row, i, found)) {
      const int n = std::countl_one(found);
      waitAsRun(64 * i);
      found = n == 64 ? 0 : found & (~std::uint64_t{0} >> n);
    }
    if (goesOnRight(row, i, found)) {
      const int n = std::countr_one(found);
      waitAsRun(64 * i + 63);
      found = n == 64 ? 0 : found & (~std::uint64_t{0} << n);
    }
    if (found != 0) {
      const std::uint64_t w = LoadWord(row + 8 * i);
      StoreWord(row + 8 * i, w ^ ((w ^ paint) & found));
      words.push_back({y, i, dir, found, columns});
    }
    return end;
  };
  // Columns from..to of row y. A run that goes on to the right is painted to
  // its end, and the search goes on from the word that holds it.
  const auto search = [&](int y, int from, int to, const PendingRun& parent, int dir)
      __attribute__((always_inline)) {
    if (y < y1 || y > y2) return;
    for (int i = from >> 6; i <= to >> 6; ++i) {
      const int end = searchWord(
          y, i, WordBits(std::max(from - 64 * i, 0), std::min(to - 64 * i, 63)), &parent, dir);
      i = std::max(i, (end >> 6) - 1);
    }
  };

  std::uint8_t* row = rowOf(seedY);
  const std::uint64_t closed = bounds.Closed(row, seedX >> 6);
  if (closed & WordBits(seedX & 63, seedX & 63)) return true;
  const PaintedRun seed = bounds.Paint(row, seedX >> 6, closed, seedX, paint);
  PendingRun p = bothWays(seedY, seed.l, seed.r);
  for (;;) {
    // The runs, as in the fill above.
    if (p.parentL == p.l && p.r == p.parentR) {
      const int end = p.dir > 0 ? y2 : y1;
      const int steps =
          p.l == 0 && p.r == kScreenWidth - 1
              ? GoStraightByRows(memory, bounds.flip, patterns, p.y, p.dir, end, false, false)
              : GoStraight(memory, bounds, patterns, p.y, p.l, p.r, p.dir, end, false, false);
      if (steps > 0) p = {p.y + steps * p.dir, p.l, p.r, p.l, p.r, p.dir};
    }
    search(p.y + p.dir, p.l, p.r, p, p.dir);
    if (p.l < p.parentL) search(p.y - p.dir, p.l, p.parentL - 1, p, -p.dir);
    if (p.r > p.parentR) search(p.y - p.dir, p.parentR + 1, p.r, p, -p.dir);
    // Then the words: the row ahead, and the row behind where the runs reach
    // beyond the pixels they were found from. Runs of just those pixels are
    // mostly a step along corridors, and go straight on while the row ahead
    // holds just the same runs.
    while (!words.empty()) {
      PendingWord w = words.Pop();
      if (w.bits == w.from) {
        for (int y = w.y + w.dir; y >= y1 && y <= y2; y += w.dir) {
          std::uint8_t* ahead = rowOf(y);
          // The same runs: all their pixels open, and none beside them.
          const std::uint64_t open = ~bounds.Closed(ahead, w.i) & inside[w.i];
          const std::uint64_t beside = ((w.bits << 1) | (w.bits >> 1)) & ~w.bits;
          if ((open & w.bits) != w.bits || (open & beside) != 0 || goesOnLeft(ahead, w.i, w.bits) ||
              goesOnRight(ahead, w.i, w.bits))
            break;
          const std::uint64_t old = LoadWord(ahead + 8 * w.i);
          StoreWord(ahead + 8 * w.i, old ^ ((old ^ paint) & w.bits));
          w.y = y;
        }
      }
      const int ahead = w.y + w.dir, behind = w.y - w.dir;
      if (ahead >= y1 && ahead <= y2) searchWord(ahead, w.i, w.bits, nullptr, w.dir);
      if (behind >= y1 && behind <= y2 && (w.bits & ~w.from) != 0)
        searchWord(behind, w.i, w.bits & ~w.from, nullptr, -w.dir);
    }
    if (runs.empty()) return true;
    p = runs.Pop();
  }
}

// ---------------------------------------------------------------- the fill

// Everything the loop reads is held in locals: the stores into display
// memory could otherwise alias it.
ZUMBRIX_HOT_LOOP bool Fill(Adapter& a, const Viewport& v, int seedX, int seedY,
                           std::string_view pattern, bool border, std::size_t limit) {
  const RowBounds bounds{v.x1, v.x2, border ? 0 : ~std::uint64_t{0}};
  const int y1 = v.y1, y2 = v.y2;
  std::uint8_t* const memory = a.memory.data();
  const auto rowOf = [memory](int y) { return memory + Adapter::PixelByte(0, y); };
  // The pattern byte of every row: the pattern, then ever longer copies of
  // what is already there.
  std::array<std::uint8_t, kScreenHeight> patterns;
  std::size_t filled = std::min(pattern.size(), patterns.size());
  std::memcpy(patterns.data(), pattern.data(), filled);
  for (; filled < patterns.size(); filled *= 2)
    std::memcpy(patterns.data() + filled, patterns.data(),
                std::min(filled, patterns.size() - filled));
  const auto closing = static_cast<char>(~bounds.flip);
  if (limit >= kMostRuns &&
      std::all_of(pattern.begin(), pattern.end(), [closing](char b) { return b == closing; }))
    return FillClosing(a.memory.data(), bounds, y1, y2, patterns.data(), seedX, seedY);

  std::uint8_t* row = rowOf(seedY);
  const std::uint64_t closed = bounds.Closed(row, seedX >> 6);
  if (closed & WordBits(seedX & 63, seedX & 63)) return true;
  const auto [l, r, changed] =
      bounds.Paint(row, seedX >> 6, closed, seedX, Repeated(patterns[seedY]));
  // The seed's run is searched both ways whether or not painting changed it:
  // upwards as if the fill were going up, then downwards as if the run
  // reached beyond its parent on both sides.
  PendingRun p{seedY, l, r, r + 1, r, -1};
  // The pending store.
  Pending<PendingRun> pending;
  // A run of a 0-pattern row is found again from the same run only from a
  // run of a 0-pattern row next to it: any other run changes when painted,
  // so it is searched from once. Without two such rows side by side no
  // neighbourhood repeats.
  SearchedRuns searchedZeroRuns;
  bool zeroRowsMeet = false;
  if (pattern.find('\0') != std::string_view::npos)
    for (int y = y1; y < y2; ++y) zeroRowsMeet |= patterns[y] == 0 && patterns[y + 1] == 0;
  // Every run found in columns from..to of row y is painted; those that
  // changed wait to be searched from, found from p going `dir`. False when the
  // pending store is full.
  const auto search = [&](int y, int from, int to, int dir) __attribute__((always_inline)) {
    if (y < y1 || y > y2) return true;
    std::uint8_t* searched = rowOf(y);
    const std::uint8_t rowPattern = patterns[y];
    const std::uint64_t patternWord = Repeated(rowPattern);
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
      const auto [runL, runR, changed] = bounds.Paint(searched, i, c, x, patternWord);
      x = runR + 2;  // runR + 1 is a border pixel or past the viewport
      // Painting a run that already shows the pattern changes nothing.
      if (!changed) {
        if (rowPattern != 0) continue;
        // Searching such a run again with the same neighbourhood would only
        // repeat earlier work; in a ring of these rows the fill would
        // otherwise circle for ever.
        if (zeroRowsMeet && !searchedZeroRuns.Insert(Key(y, runL, runR, dir, p.l, p.r))) continue;
      }
      if (pending.size() >= limit) return false;
      pending.push_back({y, runL, runR, p.l, p.r, dir});
    }
    return true;
  };
  for (;;) {
    // A run of just its parent's columns is searched from only straight on,
    // and is mostly a step along a corridor.
    if (p.parentL == p.l && p.r == p.parentR) {
      const int end = p.dir > 0 ? y2 : y1;
      const int steps = p.l == 0 && p.r == kScreenWidth - 1
                            ? GoStraightByRows(memory, bounds.flip, patterns.data(), p.y, p.dir,
                                               end, zeroRowsMeet, pending.size() >= limit)
                            : GoStraight(memory, bounds, patterns.data(), p.y, p.l, p.r, p.dir, end,
                                         zeroRowsMeet, pending.size() >= limit);
      if (steps < 0) return false;
      if (steps > 0) p = {p.y + steps * p.dir, p.l, p.r, p.l, p.r, p.dir};
    }
    // The row in the direction of travel, then the row behind only where the
    // run reaches beyond its parent.
    if (!search(p.y + p.dir, p.l, p.r, p.dir)) return false;
    if (p.l < p.parentL && !search(p.y - p.dir, p.l, p.parentL - 1, -p.dir)) return false;
    if (p.r > p.parentR && !search(p.y - p.dir, p.parentR + 1, p.r, -p.dir)) return false;
    if (pending.empty()) return true;
    p = pending.Pop();
  }
}

}  // namespace

bool FillRuns(Adapter& a, const Viewport& v, int x, int y, std::string_view pattern, bool border,
              std::size_t limit) {
  return Fill(a, v, x, y, pattern, border, limit);
}

}  // namespace zumbrix::services::graphics
