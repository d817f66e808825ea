// The rows of bit-image blocks on their way between a block and the screen.
//
// A block's row lands on the screen's byte grid shifted by x mod 8 pixels:
// screen byte k of the row takes the low bits of block byte k - 1 and the
// high bits of block byte k. Rows are moved in steps of 16, 32 and 64 bytes,
// the shift done on 16-bit lanes (or, in the 64-byte steps of the 512-bit
// build, on 64-bit words); a row of up to 64 bits with its shift goes as one
// 64-bit word. Only the pixels of the block change: the first and
// last screen bytes of a row are combined under masks, and the bytes a step
// reads or writes beyond them keep their values (display memory has hidden
// bytes after each field, so the steps never leave it). Reads that would
// pass the end of the block's array come from a padded copy of its last rows.
//
// A 64-byte step is one instruction on processors with 512-bit vectors and
// two or four on the others; where the moves are bound by the number of
// reads and writes, as most of these are, the wider steps take the fewer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "services/graphics_internal.h"

namespace zumbrix::services::graphics {

namespace {

using platform::Adapter;

// 32 bytes of a row, and the same bytes as 16-bit lanes for shifting. The
// helpers take them by reference: the baseline build has no registers for
// passing them by value.
typedef std::uint8_t Chunk __attribute__((vector_size(32)));
typedef std::uint16_t Lanes __attribute__((vector_size(32)));
constexpr int kChunk = 32;
// 64 bytes: a whole row of up to 64 bytes, or all but the last 16 of a
// screen row (80 = 64 + 16).
typedef std::uint8_t Wide __attribute__((vector_size(64)));
typedef std::uint16_t WideLanes __attribute__((vector_size(64)));
constexpr int kWide = 64;
// The last 16 bytes of a screen row.
typedef std::uint8_t WholeRowTail __attribute__((vector_size(16)));
typedef std::uint16_t TailLanes __attribute__((vector_size(16)));
constexpr int kTail = 16;

// The 16-bit lanes of each step, and its 64-bit words.
typedef std::uint64_t ChunkWords __attribute__((vector_size(32)));
typedef std::uint64_t WideWords __attribute__((vector_size(64)));
typedef std::uint64_t TailWords __attribute__((vector_size(16)));
template <typename V>
struct LanesOf;
template <>
struct LanesOf<Chunk> {
  using type = Lanes;
  using words = ChunkWords;
};
template <>
struct LanesOf<Wide> {
  using type = WideLanes;
  using words = WideWords;
};
template <>
struct LanesOf<WholeRowTail> {
  using type = TailLanes;
  using words = TailWords;
};

// A step of one byte all along: made from words, which every build
// broadcasts in a few instructions.
template <typename V>
[[gnu::always_inline]] inline void Broadcast(V& v, std::uint8_t b) {
  using W = typename LanesOf<V>::words;
  v = (V)(W{} + Repeated(b));
}

template <typename V>
[[gnu::always_inline]] inline void Load(V& v, const std::uint8_t* p) {
  std::memcpy(&v, p, sizeof v);
}
template <typename V>
[[gnu::always_inline]] inline void Store(std::uint8_t* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// The first n bytes of a step's mask set, the others clear.
constexpr auto kSetThenClear = [] {
  std::array<std::uint8_t, 2 * kWide> bytes{};
  for (int k = 0; k < kWide; ++k) bytes[k] = 0xFF;
  return bytes;
}();
template <std::size_t N>
[[gnu::always_inline]] inline void FirstBytes(std::array<std::uint8_t, N>& mask, int n) {
  std::memcpy(mask.data(), kSetThenClear.data() + kWide - n, N);
}

// Some instructions of the 512-bit build are written out for GCC, which
// would not choose them: shuffles of reads that it folds back into wider
// reads, the funnel shifts, and a pick of bits whose mask it would copy
// first. Other compilers build the same steps from vector expressions.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZUMBRIX_WRITTEN_SHUFFLES 1
#else
#define ZUMBRIX_WRITTEN_SHUFFLES 0
#endif

// v's bits where mask is set, b's elsewhere (512-bit build only).
template <typename V>
[[maybe_unused, gnu::always_inline]] inline void PickBits(V& v, const V& b, const V& mask) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  asm("vpternlogd $0xe4, %2, %1, %0" : "+v"(v) : "v"(b), "v"(mask));
#else
  v = (v & mask) | (b & ~mask);
#endif
}

// A read GCC is to keep as it is, not fold again into the instructions that
// use it.
template <typename V>
[[maybe_unused, gnu::always_inline]] inline void KeepRead(V& v) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  asm("" : "+v"(v));
#else
  (void)v;
#endif
}

// v's bytes from the second on, then a zero.
template <typename V, std::size_t... I>
[[gnu::always_inline]] inline V NextBytes(const V& v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, V{}, (I + 1)...);
}

// out[j] = (p[j - 1] << (8 - s)) | (p[j] >> s) for every byte j of a step:
// bytes moved s pixels (1-7) to the right.
template <typename V>
class Shift {
 public:
  // Named bytes: a cast in the expression would make it an int to the
  // vector's scalar rule.
  [[gnu::always_inline]] explicit Shift(int s) : s_(s) {
    Broadcast(low_, static_cast<std::uint8_t>(0xFF >> s));
    Broadcast(high_, static_cast<std::uint8_t>(0xFF << (8 - s)));
  }
  template <bool Wide512 = false>
  [[gnu::always_inline]] void Right(V& out, const std::uint8_t* p) const {
    V here, before;
    Load(here, p);
    Load(before, p - 1);
    Join<Wide512>(out, here, before);
  }
  // The same from one read, at p - 1, for a step whose last byte is not
  // kept: that byte takes its low bits from a zero.
  template <bool Wide512 = false>
  [[gnu::always_inline]] void RightButLast(V& out, const std::uint8_t* p) const {
    V before;
    Load(before, p - 1);
    KeepRead(before);
    Join<Wide512>(out, NextBytes(before, std::make_index_sequence<sizeof(V)>()), before);
  }

