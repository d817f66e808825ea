// The rows of bit-image blocks on their way between a block and the screen.
//
// A block's row lands on the screen's byte grid shifted by x mod 8 pixels:
// screen byte k of the row takes the low bits of block byte k - 1 and the
// high bits of block byte k. Rows are moved 32 bytes at a time, the shift
// done on 16-bit lanes; a row of up to 64 bits with its shift goes as one
// 64-bit word. Only the pixels of the block change: the first and last
// screen bytes of a row are combined under masks, and the bytes a step
// reads or writes beyond them keep their values (display memory has hidden
// bytes after each field, so the steps never leave it). Reads that would
// pass the end of the block's array come from a padded copy of its last rows.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
// The last 16 bytes of a whole screen row (80 = 32 + 32 + 16).
typedef std::uint8_t WholeRowTail __attribute__((vector_size(16)));

[[gnu::always_inline]] inline void Load(Chunk& v, const std::uint8_t* p) {
  std::memcpy(&v, p, kChunk);
}
[[gnu::always_inline]] inline void Store(std::uint8_t* p, const Chunk& v) {
  std::memcpy(p, &v, kChunk);
}

// The actions work bit by bit, so on bytes, words and chunks alike.
template <int Action, typename T>
[[gnu::always_inline]] inline void Combine(T& screen, const T& block) {
  if constexpr (Action == kOr) screen |= block;
  if constexpr (Action == kAnd) screen &= block;
  if constexpr (Action == kInvert) screen = ~block;
  if constexpr (Action == kCopy) screen = block;
  if constexpr (Action == kXor) screen ^= block;
}

// The same, changing only the bits of `mask`: OR, AND and XOR need only
// mask the block.
template <int Action, typename T>
[[gnu::always_inline]] inline void CombineMasked(T& screen, const T& block, const T& mask) {
  if constexpr (Action == kOr) {
    screen |= block & mask;
  } else if constexpr (Action == kAnd) {
    screen &= block | ~mask;
  } else if constexpr (Action == kXor) {
    screen ^= block & mask;
  } else {
    T combined = screen;
    Combine<Action>(combined, block);
    screen ^= (screen ^ combined) & mask;
  }
}

// out[j] = (p[j - 1] << (8 - s)) | (p[j] >> s) for j < 32: bytes moved s
// pixels (1-7) to the right.
class Shift {
 public:
  explicit Shift(int s) : s_(s) {
    // Named bytes: a cast in the expression would make it an int to the
    // vector's scalar rule.
    const auto low = static_cast<std::uint8_t>(0xFF >> s);
    const auto high = static_cast<std::uint8_t>(0xFF << (8 - s));
    low_ = Chunk{} + low;
    high_ = Chunk{} + high;
  }
  [[gnu::always_inline]] void Right(Chunk& out, const std::uint8_t* p) const {
    Chunk here, before;
    Load(here, p);
    Load(before, p - 1);
    // On 16-bit lanes each byte's shifted-out bits land in its neighbour;
    // the masks take them out again.
    out = ((Chunk)((Lanes)here >> s_) & low_) | ((Chunk)((Lanes)before << (8 - s_)) & high_);
  }

