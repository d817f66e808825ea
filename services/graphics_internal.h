// What the graphics services' units share: the rows of display memory in
// mode 2 read as big-endian 64-bit words (the leftmost pixel in the top bit),
// and the entry points of the pattern fill and the block rows.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/pc/adapter.h"
#include "services/services_internal.h"

// The hot loops of the graphics services are built three times on x86-64,
// for the baseline, for processors with AVX2, BMI2 and LZCNT, and for those
// with 512-bit vectors as well; the loader picks one when the program starts.
// Such a function is declared once, where it is defined, and reached through
// a plain function there. The block moves, whose best steps differ with the
// vectors' size, are built for the first two instead, and once more for
// 512-bit vectors with the funnel shifts of VBMI2 (ZUMBRIX_WIDE_LOOP), taken
// where WideVectors() says the processor has them. (Processors with 512-bit
// vectors but without those shifts take the build for AVX2.)
// ThreadSanitizer builds take the baseline only: the loader runs the picking
// code before the sanitizer's runtime is up, and its instrumented entry would
// crash there.
#if defined(__SANITIZE_THREAD__)
#define ZUMBRIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUMBRIX_THREAD_SANITIZER 1
#endif
#endif
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && \
    !defined(ZUMBRIX_THREAD_SANITIZER)
#define ZUMBRIX_HOT_LOOP \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#define ZUMBRIX_NARROW_LOOP __attribute__((target_clones("arch=x86-64-v3", "default")))
#define ZUMBRIX_WIDE_LOOPS 1
#define ZUMBRIX_WIDE_LOOP __attribute__((target("arch=x86-64-v4,avx512vbmi2")))
#else
#define ZUMBRIX_HOT_LOOP
#define ZUMBRIX_NARROW_LOOP
#define ZUMBRIX_WIDE_LOOPS 0
#endif