 private:
  template <bool Wide512>
  [[gnu::always_inline]] void Join(V& out, const V& here, const V& before) const {
    using L = typename LanesOf<V>::type;
    // On 16-bit lanes each byte's shifted-out bits land in its neighbour;
    // the masks take them out again.
    out = (V)((L)here >> s_);
    const V in = (V)((L)before << (8 - s_));
    if constexpr (Wide512) {
      PickBits(out, in, low_);
    } else {
      out = (out & low_) | (in & high_);
    }
  }

  int s_;
  V low_, high_;
};

// The shifts of the steps a loop takes.
template <typename... V>
struct Shifts : Shift<V>... {
  [[gnu::always_inline]] explicit Shifts(int s) : Shift<V>(s)... {}
  template <bool Wide512 = false, typename W>
  [[gnu::always_inline]] void Right(W& out, const std::uint8_t* p) const {
    Shift<W>::template Right<Wide512>(out, p);
  }
  template <bool Wide512 = false, typename W>
  [[gnu::always_inline]] void RightButLast(W& out, const std::uint8_t* p) const {
    Shift<W>::template RightButLast<Wide512>(out, p);
  }
};

// The block's bytes as the steps read them: up to `reach` bytes from the
// start of a row, one before it. Rows whose reads would pass the `readable`
// bytes there are (the rows and what follows them in the array) are read
// from a copy padded with zeros.
class BlockSource {
 public:
  BlockSource(const std::uint8_t* bytes, int rowBytes, int height, int reach, int readable)
      : bytes_(bytes), rowBytes_(rowBytes) {
    const int dataBytes = rowBytes * height;
    directRows_ = readable >= reach ? (readable - reach) / rowBytes + 1 : 0;
    directRows_ = std::min(directRows_, height);
    const int tailStart = directRows_ * rowBytes;
    if (directRows_ < height) {
      // The byte before the first copied row is read (and masked out) too.
      const auto copied = static_cast<std::size_t>(dataBytes - tailStart);
      tail_[0] = tailStart > 0 ? bytes[tailStart - 1] : 0;
      std::memcpy(tail_.data() + 1, bytes + tailStart, copied);
      std::memset(tail_.data() + 1 + copied, 0, static_cast<std::size_t>(reach));
    }
  }
  const std::uint8_t* Row(int r) const {
    return r < directRows_ ? bytes_ + r * rowBytes_
                           : tail_.data() + 1 + (r - directRows_) * rowBytes_;
  }

 private:
  const std::uint8_t* bytes_;
  int rowBytes_;
  int directRows_;
  std::array<std::uint8_t, 2 * kChunk + 2 * kRowBytes> tail_;
};

// The 8-byte words of low from K on, then those of high.
template <int K, std::size_t... I>
[[maybe_unused, gnu::always_inline]] inline void AlignWords(Wide& out, const Wide& low,
                                                            const Wide& high,
                                                            std::index_sequence<I...>) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  asm("valignq %3, %2, %1, %0" : "=v"(out) : "v"(high), "v"(low), "i"(K));
#else
  out = (Wide)__builtin_shufflevector((WideWords)low, (WideWords)high, (K + I)...);
#endif
}
template <int K>
[[maybe_unused, gnu::always_inline]] inline void AlignWords(Wide& out, const Wide& low,
                                                            const Wide& high) {
  AlignWords<K>(out, low, high, std::make_index_sequence<8>());
}

// Each 8-byte word's bytes in the other order.
template <std::size_t... I>
[[gnu::always_inline]] inline void SwapWords(Wide& v, std::index_sequence<I...>) {
  v = __builtin_shufflevector(v, v, ((I & ~7u) | (7 - (I & 7)))...);
}

// Each word moved s bits (1-7) to its low end, the bits that come in taken
// from the low end of the word beside it in `high` (512-bit build only); and
// the same to the high end, from the high end of those in `low`.
[[maybe_unused, gnu::always_inline]] inline void FunnelRight(WideWords& w, const WideWords& high,
                                                             const WideWords& s) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  asm("vpshrdvq %2, %1, %0" : "+v"(w) : "v"(high), "v"(s));
#else
  w = (w >> s) | (high << (64 - s));
#endif
}
[[maybe_unused, gnu::always_inline]] inline void FunnelLeft(WideWords& w, const WideWords& low,
                                                            const WideWords& s) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  asm("vpshldvq %2, %1, %0" : "+v"(w) : "v"(low), "v"(s));
#else
  w = (w << s) | (low >> (64 - s));
#endif
}