 private:
  int s_;
  Chunk low_, high_;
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

// ---------------------------------------------------------------- put

// The rows of a block put on the screen, those of one field of display
// memory first. The rows of the other field lie 8 KB away: a read there just
// after a write here would wait for the write, as the processor takes
// addresses 4 KB apart for the same until it knows better.
template <typename Row>
[[gnu::always_inline]] inline void ForEachRowByField(int height, Row&& row) {
  for (int first = 0; first < 2; ++first)
    for (int r = first; r < height; r += 2) row(r);
}

// The first `Bytes` (1-8) bytes at p as the top of a word, read exactly.
template <int Bytes>
[[gnu::always_inline]] inline std::uint64_t LoadTop(const std::uint8_t* p) {
  if constexpr (Bytes == 8) {
    return LoadWord(p);
  } else if constexpr (Bytes >= 4) {
    std::uint32_t high;
    std::memcpy(&high, p, 4);
    if constexpr (std::endian::native == std::endian::little) high = __builtin_bswap32(high);
    return std::uint64_t{high} << 32 | (LoadTop<Bytes - 4>(p + 4) >> 32);
  } else if constexpr (Bytes >= 2) {
    std::uint16_t high;
    std::memcpy(&high, p, 2);
    if constexpr (std::endian::native == std::endian::little) high = __builtin_bswap16(high);
    return std::uint64_t{high} << 48 | (LoadTop<Bytes - 2>(p + 2) >> 16);
  } else if constexpr (Bytes == 1) {
    return std::uint64_t{*p} << 56;
  } else {
    return 0;
  }
}

// A block of at most 64 bits a row with its shift, RowBytes a row: each row
// one word, the rows of a field 80 bytes apart.
template <int Action, int RowBytes>
void PutNarrowRows(std::uint8_t* memory, int x, int y, int width, int height,
                   const std::uint8_t* bytes) {
  const int s = x & 7;
  const std::uint64_t mask = WordBits(s, s + width - 1);
  for (int first = 0; first < 2 && first < height; ++first) {
    std::uint8_t* dst = memory + Adapter::PixelByte(x, y + first);
    const std::uint8_t* row = bytes + first * RowBytes;
    for (int r = first; r < height; r += 2, dst += kRowBytes, row += 2 * RowBytes) {
      std::uint64_t screen = LoadWord(dst);
      CombineMasked<Action>(screen, LoadTop<RowBytes>(row) >> s, mask);
      StoreWord(dst, screen);
    }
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

// Rows of more than 32 screen bytes; Masked when the first or last byte is
// only partly the block's.
template <int Action, bool Masked>
[[gnu::always_inline]] inline void PutWideRows(std::uint8_t* memory, int x, int y, int width,
                                               int height, const BlockSource& source) {
  const int s = x & 7;
  const int n = ((x + width - 1) >> 3) - (x >> 3) + 1;  // screen bytes a row
  const Shift shift(s == 0 ? 1 : s);
  const auto blockChunk = [&](Chunk& v, const std::uint8_t* p) {
    if (s == 0) {
      Load(v, p);
    } else {
      shift.Right(v, p);
    }
  };
  // The masks of the row's first chunk, which starts at its first byte, and
  // of its last, which ends at its last byte.
  constexpr std::uint8_t kAll = 0xFF;
  Chunk firstChunkMask = Chunk{} + kAll, lastChunkMask = firstChunkMask, fullMask = firstChunkMask;
  firstChunkMask[0] = BitsFrom(x);
  lastChunkMask[kChunk - 1] = BitsTo(x + width - 1);
  // The screen's bytes are read only where the action or a mask needs them.
  constexpr bool kReads = Masked || (Action != kCopy && Action != kInvert);
  const auto put = [&](std::uint8_t* dst, const Chunk& block, const Chunk& screen,
                       const Chunk& mask) {
    Chunk combined = screen;
    if constexpr (Masked) {
      CombineMasked<Action>(combined, block, mask);
    } else {
      Combine<Action>(combined, block);
    }
    Store(dst, combined);
  };
  const int lastAt = n - kChunk;
  ForEachRowByField(height, [&](int r) {
    std::uint8_t* dst = memory + Adapter::PixelByte(x, y + r);
    const std::uint8_t* src = source.Row(r);
    // The last chunk may overlap the one before: it is worked out from the
    // screen as it was.
    Chunk lastScreen{}, lastBlock;
    if constexpr (kReads) Load(lastScreen, dst + lastAt);
    blockChunk(lastBlock, src + lastAt);
    for (int k = 0; k < lastAt; k += kChunk) {
      Chunk screen{}, block;
      if constexpr (kReads) Load(screen, dst + k);
      blockChunk(block, src + k);
      put(dst + k, block, screen, k == 0 ? firstChunkMask : fullMask);
    }
    put(dst + lastAt, lastBlock, lastScreen, lastChunkMask);
  });
}

// A row of at most 32 screen bytes: one chunk, masked to the row's bytes.
template <int Action>
[[gnu::always_inline]] inline void PutShortRows(std::uint8_t* memory, int x, int y, int width,
                                                int height, const BlockSource& source) {
  const int s = x & 7;
  const int n = ((x + width - 1) >> 3) - (x >> 3) + 1;
  const Shift shift(s == 0 ? 1 : s);
  Chunk mask{};
  for (int k = 0; k < n; ++k) mask[k] = 0xFF;
  mask[0] &= BitsFrom(x);
  mask[n - 1] &= BitsTo(x + width - 1);
  ForEachRowByField(height, [&](int r) {
    std::uint8_t* dst = memory + Adapter::PixelByte(x, y + r);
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

template <int Action>
[[gnu::always_inline]] inline void PutRows(std::uint8_t* memory, int x, int y, int width,
                                           int height, const std::uint8_t* bytes, int readable) {
  const int rowBytes = (width + 7) / 8;
  const int n = ((x + width - 1) >> 3) - (x >> 3) + 1;
  if (x == 0 && width == platform::kScreenWidth) {
    // Whole screen rows, in fixed-size steps, each row read whole before it
    // is written.
    for (int r = 0; r < height; ++r) {
      std::uint8_t* dst = memory + Adapter::PixelByte(0, y + r);
      const std::uint8_t* src = bytes + r * kRowBytes;
      Chunk s0{}, s1{}, b0, b1;
      WholeRowTail s2{}, b2;
      if constexpr (Action != kCopy && Action != kInvert) {
        Load(s0, dst);
        Load(s1, dst + kChunk);
        std::memcpy(&s2, dst + 2 * kChunk, sizeof s2);
      }
      Load(b0, src);
      Load(b1, src + kChunk);
      std::memcpy(&b2, src + 2 * kChunk, sizeof b2);
      Combine<Action>(s0, b0);
      Combine<Action>(s1, b1);
      Combine<Action>(s2, b2);
      Store(dst, s0);
      Store(dst + kChunk, s1);
      std::memcpy(dst + 2 * kChunk, &s2, sizeof s2);
    }
  } else if (n <= kChunk) {
    PutShortRows<Action>(memory, x, y, width, height,
                         BlockSource(bytes, rowBytes, height, kChunk, readable));
  } else if (BitsFrom(x) == 0xFF && BitsTo(x + width - 1) == 0xFF) {
    PutWideRows<Action, false>(memory, x, y, width, height,
                               BlockSource(bytes, rowBytes, height, n, readable));
  } else {
    PutWideRows<Action, true>(memory, x, y, width, height,
                              BlockSource(bytes, rowBytes, height, n, readable));
  }
}

// ---------------------------------------------------------------- get

// out[j] = (p[j] << s) | (p[j + 1] >> (8 - s)): screen bytes moved s pixels
// to the left onto the block's byte grid.
[[gnu::always_inline]] inline void ReadRows(const std::uint8_t* memory, int x, int y, int width,
                                            int height, std::uint8_t* out) {
  const int s = x & 7;
  const int rowBytes = (width + 7) / 8;
  const auto padMask = static_cast<std::uint8_t>(0xFF << ((8 - (width & 7)) & 7));
  const auto screenRow = [&](int r) { return memory + Adapter::PixelByte(x, y + r); };
  const int dataBytes = rowBytes * height;
  if (x == 0 && width == platform::kScreenWidth) {
    // Whole screen rows, in fixed-size steps.
    for (int r = 0; r < height; ++r) {
      const std::uint8_t* src = screenRow(r);
      Chunk c0, c1;
      WholeRowTail c2;
      Load(c0, src);
      Load(c1, src + kChunk);
      std::memcpy(&c2, src + 2 * kChunk, sizeof c2);
      std::uint8_t* o = out + r * kRowBytes;
      Store(o, c0);
      Store(o + kChunk, c1);
      std::memcpy(o + 2 * kChunk, &c2, sizeof c2);
    }
    return;
  }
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
  const Shift shift(s == 0 ? 1 : 8 - s);
  const auto screenChunk = [&](Chunk& v, const std::uint8_t* p) {
    if (s == 0) {
      Load(v, p);
    } else {
      shift.Right(v, p + 1);
    }
  };
  const int reach = std::max(rowBytes, kChunk);
  const int lastAt = rowBytes - kChunk;  // negative for rows shorter than a chunk
  constexpr std::uint8_t kAll = 0xFF;
  Chunk padChunk = Chunk{} + kAll;
  padChunk[lastAt >= 0 ? kChunk - 1 : rowBytes - 1] = padMask;
  std::array<std::uint8_t, kChunk> tail;
  if (lastAt >= 0) {
    // Rows of a chunk or more are written within their own bytes, so in any
    // order: those of one field first, as the puts go.
    ForEachRowByField(height, [&](int r) {
      const std::uint8_t* src = screenRow(r);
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
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* src = screenRow(r);
    // Rows shorter than a chunk are written whole and spill into the next
    // row, which overwrites the spill; the last such row goes through a
    // chunk of its own.
    const bool spills = r * rowBytes + reach > dataBytes;
    std::uint8_t* o = spills && lastAt < 0 ? tail.data() : out + r * rowBytes;
    for (int k = 0; k < lastAt; k += kChunk) {
      Chunk v;
      screenChunk(v, src + k);
      Store(o + k, v);
    }
    Chunk v;
    screenChunk(v, src + std::max(lastAt, 0));
    v &= padChunk;
    Store(o + std::max(lastAt, 0), v);
    if (o == tail.data())
      std::memcpy(out + r * rowBytes, tail.data(), static_cast<std::size_t>(rowBytes));
  }
}

ZUMBRIX_HOT_LOOP void Read(const Adapter& a, int x, int y, int width, int height,
                           std::uint8_t* out) {
  ReadRows(a.memory.data(), x, y, width, height, out);
}

ZUMBRIX_HOT_LOOP void PutWide(std::uint8_t* memory, int x, int y, int width, int height,
                              const std::uint8_t* bytes, int readable, BlockAction action) {
  switch (action) {
    case kOr:
      return PutRows<kOr>(memory, x, y, width, height, bytes, readable);
    case kAnd:
      return PutRows<kAnd>(memory, x, y, width, height, bytes, readable);
    case kInvert:
      return PutRows<kInvert>(memory, x, y, width, height, bytes, readable);
    case kCopy:
      return PutRows<kCopy>(memory, x, y, width, height, bytes, readable);
    default:
      return PutRows<kXor>(memory, x, y, width, height, bytes, readable);
  }
}

}  // namespace

void ReadBlockRows(const Adapter& a, int x, int y, int width, int height, std::uint8_t* out) {
  Read(a, x, y, width, height, out);
}

void PutWideBlockRows(std::uint8_t* memory, int x, int y, int width, int height,
                      const std::uint8_t* bytes, int readable, BlockAction action) {
  PutWide(memory, x, y, width, height, bytes, readable, action);
}

}  // namespace zumbrix::services::graphics