namespace zumbrix::services::graphics {

constexpr int kRowBytes = platform::kScreenWidth / 8;

// A line that leaves the viewport is cut off there: its end points are moved
// along the line to the viewport's edges (rounded to whole pixels, ties to
// even) and the line is drawn between the moved ends. False when no part of
// the line lies inside.
bool ClipToViewport(const Viewport& v, int& x1, int& y1, int& x2, int& y2);

// Whether the processor has the 512-bit vectors and funnel shifts that
// ZUMBRIX_WIDE_LOOP takes.
inline bool WideVectors() {
#if ZUMBRIX_WIDE_LOOPS
  // The features of that level that the builtin knows by name with every
  // compiler; a processor with them has the others too.
  static const bool wide =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma") &&
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512vbmi2");
  return wide;
#else
  return false;
#endif
}

inline std::uint8_t* RowOf(platform::Adapter& a, int y) {
  return a.memory.data() + platform::Adapter::PixelByte(0, y);
}

// The bits of pixel x's byte from x to the byte's right end, and from the
// byte's left end to x.
inline std::uint8_t BitsFrom(int x) {
  return static_cast<std::uint8_t>(0xFF >> (x & 7));
}
inline std::uint8_t BitsTo(int x) {
  return static_cast<std::uint8_t>(0xFF << (7 - (x & 7)));
}

// Eight bytes as one word whose top bit is the first byte's top bit.
inline std::uint64_t LoadWord(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return w;
}
inline void StoreWord(std::uint8_t* p, std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

// The bits of the pixels from..to (0-63) of a word.
inline std::uint64_t WordBits(int from, int to) {
  return (~std::uint64_t{0} >> from) & (~std::uint64_t{0} << (63 - to));
}

// A pattern byte repeated along a word.
inline std::uint64_t Repeated(std::uint8_t pattern) {
  return std::uint64_t{pattern} * 0x0101010101010101u;
}

// Replaces pixels l..r of a row with the pattern byte repeated along it.
// True when that changed any pixel.
inline bool PaintSpan(std::uint8_t* row, int l, int r, std::uint8_t pattern) {
  const int first = l >> 6, last = r >> 6;
  const std::uint64_t p = Repeated(pattern);
  const auto put = [&](int i, std::uint64_t mask) {
    const std::uint64_t w = LoadWord(row + 8 * i);
    const std::uint64_t changed = (w ^ p) & mask;
    StoreWord(row + 8 * i, w ^ changed);
    return changed;
  };
  if (first == last) return put(first, WordBits(l & 63, r & 63)) != 0;
  std::uint64_t changed = put(first, WordBits(l & 63, 63));
  // Whole words: the repeated byte reads the same in either byte order.
  for (int i = first + 1; i < last; ++i) {
    std::uint64_t w;
    std::memcpy(&w, row + 8 * i, 8);
    changed |= w ^ p;
    std::memcpy(row + 8 * i, &p, 8);
  }
  return (changed | put(last, WordBits(0, r & 63))) != 0;
}

// The same for a whole row, in fixed-size steps.
inline bool PaintWholeRow(std::uint8_t* row, std::uint8_t pattern) {
  const std::uint64_t p = Repeated(pattern);
  std::uint64_t changed = 0;
  for (int i = 0; i < kRowBytes / 8; ++i) {
    std::uint64_t w;
    std::memcpy(&w, row + 8 * i, 8);
    changed |= w ^ p;
    std::memcpy(row + 8 * i, &p, 8);
  }
  return changed != 0;
}

// The pattern fill from (x, y) inside the viewport; `border` is the colour
// that bounds it. False when more than `limit` runs had to wait: what was
// painted stays.
bool FillRuns(platform::Adapter& a, const Viewport& v, int x, int y, std::string_view pattern,
              bool border, std::size_t limit);

// Copies the block (x, y, width, height) of the screen into `out`: rows of
// whole bytes, the unused low bits of each row's last byte 0.
void ReadBlockRows(const platform::Adapter& a, int x, int y, int width, int height,
                   std::uint8_t* out);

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
[[gnu::always_inline]] inline void PutNarrowRowsInLine(std::uint8_t* memory, int x, int y,
                                                       int width, int height,
                                                       const std::uint8_t* bytes) {
  const int s = x & 7;
  const std::uint64_t mask = WordBits(s, s + width - 1);
  for (int first = 0; first < 2 && first < height; ++first) {
    std::uint8_t* dst = memory + platform::Adapter::PixelByte(x, y + first);
    const std::uint8_t* row = bytes + first * RowBytes;
    for (int r = first; r < height; r += 2, dst += kRowBytes, row += 2 * RowBytes) {
      std::uint64_t screen = LoadWord(dst);
      CombineMasked<Action>(screen, LoadTop<RowBytes>(row) >> s, mask);
      StoreWord(dst, screen);
    }
  }
}

// The same out of line, for the table.
template <int Action, int RowBytes>
void PutNarrowRows(std::uint8_t* memory, int x, int y, int width, int height,
                   const std::uint8_t* bytes) {
  PutNarrowRowsInLine<Action, RowBytes>(memory, x, y, width, height, bytes);
}

using NarrowPut = void (*)(std::uint8_t* memory, int x, int y, int width, int height,
                           const std::uint8_t* bytes);
extern const std::array<std::array<NarrowPut, 8>, 5> kNarrowPuts;
void PutWideBlockRows(std::uint8_t* memory, int x, int y, int width, int height,
                      const std::uint8_t* bytes, int readable, BlockAction action);

// Combines the block's rows with the screen at (x, y) by the action. The byte
// before `bytes` is read too (and left out), and up to `readable` bytes from
// `bytes` on: the rows and what follows them in the array. Blocks of up to
// 64 bits a row with their shift go a row a word, by action and bytes a row
// (1-8); wider ones a chunk of 32 bytes at a time.
// The cursors, blocks of one or two bytes a row put with XOR several times
// a key, go in line; the other narrow blocks through the table.
inline void PutBlockRows(platform::Adapter& a, int x, int y, int width, int height,
                         const std::uint8_t* bytes, int readable, BlockAction action) {
  std::uint8_t* memory = a.memory.data();
  if ((x & 7) + width > 64)
    return PutWideBlockRows(memory, x, y, width, height, bytes, readable, action);
  if (action == kXor && width <= 16) {
    if (width <= 8) return PutNarrowRowsInLine<kXor, 1>(memory, x, y, width, height, bytes);
    return PutNarrowRowsInLine<kXor, 2>(memory, x, y, width, height, bytes);
  }
  kNarrowPuts[action][(width + 7) / 8 - 1](memory, x, y, width, height, bytes);
}

}  // namespace zumbrix::services::graphics