// A 64-byte step from one read, its bytes taken as eight big-endian words.
// To the right: out[j] = (p[j - 1] << (8 - s)) | (p[j] >> s), the byte
// before p read as zero. To the left: out[j] = (p[j] << s) | (p[j + 1] >>
// (8 - s)), the byte after p's 64 read as zero. (512-bit build only.)
template <bool ToTheRight>
[[maybe_unused, gnu::always_inline]] inline void ShiftWide(Wide& out, const std::uint8_t* p,
                                                           const WideWords& s) {
  Wide v, beside;
  Load(v, p);
  SwapWords(v, std::make_index_sequence<kWide>());
  WideWords w = (WideWords)v;
  if constexpr (ToTheRight) {
    AlignWords<7>(beside, Wide{}, v);
    FunnelRight(w, (WideWords)beside, s);
  } else {
    AlignWords<1>(beside, v, Wide{});
    FunnelLeft(w, (WideWords)beside, s);
  }
  out = (Wide)w;
  SwapWords(out, std::make_index_sequence<kWide>());
}

// ---------------------------------------------------------------- put

// The rows of a block put on the screen, those of one field of display
// memory first. The rows of the other field lie 8 KB away: a read there just
// after a write here would wait for the write, as the processor takes
// addresses 4 KB apart for the same until it knows better.
// Each row is handed over with its first byte on the screen, at x.
template <typename Byte, typename Row>
[[gnu::always_inline]] inline void ForEachRowByField(Byte* memory, int x, int y, int height,
                                                     Row&& row) {
  for (int first = 0; first < 2 && first < height; ++first) {
    Byte* at = memory + Adapter::PixelByte(x, y + first);
    for (int r = first; r < height; r += 2, at += kRowBytes) row(at, r);
  }
}

template <int Action, std::size_t... RowBytes>
constexpr std::array<NarrowPut, sizeof...(RowBytes)> NarrowPutsOf(
    std::index_sequence<RowBytes...>) {
  return {PutNarrowRows<Action, static_cast<int>(RowBytes) + 1>...};
}

}  // namespace

// By action and bytes a row (1-8).
constexpr std::array<std::array<NarrowPut, 8>, 5> kNarrowPuts{
    NarrowPutsOf<kOr>(std::make_index_sequence<8>()),
    NarrowPutsOf<kAnd>(std::make_index_sequence<8>()),
    NarrowPutsOf<kInvert>(std::make_index_sequence<8>()),
    NarrowPutsOf<kCopy>(std::make_index_sequence<8>()),
    NarrowPutsOf<kXor>(std::make_index_sequence<8>())};

