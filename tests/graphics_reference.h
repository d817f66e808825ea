// Plain, pixel-by-pixel forms of the drawing services whose fast forms work
// on whole bytes and words or a row at a time: lines, the pattern fill,
// bit-image blocks and the ellipse outline. The tests hold the services to
// these pixel for pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "services/graphics_internal.h"
#include "services/services.h"
#include "tests/pixels.h"

namespace zumbrix::testing::reference {

inline void Put(Memory& m, int x, int y, bool on) {
  auto& b = m[platform::Adapter::PixelByte(x, y)];
  const auto mask = platform::Adapter::PixelMask(x);
  b = static_cast<std::uint8_t>(on ? b | mask : b & ~mask);
}

// A line drawn between its end points as the service clips them to the
// viewport (the clipping, not a fast form of anything, is the service's own,
// held to its cases in the graphics tests): by the decision value, from the
// end with the smaller x; only the pixels inside the viewport are drawn, each
// rotating the style once.
inline void Line(Memory& m, const services::Viewport& v, int x1, int y1, int x2, int y2, bool on,
                 std::uint16_t& style) {
  if (!services::graphics::ClipToViewport(v, x1, y1, x2, y2)) return;
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long long dx = x2 - x1, dy = std::llabs(static_cast<long long>(y2) - y1);
  const int sy = y2 < y1 ? -1 : 1;
  const bool xMajor = dx >= dy;
  const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  long long x = x1, y = y1, decision = 4 * minor - major;
  for (long long k = 0; k <= major; ++k) {
    if (x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2) {
      const bool bit = (style >> 15) & 1;
      style = static_cast<std::uint16_t>((style << 1) | bit);
      if (bit) Put(m, static_cast<int>(x), static_cast<int>(y), on);
    }
    const bool minorStep = decision >= 0;
    decision += minorStep ? 4 * (minor - major) : 4 * minor;
    if (xMajor) {
      ++x;
      if (minorStep) y += sy;
    } else {
      y += sy;
      if (minorStep) ++x;
    }
  }
}

// The scan-line fill: runs painted, then searched from, the pending runs taken
// last in, first out; the row in the direction of travel first, then the
// parts of the row behind that the run reaches beyond its parent. A run that
// already shows its row's pattern is not searched from unless that row's
// pattern byte is 0; such runs are searched once per neighbourhood. False
// when more than `limit` runs wait (what was painted stays).
class PatternFill {
 public:
  PatternFill(Memory& m, const services::Viewport& v, std::string_view pattern, bool border,
              std::size_t limit)
      : m_(m), v_(v), pattern_(pattern), border_(border), limit_(limit) {}

  bool Run(int sx, int sy) {
    if (!Open(sx, sy)) return true;
    const int l = Start(sx, sy), r = End(sx, sy);
    Paint(l, r, sy);
    if (!Search(sy - 1, l, r, -1, l, r) || !Search(sy + 1, l, r, 1, l, r)) return false;
    while (!pending_.empty()) {
      const Pending p = pending_.back();
      pending_.pop_back();
      if (!Search(p.y + p.dir, p.l, p.r, p.dir, p.l, p.r)) return false;
      if (p.l < p.parentL && !Search(p.y - p.dir, p.l, p.parentL - 1, -p.dir, p.l, p.r))
        return false;
      if (p.r > p.parentR && !Search(p.y - p.dir, p.parentR + 1, p.r, -p.dir, p.l, p.r))
        return false;
    }
    return true;
  }

 private:
  struct Pending {
    int y, l, r, parentL, parentR, dir;
  };