namespace {

// Rows of more than 32 screen bytes (up to the screen's 80): a step of 64
// bytes from the row's first byte, masked to the row's bits, and for rows
// of more than 64 bytes a step of 16 after it. No step reaches 80 bytes past
// the row's first byte, where the next row of the field starts: a read there
// just after the write would wait for it.
// FullTail: the row takes the last of the 16 bytes too. Where it does not,
// those are shifted from one read.
template <int Action, bool WithTail, bool FullTail, bool Wide512>
[[gnu::always_inline]] inline void PutWideRows(std::uint8_t* memory, int x, int y, int width,
                                               int height, const BlockSource& source, int n) {
  const int s = x & 7;
  const Shifts<Wide, WholeRowTail> shift(s == 0 ? 1 : s);
  const WideWords count = WideWords{} + static_cast<std::uint64_t>(s);
  const auto blockBytes = [&](auto& v, const std::uint8_t* p) __attribute__((always_inline)) {
    using V = std::remove_cvref_t<decltype(v)>;
    if (s == 0) {
      Load(v, p);
    } else if constexpr (Wide512 && std::is_same_v<V, Wide>) {
      ShiftWide<true>(v, p, count);
    } else if constexpr (std::is_same_v<V, WholeRowTail> && !FullTail) {
      shift.RightButLast<Wide512>(v, p);
    } else {
      shift.Right<Wide512>(v, p);
    }
  };
  const std::uint8_t lastBits = BitsTo(x + width - 1);
  std::array<std::uint8_t, kWide> first;
  std::array<std::uint8_t, kTail> tail;
  FirstBytes(first, std::min(n, kWide));
  first[0] = BitsFrom(x);
  if constexpr (WithTail) {
    FirstBytes(tail, n - kWide);
    tail[n - kWide - 1] = lastBits;
  } else {
    first[n - 1] &= lastBits;
  }
  Wide firstMask;
  WholeRowTail tailMask;
  Load(firstMask, first.data());
  Load(tailMask, tail.data());
  // On the byte grid, the first step of a row that goes on takes the whole
  // step: COPY and INVERT then need not read the screen there.
  const bool wholeFirst = WithTail && s == 0;
  const auto put = [&](auto dst, auto src, auto mask) __attribute__((always_inline)) {
    std::remove_cvref_t<decltype(*mask)> screen{}, block;
    if (mask != nullptr || (Action != kCopy && Action != kInvert)) Load(screen, dst);
    blockBytes(block, src);
    if (mask != nullptr) {
      CombineMasked<Action>(screen, block, *mask);
    } else {
      Combine<Action>(screen, block);
    }
    Store(dst, screen);
  };
  ForEachRowByField(
      memory, x, y, height, [&](auto dst, int r) __attribute__((always_inline)) {
        const std::uint8_t* src = source.Row(r);
        if (wholeFirst) {
          put(dst, src, static_cast<const Wide*>(nullptr));
        } else {
          put(dst, src, &firstMask);
        }
        if constexpr (WithTail) put(dst + kWide, src + kWide, &tailMask);
      });
}

// The same where the vectors hold 32 bytes: a chunk from the row's first
// byte on and one more, and for rows of more than 64 bytes 16 bytes after
// them; the first and last masked to the row's bits.
template <int Action, bool TwoChunks>
[[gnu::always_inline]] inline void PutWideRows32(std::uint8_t* memory, int x, int y, int width,
                                                 int height, const BlockSource& source, int n) {
  const int s = x & 7;
  const Shifts<Chunk, WholeRowTail> shift(s == 0 ? 1 : s);
  const auto blockBytes = [&](auto& v, const std::uint8_t* p) {
    if (s == 0) {
      Load(v, p);
    } else {
      shift.Right(v, p);
    }
  };
  constexpr int lastAt = TwoChunks ? kChunk : 2 * kChunk;
  std::array<std::uint8_t, kChunk> first, last;
  std::array<std::uint8_t, kTail> tail;
  FirstBytes(first, kChunk);
  first[0] = BitsFrom(x);
  FirstBytes(last, n - lastAt);
  FirstBytes(tail, std::min(n - lastAt, kTail));
  last[n - lastAt - 1] = BitsTo(x + width - 1);
  if (!TwoChunks) tail[n - lastAt - 1] = BitsTo(x + width - 1);
  Chunk firstChunkMask, lastChunkMask;
  WholeRowTail lastTailMask;
  Load(firstChunkMask, first.data());
  Load(lastChunkMask, last.data());
  Load(lastTailMask, tail.data());
  const auto put = [&](std::uint8_t* dst, const std::uint8_t* src, const auto* mask) {
    std::remove_cvref_t<decltype(*mask)> screen{}, block;
    if (mask != nullptr || (Action != kCopy && Action != kInvert))
      std::memcpy(&screen, dst, sizeof screen);
    blockBytes(block, src);
    if (mask != nullptr) {
      CombineMasked<Action>(screen, block, *mask);
    } else {
      Combine<Action>(screen, block);
    }
    std::memcpy(dst, &screen, sizeof screen);
  };
  ForEachRowByField(memory, x, y, height, [&](std::uint8_t* dst, int r) {
    const std::uint8_t* src = source.Row(r);
    put(dst, src, &firstChunkMask);
    if constexpr (TwoChunks) {
      put(dst + kChunk, src + kChunk, &lastChunkMask);
    } else {
      put(dst + kChunk, src + kChunk, static_cast<const Chunk*>(nullptr));
      put(dst + 2 * kChunk, src + 2 * kChunk, &lastTailMask);
    }
  });
}

// A row of at most 32 screen bytes: one chunk, masked to the row's bytes.
template <int Action>
[[gnu::always_inline]] inline void PutShortRows(std::uint8_t* memory, int x, int y, int width,
                                                int height, const BlockSource& source) {
  const int s = x & 7;
  const int n = ((x + width - 1) >> 3) - (x >> 3) + 1;
  const Shift<Chunk> shift(s == 0 ? 1 : s);
  std::array<std::uint8_t, kChunk> bytes;
  FirstBytes(bytes, n);
  bytes[0] &= BitsFrom(x);
  bytes[n - 1] &= BitsTo(x + width - 1);
  Chunk mask;
  Load(mask, bytes.data());
  ForEachRowByField(memory, x, y, height, [&](std::uint8_t* dst, int r) {
    Chunk screen, block;
    Load(screen, dst);
    if (s == 0) {
      Load(block, source.Row(r));
    } else {
      shift.Right(block, source.Row(r));
    }
    CombineMasked<Action>(screen, block, mask);
    Store(dst, screen);
  });
}

// Whole screen rows, a field at a time. Four rows that follow each other in
// a field are 320 bytes, five 64-byte steps that start on 64-byte boundaries
// when the first row's index in its field is a multiple of 4; two rows are
// 160 bytes, five 32-byte steps on 32-byte boundaries when it is even. The
// steps that take the end of one row and the start of the next blend reads
// of the two. Rows before the first such boundary and after the last go in
// twos or alone, in steps that keep to the same boundaries.
template <bool Fours, typename Lone, typename Pair, typename Four>
[[gnu::always_inline]] inline void ForEachWholeRowByField(int y, int height, Lone&& lone,
                                                          Pair&& pair, Four&& four) {
  for (int first = 0; first < 2 && first < height; ++first) {
    int r = first;
    if (((y + r) >> 1) & 1) {
      lone(r);
      r += 2;
    }
    if constexpr (Fours) {
      if (r + 2 < height && ((y + r) >> 1) & 2) {
        pair(r);
        r += 4;
      }
      for (; r + 6 < height; r += 8) four(r);
    }
    for (; r + 2 < height; r += 4) pair(r);
    if (r < height) lone(r);
  }
}

// A chunk from the 16 bytes at `low` and the 16 at `high`.
[[gnu::always_inline]] inline void LoadHalves(Chunk& v, const std::uint8_t* low,
                                              const std::uint8_t* high) {
  WholeRowTail l, h;
  std::memcpy(&l, low, sizeof l);
  std::memcpy(&h, high, sizeof h);
  v = __builtin_shufflevector(l, h, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                              18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
}

// Steps of the 512-bit build put together from narrow reads and from whole
// 64-byte lines: a read that stays on its cache line costs about half one
// across two. GCC folds such shuffles of reads back into the wider reads
// across lines, so for it they are written out as instructions.
// The 16 bytes at p in place of 16-byte lane L of v.
template <int L>
[[maybe_unused, gnu::always_inline]] inline void InsertLane(Wide& v, const std::uint8_t* p) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  struct Lane {
    std::uint8_t bytes[kTail];
  };
  asm("vinserti32x4 %2, %1, %0, %0" : "+v"(v) : "m"(*reinterpret_cast<const Lane*>(p)), "i"(L));
#else
  std::memcpy(reinterpret_cast<std::uint8_t*>(&v) + L * kTail, p, kTail);
#endif
}

// Lanes L0 and L1 of first, then lanes L2 and L3 of second (16-byte lanes).
template <int L0, int L1, int L2, int L3>
[[maybe_unused, gnu::always_inline]] inline void PickLanes(Wide& out, const Wide& first,
                                                           const Wide& second) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  asm("vshufi64x2 %3, %2, %1, %0"
      : "=v"(out)
      : "v"(first), "v"(second), "i"(L0 | L1 << 2 | L2 << 4 | L3 << 6));
#else
  out =
      (Wide)__builtin_shufflevector((WideWords)first, (WideWords)second, 2 * L0, 2 * L0 + 1, 2 * L1,
                                    2 * L1 + 1, 8 + 2 * L2, 9 + 2 * L2, 8 + 2 * L3, 9 + 2 * L3);
#endif
}

// The 32 bytes at low, then the 32 at high.
[[maybe_unused, gnu::always_inline]] inline void LoadHalves(Wide& v, const std::uint8_t* low,
                                                            const std::uint8_t* high) {
#if ZUMBRIX_WRITTEN_SHUFFLES
  struct Half {
    std::uint8_t bytes[kChunk];
  };
  asm("vmovdqu %1, %t0\n\tvinserti64x4 $1, %2, %0, %0"
      : "=v"(v)
      : "m"(*reinterpret_cast<const Half*>(low)), "m"(*reinterpret_cast<const Half*>(high)));
#else
  std::memcpy(&v, low, kChunk);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&v) + kChunk, high, kChunk);
#endif
}

template <int Action, typename V>
[[gnu::always_inline]] inline void PutChunk(std::uint8_t* dst, const V& block) {
  V screen{};
  if constexpr (Action != kCopy && Action != kInvert) Load(screen, dst);
  Combine<Action>(screen, block);
  Store(dst, screen);
}

template <int Action, bool Wide512>
[[gnu::always_inline]] inline void PutWholeRows(std::uint8_t* memory, int y, int height,
                                                const std::uint8_t* bytes) {
  constexpr int kHalf = kChunk / 2;
  const auto lone = [&](int r) {
    std::uint8_t* dst = memory + Adapter::PixelByte(0, y + r);
    const std::uint8_t* src = bytes + r * kRowBytes;
    // 32 + 32 + 16 bytes from a boundary, or 16 + 32 + 32 up to one.
    const int half = ((y + r) >> 1) & 1 ? 0 : 2 * kChunk;
    WholeRowTail screen{}, block;
    if constexpr (Action != kCopy && Action != kInvert) std::memcpy(&screen, dst + half, kHalf);
    std::memcpy(&block, src + half, kHalf);
    Combine<Action>(screen, block);
    std::memcpy(dst + half, &screen, kHalf);
    const int rest = half == 0 ? kHalf : 0;
    Chunk b0, b1;
    Load(b0, src + rest);
    Load(b1, src + rest + kChunk);
    PutChunk<Action>(dst + rest, b0);
    PutChunk<Action>(dst + rest + kChunk, b1);
  };
  const auto pair = [&](int r) {
    std::uint8_t* dst = memory + Adapter::PixelByte(0, y + r);
    const std::uint8_t* a = bytes + r * kRowBytes;
    const std::uint8_t* b = a + 2 * kRowBytes;
    Chunk b0, b1, b2, b3, b4;
    Load(b0, a);
    Load(b1, a + kChunk);
    LoadHalves(b2, a + 2 * kChunk, b);
    Load(b3, b + kHalf);
    Load(b4, b + kHalf + kChunk);
    PutChunk<Action>(dst, b0);
    PutChunk<Action>(dst + kChunk, b1);
    PutChunk<Action>(dst + 2 * kChunk, b2);
    PutChunk<Action>(dst + 3 * kChunk, b3);
    PutChunk<Action>(dst + 4 * kChunk, b4);
  };
  // Rows r, r + 2, r + 4 and r + 6 (only the 512-bit build takes rows four at
  // a time). A read across one of the block's 64-byte lines costs about two,
  // and where the rows lie on those lines decides which reads cross. The
  // program's blocks put row 0 on a boundary, so the first of four rows in a
  // field starts on one or 16 bytes past it. There the rows are read in whole
  // lines and put together by lane shuffles; the lines reach into row r + 7,
  // or r - 1, which must be in the block. Elsewhere the steps read from where
  // the rows start and join narrow pieces. The steps are inlined even in
  // unoptimised builds: their written-out instructions need the 512-bit
  // build's registers.
  const auto four = [&](int r) __attribute__((always_inline)) {
    if constexpr (Wide512) {
      std::uint8_t* dst = memory + Adapter::PixelByte(0, y + r);
      const std::uint8_t* a = bytes + r * kRowBytes;
      const std::uint8_t* b = a + 2 * kRowBytes;
      const std::uint8_t* c = b + 2 * kRowBytes;
      const std::uint8_t* d = c + 2 * kRowBytes;
      const auto at = reinterpret_cast<std::uintptr_t>(a) % kWide;
      Wide b0, b1, b2, b3, b4;
      switch (at == 0 && r + 7 < height ? 0 : at == 16 && r > 0 ? 16 : -1) {
        case 0: {
          // Rows b and d start 32 bytes past a boundary.
          Wide l2, l3, l4, l6, l7;
          Load(b0, a);
          Load(l2, b - 32);
          Load(l3, b + 32);
          Load(l4, c);
          Load(l6, d - 32);
          Load(l7, d + 32);
          AlignWords<2>(b1, l2, l3);
          InsertLane<0>(b1, a + kWide);
          PickLanes<1, 2, 0, 1>(b2, l3, l4);
          PickLanes<2, 3, 0, 2>(b3, l4, l6);
          InsertLane<2>(b3, c + kWide);
          AlignWords<6>(b4, l6, l7);
          break;
        }
        case 16: {
          // Rows b and d start 48 bytes past a boundary.
          Wide l0, l1, l2, l4, l5;
          Load(l0, a - 16);
          Load(l1, a + 48);
          Load(l2, b + 16);
          Load(l4, c - 16);
          Load(l5, c + 48);
          Load(b4, d + 16);
          AlignWords<2>(b0, l0, l1);
          PickLanes<1, 0, 0, 1>(b1, l1, l2);
          InsertLane<1>(b1, b);
          PickLanes<2, 3, 1, 2>(b2, l2, l4);
          AlignWords<6>(b3, l4, l5);
          InsertLane<3>(b3, d);
          break;
        }
        default:
          Load(b0, a);
          Load(b1, b - 16);
          InsertLane<0>(b1, a + kWide);
          LoadHalves(b2, b + 48, c);
          Load(b3, c + 32);
          InsertLane<3>(b3, d);
          Load(b4, d + 16);
      }
      PutChunk<Action>(dst, b0);
      PutChunk<Action>(dst + kWide, b1);
      PutChunk<Action>(dst + 2 * kWide, b2);
      PutChunk<Action>(dst + 3 * kWide, b3);
      PutChunk<Action>(dst + 4 * kWide, b4);
    }
  };
  ForEachWholeRowByField<Wide512>(y, height, lone, pair, four);
}