  bool Open(int x, int y) const { return (MemoryPixel(m_, x, y) != 0) != border_; }
  int Bits(int y) const { return static_cast<std::uint8_t>(pattern_[y % pattern_.size()]); }
  bool PatternPixel(int x, int y) const { return ((Bits(y) >> (7 - x % 8)) & 1) != 0; }
  int Start(int x, int y) const {
    while (x > v_.x1 && Open(x - 1, y)) --x;
    return x;
  }
  int End(int x, int y) const {
    while (x < v_.x2 && Open(x + 1, y)) ++x;
    return x;
  }
  bool Shows(int l, int r, int y) const {
    for (int x = l; x <= r; ++x)
      if ((MemoryPixel(m_, x, y) != 0) != PatternPixel(x, y)) return false;
    return true;
  }
  void Paint(int l, int r, int y) {
    for (int x = l; x <= r; ++x) Put(m_, x, y, PatternPixel(x, y));
  }

  bool Search(int y, int from, int to, int dir, int parentL, int parentR) {
    if (y < v_.y1 || y > v_.y2) return true;
    for (int x = from; x <= to; ++x) {
      if (!Open(x, y)) continue;
      const int l = Start(x, y), r = End(x, y);
      x = r + 1;
      const bool unchanged = Shows(l, r, y);
      if (unchanged && Bits(y) != 0) continue;
      if (!unchanged) {
        Paint(l, r, y);
      } else if (!searched_.insert({y, l, r, dir, parentL, parentR}).second) {
        continue;
      }
      if (pending_.size() >= limit_) return false;
      pending_.push_back({y, l, r, parentL, parentR, dir});
    }
    return true;
  }

  Memory& m_;
  services::Viewport v_;
  std::string_view pattern_;
  bool border_;
  std::size_t limit_;
  std::vector<Pending> pending_;
  std::set<std::tuple<int, int, int, int, int, int>> searched_;
};

// The outline of the ellipse with semi-axes rx and ry around (cx, cy), every
// pixel of the walk plotted where it falls inside the viewport: one quadrant
// from (-rx, 0) to (0, ry) by the error of the diagonal step, mirrored into
// the other three; the rest of a flat ellipse's tip is the centre column.
inline void Ellipse(Memory& m, const services::Viewport& v, int cx, int cy, int rx, int ry,
                    bool on) {
  const auto plot4 = [&](long long dx, long long dy) {
    for (const long long x : {cx - dx, cx + dx})
      for (const long long y : {cy - dy, cy + dy})
        if (x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2)
          Put(m, static_cast<int>(x), static_cast<int>(y), on);
  };
  const long long a2 = 1LL * rx * rx, b2 = 1LL * ry * ry;
  long long x = -rx, y = 0;
  long long err = b2 * (x + 1) * (x + 1) + a2 - a2 * b2;
  do {
    plot4(-x, y);
    const long long e2 = 2 * err;
    if (e2 >= (2 * x + 1) * b2) err += (2 * ++x + 1) * b2;
    if (e2 <= (2 * y + 1) * a2) err += (2 * ++y + 1) * a2;
  } while (x <= 0);
  while (y++ < ry) plot4(0, y);
}

// Bit i of a block's rows: byte i / 8 after the two header elements, low byte
// of each element first, the most significant bit first.
inline bool BlockBit(services::ConstBlockSpan block, std::size_t byte, int bit) {
  const auto e = static_cast<std::uint16_t>(block[2 + byte / 2]);
  const int b = byte % 2 ? e >> 8 : e & 0xFF;
  return ((b >> (7 - bit)) & 1) != 0;
}

// The screen after putting the block at (x, y) with the action, pixel by pixel.
inline Memory PutBlock(const Memory& before, int x, int y, services::ConstBlockSpan block,
                       int action) {
  Memory m = before;
  const int width = block[0], height = block[1], rowBytes = (width + 7) / 8;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const bool s = BlockBit(block, static_cast<std::size_t>(r * rowBytes + c / 8), c % 8);
      const bool p = MemoryPixel(before, x + c, y + r) != 0;
      const bool now = action == services::kOr       ? p || s
                       : action == services::kAnd    ? p && s
                       : action == services::kInvert ? !s
                       : action == services::kCopy   ? s
                                                     : p != s;
      Put(m, x + c, y + r, now);
    }
  return m;
}

}  // namespace zumbrix::testing::reference