template <int Action, bool Wide512>
[[gnu::always_inline]] inline void PutRows(std::uint8_t* memory, int x, int y, int width,
                                           int height, const std::uint8_t* bytes, int readable) {
  const int rowBytes = (width + 7) / 8;
  const int n = ((x + width - 1) >> 3) - (x >> 3) + 1;
  // (The 512-bit build puts whole rows in a function of their own.)
  if (!Wide512 && x == 0 && width == platform::kScreenWidth) {
    PutWholeRows<Action, Wide512>(memory, y, height, bytes);
  } else if (n <= kChunk) {
    PutShortRows<Action>(memory, x, y, width, height,
                         BlockSource(bytes, rowBytes, height, kChunk, readable));
  } else {
    // The reads reach to the end of the last step.
    const BlockSource source(bytes, rowBytes, height, n <= kWide ? kWide : kWide + kTail, readable);
    if constexpr (!Wide512) {
      if (n <= kWide) return PutWideRows32<Action, true>(memory, x, y, width, height, source, n);
      PutWideRows32<Action, false>(memory, x, y, width, height, source, n);
    } else if (n <= kWide) {
      PutWideRows<Action, false, false, Wide512>(memory, x, y, width, height, source, n);
    } else if (n < kWide + kTail) {
      PutWideRows<Action, true, false, Wide512>(memory, x, y, width, height, source, n);
    } else {
      PutWideRows<Action, true, true, Wide512>(memory, x, y, width, height, source, n);
    }
  }
}

// ---------------------------------------------------------------- get

// A mask of the first `n` bytes of a chunk, read from a run of set bytes
// followed by clear ones; v keeps those bytes and takes the others from w.
typedef std::int8_t ChunkMask __attribute__((vector_size(32)));
constexpr auto kFirstBytes = [] {
  std::array<std::int8_t, 2 * kChunk> bytes{};
  for (int k = 0; k < kChunk; ++k) bytes[k] = -1;
  return bytes;
}();
[[gnu::always_inline]] inline void FirstBytesMask(ChunkMask& mask, int n) {
  std::memcpy(&mask, kFirstBytes.data() + kChunk - std::clamp(n, 0, kChunk), kChunk);
}
[[gnu::always_inline]] inline void Blend(Chunk& v, const Chunk& w, const ChunkMask& mask) {
  v = mask ? v : w;
}

// Whole screen rows into the block. Its rows follow one another in its array,
// so its bytes are written end to end in chunks that start on 32-byte
// boundaries of memory (a store across a cache line costs about twice), with
// an overlapping chunk at either end. A chunk that holds the end of one row
// and the start of the next blends reads of the two rows. Two rows, 160
// bytes, are five chunks: chunk m of the pair of rows 2p and 2p + 1 starts at
// 160p + a + 32m, a being the first boundary's offset in the block. Which of
// chunks 1, 2 and 4 take two rows, and where, depends only on a.
template <bool Blend1, bool Blend2, bool Blend4>
[[gnu::always_inline]] inline void ReadWholeRowPairs(const std::uint8_t* even,
                                                     const std::uint8_t* odd, std::uint8_t* dst,
                                                     int pairs, int a) {
  ChunkMask mask1, mask2, mask4;
  FirstBytesMask(mask1, 48 - a);
  FirstBytesMask(mask2, 16 - a);
  FirstBytesMask(mask4, 32 - a);
  even += a;
  odd += a;
  for (int p = 0; p < pairs; ++p) {
    Chunk v, w;
    Load(v, even);
    Store(dst, v);
    Load(v, even + 32);
    if constexpr (Blend1) {
      Load(w, odd - 48);
      Blend(v, w, mask1);
    }
    Store(dst + 32, v);
    Load(v, Blend2 ? even + 64 : odd - 16);
    if constexpr (Blend2) {
      Load(w, odd - 16);
      Blend(v, w, mask2);
    }
    Store(dst + 64, v);
    Load(v, odd + 16);
    Store(dst + 96, v);
    Load(v, odd + 48);
    if constexpr (Blend4) {
      Load(w, even + 48);
      Blend(v, w, mask4);
    }
    Store(dst + 128, v);
    even += kRowBytes;
    odd += kRowBytes;
    dst += 2 * kRowBytes;
  }
}

[[gnu::always_inline]] inline void ReadWholeRows(const std::uint8_t* memory, int y, int height,
                                                 std::uint8_t* out) {
  const auto screenRow = [&](int r) { return memory + Adapter::PixelByte(0, y + r); };
  const int total = height * kRowBytes;
  const int a = static_cast<int>(-reinterpret_cast<std::uintptr_t>(out) & (kChunk - 1));
  Chunk v, w;
  Load(v, screenRow(0));
  Store(out, v);
  const int pairs = height >= 2 ? (total - a) / (2 * kRowBytes) : 0;
  if (pairs > 0) {
    const std::uint8_t* even = screenRow(0);
    const std::uint8_t* odd = screenRow(1);
    if (a == 0) {
      ReadWholeRowPairs<false, true, false>(even, odd, out, pairs, a);
    } else if (a < 16) {
      ReadWholeRowPairs<false, true, true>(even, odd, out + a, pairs, a);
    } else if (a == 16) {
      ReadWholeRowPairs<false, false, true>(even, odd, out + a, pairs, a);
    } else {
      ReadWholeRowPairs<true, false, true>(even, odd, out + a, pairs, a);
    }
  }
  // The chunks of a last, incomplete pair.
  for (int o = a + pairs * 2 * kRowBytes; o + kChunk <= total; o += kChunk) {
    const int r = o / kRowBytes, c = o - r * kRowBytes;
    Load(v, screenRow(r) + c);
    if (c > kRowBytes - kChunk) {
      Load(w, screenRow(r + 1) + c - kRowBytes);
      ChunkMask mask;
      FirstBytesMask(mask, kRowBytes - c);
      Blend(v, w, mask);
    }
    Store(out + o, v);
  }
  Load(v, screenRow(height - 1) + kRowBytes - kChunk);
  Store(out + total - kChunk, v);
}

// out[j] = (p[j] << s) | (p[j + 1] >> (8 - s)): screen bytes moved s pixels
// to the left onto the block's byte grid.
template <bool Wide512>
[[gnu::always_inline]] inline void ReadRows(const std::uint8_t* memory, int x, int y, int width,
                                            int height, std::uint8_t* out) {
  const int s = x & 7;
  const int rowBytes = (width + 7) / 8;
  const auto padMask = static_cast<std::uint8_t>(0xFF << ((8 - (width & 7)) & 7));
  const auto screenRow = [&](int r) { return memory + Adapter::PixelByte(x, y + r); };
  const int dataBytes = rowBytes * height;
  if (x == 0 && width == platform::kScreenWidth) return ReadWholeRows(memory, y, height, out);
  if (s + width <= 64) {
    const std::uint64_t keep = WordBits(0, width - 1);
    // Each row is written as a whole word; the rows that would write past
    // the block go through a word of their own.
    for (int r = 0; r < height; ++r) {
      const std::uint64_t bits = (LoadWord(screenRow(r)) << s) & keep;
      std::uint8_t* o = out + r * rowBytes;
      if (r * rowBytes + 8 <= dataBytes) {
        StoreWord(o, bits);
      } else {
        std::array<std::uint8_t, 8> word;
        StoreWord(word.data(), bits);
        std::memcpy(o, word.data(), static_cast<std::size_t>(rowBytes));
      }
    }
    return;
  }
  const Shifts<Chunk, WholeRowTail, Wide> shift(s == 0 ? 1 : 8 - s);
  const auto screenChunk = [&](auto& v, const std::uint8_t* p) __attribute__((always_inline)) {
    if (s == 0) {
      Load(v, p);
    } else {
      shift.Right<Wide512>(v, p + 1);
    }
  };
  const int lastAt = rowBytes - kChunk;  // negative for rows shorter than a chunk
  constexpr std::uint8_t kAll = 0xFF;
  if (Wide512 && rowBytes >= kWide) {
    // A step of 64 bytes and one of the last 16, overlapping it. In rows
    // short of the screen's width the 64 come from one read; the last of
    // them, which would take bits from the byte after the read, is written
    // again by the step of the last 16.
    WholeRowTail padTail = WholeRowTail{} + kAll;
    padTail[kTail - 1] = padMask;
    const WideWords count = WideWords{} + static_cast<std::uint64_t>(s);
    const auto rows = [&](auto oneRead) __attribute__((always_inline)) {
      ForEachRowByField(
          memory, x, y, height, [&](const std::uint8_t* src, int r) __attribute__((always_inline)) {
            std::uint8_t* o = out + r * rowBytes;
            Wide v;
            if constexpr (oneRead) {
              ShiftWide<false>(v, src, count);
            } else {
              screenChunk(v, src);
            }
            Store(o, v);
            WholeRowTail t;
            screenChunk(t, src + rowBytes - kTail);
            if (padMask != 0xFF) t &= padTail;
            Store(o + rowBytes - kTail, t);
          });
    };
    if (s != 0 && rowBytes < kRowBytes) return rows(std::true_type{});
    return rows(std::false_type{});
  }
  Chunk padChunk = Chunk{} + kAll;
  if (lastAt >= 0) {
    padChunk[kChunk - 1] = padMask;
    // Rows of a chunk or more are written within their own bytes, so in any
    // order: those of one field first, as the puts go.
    ForEachRowByField(
        memory, x, y, height, [&](const std::uint8_t* src, int r) __attribute__((always_inline)) {
          std::uint8_t* o = out + r * rowBytes;
          for (int k = 0; k < lastAt; k += kChunk) {
            Chunk v;
            screenChunk(v, src + k);
            Store(o + k, v);
          }
          Chunk v;
          screenChunk(v, src + lastAt);
          if (padMask != 0xFF) v &= padChunk;
          Store(o + lastAt, v);
        });
    return;
  }
  padChunk[rowBytes - 1] = padMask;
  std::array<std::uint8_t, kChunk> tail;
  for (int r = 0; r < height; ++r) {
    // Rows shorter than a chunk are written whole and spill into the next
    // row, which overwrites the spill; the last such row goes through a
    // chunk of its own.
    const bool spills = r * rowBytes + kChunk > dataBytes;
    std::uint8_t* o = spills ? tail.data() : out + r * rowBytes;
    Chunk v;
    screenChunk(v, screenRow(r));
    v &= padChunk;
    Store(o, v);
    if (spills) std::memcpy(out + r * rowBytes, tail.data(), static_cast<std::size_t>(rowBytes));
  }
}

// The entry points, for each size of vector.
template <bool Wide512>
[[gnu::always_inline]] inline void PutWideAs(std::uint8_t* memory, int x, int y, int width,
                                             int height, const std::uint8_t* bytes, int readable,
                                             BlockAction action) {
  switch (action) {
    case kOr:
      return PutRows<kOr, Wide512>(memory, x, y, width, height, bytes, readable);
    case kAnd:
      return PutRows<kAnd, Wide512>(memory, x, y, width, height, bytes, readable);
    case kInvert:
      return PutRows<kInvert, Wide512>(memory, x, y, width, height, bytes, readable);
    case kCopy:
      return PutRows<kCopy, Wide512>(memory, x, y, width, height, bytes, readable);
    default:
      return PutRows<kXor, Wide512>(memory, x, y, width, height, bytes, readable);
  }
}

ZUMBRIX_NARROW_LOOP void Read(const Adapter& a, int x, int y, int width, int height,
                              std::uint8_t* out) {
  ReadRows<false>(a.memory.data(), x, y, width, height, out);
}

ZUMBRIX_NARROW_LOOP void PutWide(std::uint8_t* memory, int x, int y, int width, int height,
                                 const std::uint8_t* bytes, int readable, BlockAction action) {
  PutWideAs<false>(memory, x, y, width, height, bytes, readable, action);
}

#if ZUMBRIX_WIDE_LOOPS
ZUMBRIX_WIDE_LOOP void Read512(const Adapter& a, int x, int y, int width, int height,
                               std::uint8_t* out) {
  ReadRows<true>(a.memory.data(), x, y, width, height, out);
}

// Rows other than whole ones.
ZUMBRIX_WIDE_LOOP void PutWide512(std::uint8_t* memory, int x, int y, int width, int height,
                                  const std::uint8_t* bytes, int readable, BlockAction action) {
  PutWideAs<true>(memory, x, y, width, height, bytes, readable, action);
}

// Whole rows, in a function of their own: their steps would otherwise share
// the registers and the layout of the loops for other rows, which are
// quickest as they are compiled alone.
ZUMBRIX_WIDE_LOOP void PutWholeRows512(std::uint8_t* memory, int y, int height,
                                       const std::uint8_t* bytes, BlockAction action) {
  switch (action) {
    case kOr:
      return PutWholeRows<kOr, true>(memory, y, height, bytes);
    case kAnd:
      return PutWholeRows<kAnd, true>(memory, y, height, bytes);
    case kInvert:
      return PutWholeRows<kInvert, true>(memory, y, height, bytes);
    case kCopy:
      return PutWholeRows<kCopy, true>(memory, y, height, bytes);
    default:
      return PutWholeRows<kXor, true>(memory, y, height, bytes);
  }
}
#endif

}  // namespace

void ReadBlockRows(const Adapter& a, int x, int y, int width, int height, std::uint8_t* out) {
#if ZUMBRIX_WIDE_LOOPS
  if (WideVectors()) return Read512(a, x, y, width, height, out);
#endif
  Read(a, x, y, width, height, out);
}

void PutWideBlockRows(std::uint8_t* memory, int x, int y, int width, int height,
                      const std::uint8_t* bytes, int readable, BlockAction action) {
#if ZUMBRIX_WIDE_LOOPS
  if (WideVectors()) {
    if (x == 0 && width == platform::kScreenWidth)
      return PutWholeRows512(memory, y, height, bytes, action);
    return PutWide512(memory, x, y, width, height, bytes, readable, action);
  }
#endif
  PutWide(memory, x, y, width, height, bytes, readable, action);
}

}  // namespace zumbrix::services::graphics
