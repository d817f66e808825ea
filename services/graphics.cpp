// The drawing services of the 640 x 200 two-colour graphics screen: the colour
// register, the viewport, pixels, lines and boxes, ellipses, the pattern fill
// and bit-image blocks.
//
// Every service converts and checks all of its arguments before it touches the
// display memory, so a failure never leaves a half-drawn figure behind (the
// pattern fill's failure 7 is the one exception: it keeps what it painted).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "services/graphics_internal.h"
#include "services/services.h"

namespace zumbrix::services {

static_assert(kScreenWidth == platform::kScreenWidth && kScreenHeight == platform::kScreenHeight,
              "the services draw on the whole of the adapter's graphics screen");

namespace {

using graphics::PaintSpan;
using graphics::RowOf;
using platform::Adapter;
using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr int kBlockHeaderBytes = 4;
constexpr int kMaxPatternRows = 64;
constexpr std::uint16_t kSolidStyle = 0xFFFF;
// Aspect of the 640 x 200 screen on a 4:3 monitor, in 1/256.
constexpr int kDefaultAspect = 107;

bool Inside(const Viewport& v, int x, int y) {
  return x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2;
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void Plot(Adapter& a, int x, int y, bool on) {
  std::uint8_t& byte = a.memory[Adapter::PixelByte(x, y)];
  const std::uint8_t mask = Adapter::PixelMask(x);
  byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

// A colour argument draws 1 when its low 8 bits are not all zero.
bool ColourBit(int colour) {
  return (colour & 0xFF) != 0;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return -FloorDiv(-a, b);
}

// ---------------------------------------------------------------- lines

// floor(n / d) or ceil(n / d) (d > 0), carried along n by a fixed step in
// whole steps and a remainder: n = q * d + r with 0 <= r < d for the floor,
// n = q * d - r for the ceiling.
class Stepped {
 public:
  Stepped(std::int64_t n, std::int64_t d, std::int64_t step, bool ceiling)
      : d_(d), whole_(step / d), part_(step % d), ceiling_(ceiling) {
    q_ = ceiling ? CeilDiv(n, d) : FloorDiv(n, d);
    r_ = ceiling ? q_ * d - n : n - q_ * d;
  }
  std::int64_t value() const { return q_; }
  // n += step.
  void Step() {
    q_ += whole_;
    if (ceiling_) {
      r_ -= part_;
      const bool borrow = r_ < 0;
      r_ += borrow ? d_ : 0;
      q_ += borrow;
    } else {
      r_ += part_;
      const bool carry = r_ >= d_;
      r_ -= carry ? d_ : 0;
      q_ += carry;
    }
  }

 private:
  std::int64_t d_, whole_, part_;
  bool ceiling_;
  std::int64_t q_ = 0, r_ = 0;
};

// Sets (On) or clears pixels xa..xb of a row where the style word, rotated
// to the pixels' places from the line's first pixel xStart, has its bits.
template <bool Solid, bool On>
[[gnu::always_inline]] inline void DrawRun(std::uint8_t* row, int xa, int xb, int xStart,
                                           std::uint64_t style) {
  const auto apply = [](std::uint8_t* at, std::uint64_t mask) {
    const std::uint64_t w = graphics::LoadWord(at);
    graphics::StoreWord(at, On ? w | mask : w & ~mask);
  };
  const auto styled = [&](std::uint64_t bits, int x0) {
    return Solid ? bits : bits & std::rotl(style, (x0 - xStart) & 15);
  };
  // Most runs fit the word from their first pixel's byte on: it may reach
  // past the row into bytes it keeps.
  const int from = xa & 7;
  if (from + (xb - xa) < 64) [[likely]] {
    apply(row + (xa >> 3), styled(graphics::WordBits(from, from + xb - xa), xa - from));
    return;
  }
  for (int i = xa >> 6; i <= xb >> 6; ++i) {
    const int lo = std::max(xa, 64 * i) - 64 * i, hi = std::min(xb, 64 * i + 63) - 64 * i;
    apply(row + 8 * i, styled(graphics::WordBits(lo, hi), 64 * i));
  }
}

// The visible stretch of a line, steps kFirst to kLast: step k is k along
// the major axis from (x1, y1) and minorAt(k) along the minor one, y in
// direction sy.
struct LineStretch {
  std::int64_t x1, y1;
  int sy;
  bool xMajor;
  std::int64_t major, minor, kFirst, kLast;
  std::uint64_t style;
};

// A line along x goes a run of pixels at a time, one write for each row it
// crosses. Row j of the line (minor offset j) holds the steps from
// ceil((4j - 3) * major / (4 * minor)) to the next row's first step - 1; x is
// x1 + k. The first x of every row is worked out first, then the rows are
// drawn.
template <bool Solid, bool On>
[[gnu::always_inline]] inline void DrawAlongX(std::uint8_t* memory, const LineStretch& l) {
  const std::int64_t x1 = l.x1, y1 = l.y1, major = l.major, minor = l.minor;
  const std::int64_t kFirst = l.kFirst, kLast = l.kLast;
  const int sy = l.sy;
  const std::uint64_t style = l.style;
  const int xFirst = static_cast<int>(x1 + kFirst), xLast = static_cast<int>(x1 + kLast);
  if (minor == 0) {
    DrawRun<Solid, On>(memory + Adapter::PixelByte(0, static_cast<int>(y1)), xFirst, xLast, xFirst,
                       style);
    return;
  }
  const auto minorAt = [&](std::int64_t k) { return (4 * k * minor + 3 * major) / (4 * major); };
  const std::int64_t jFirst = minorAt(kFirst);
  // Every visible row is a row of the screen.
  const int rows = static_cast<int>(minorAt(kLast) - jFirst) + 1;
  std::array<int, kScreenHeight + 1> from;
  from[0] = xFirst;
  Stepped start(4 * major * jFirst - 3 * major + 4 * minor * x1, 4 * minor, 4 * major, true);
  for (int i = 1; i < rows; ++i) {
    start.Step();
    from[i] = static_cast<int>(start.value());
  }
  from[rows] = xLast + 1;
  for (int first = 0; first < 2 && first < rows; ++first) {
    int at = Adapter::PixelByte(0, static_cast<int>(y1 + sy * (jFirst + first)));
    for (int i = first; i < rows; i += 2, at += sy * graphics::kRowBytes)
      DrawRun<Solid, On>(memory + at, from[i], from[i + 1] - 1, xFirst, style);
  }
}

// Along y every step is a row of its own: x is x1 + floor((4k * minor +
// 3 * major) / (4 * major)).
template <bool Solid, bool On>
[[gnu::always_inline]] inline void DrawAlongY(std::uint8_t* memory, const LineStretch& l) {
  const std::int64_t x1 = l.x1, y1 = l.y1, major = l.major, minor = l.minor;
  const std::int64_t kFirst = l.kFirst, kLast = l.kLast;
  const int sy = l.sy;
  const std::uint64_t style = l.style;
  // Every visible step is a row of the screen.
  const int rows = static_cast<int>(kLast - kFirst) + 1;
  std::array<int, kScreenHeight> xs;
  Stepped x(4 * kFirst * minor + 3 * major + 4 * major * x1, 4 * major, 4 * minor, false);
  for (int i = 0; i < rows; ++i, x.Step()) xs[i] = static_cast<int>(x.value());
  for (int first = 0; first < 2 && first < rows; ++first) {
    int at = Adapter::PixelByte(0, static_cast<int>(y1 + sy * (kFirst + first)));
    for (int i = first; i < rows; i += 2, at += sy * graphics::kRowBytes) {
      if (!Solid && !((style >> (15 - (i & 15))) & 1)) continue;
      std::uint8_t& byte = memory[at + (xs[i] >> 3)];
      const std::uint8_t mask = Adapter::PixelMask(xs[i]);
      byte = On ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    }
  }
}

// The rows of one field go first, then those of the other: a write to a row
// just after one to the row above would wait for it, as the processor takes
// addresses 4 KB apart for the same until it knows better.
template <bool Solid, bool On>
[[gnu::always_inline]] inline void DrawStretchAs(std::uint8_t* memory, const LineStretch& l) {
  if (l.xMajor) {
    DrawAlongX<Solid, On>(memory, l);
  } else {
    DrawAlongY<Solid, On>(memory, l);
  }
}

ZUMBRIX_HOT_LOOP void DrawStretch(std::uint8_t* memory, const LineStretch& l, bool on) {
  const bool solid = (l.style & 0xFFFF) == kSolidStyle;
  if (solid) {
    if (on) return DrawStretchAs<true, true>(memory, l);
    return DrawStretchAs<true, false>(memory, l);
  }
  if (on) return DrawStretchAs<false, true>(memory, l);
  DrawStretchAs<false, false>(memory, l);
}

// Draws one rasterised line, keeping only the pixels inside the viewport
// (the caller has already moved the end points onto it: every pixel falls
// inside but for rounding at the edges). The visible pixels of a monotone
// line form one unbroken stretch of steps, found directly from the closed
// form below.
void RasterLine(Adapter& a, const Viewport& v, int px1, int py1, int px2, int py2, bool on,
                std::uint16_t& style) {
  // Drawn from the end with the smaller x; for equal x from point 1.
  if (px2 < px1) {
    std::swap(px1, px2);
    std::swap(py1, py2);
  }
  const std::int64_t dx = std::int64_t{px2} - px1;
  const std::int64_t dySigned = std::int64_t{py2} - py1;
  const int sy = dySigned < 0 ? -1 : 1;
  const std::int64_t dy = dySigned < 0 ? -dySigned : dySigned;
  const bool xMajor = dx >= dy;
  const std::int64_t major = xMajor ? dx : dy;
  const std::int64_t minor = xMajor ? dy : dx;

  // Offsets along an axis (from the start, in the direction of travel) that
  // lie inside the viewport.
  const auto offsets = [](std::int64_t start, int dir, int lo, int hi) {
    return dir > 0 ? std::pair{lo - start, hi - start} : std::pair{start - hi, start - lo};
  };
  const auto [xlo, xhi] = offsets(px1, 1, v.x1, v.x2);
  const auto [ylo, yhi] = offsets(py1, sy, v.y1, v.y2);
  const auto [majLo, majHi] = xMajor ? std::pair{xlo, xhi} : std::pair{ylo, yhi};
  const auto [minLo, minHi] = xMajor ? std::pair{ylo, yhi} : std::pair{xlo, xhi};

  // Step k of the line is k along the major axis and
  // floor((4k*minor + 3*major) / (4*major)) along the minor one; the first
  // step whose minor offset reaches t is ceil((4t - 3) * major / (4 * minor)).
  std::int64_t kFirst = std::max<std::int64_t>(0, majLo);
  std::int64_t kLast = std::min(major, majHi);
  if (minor == 0) {
    if (minLo > 0 || minHi < 0) return;
  } else {
    const auto firstReaching = [&](std::int64_t t) {
      return std::max<std::int64_t>(0, CeilDiv(4 * major * t - 3 * major, 4 * minor));
    };
    kFirst = std::max(kFirst, firstReaching(minLo));
    kLast = std::min(kLast, firstReaching(minHi + 1) - 1);
  }
  if (kFirst > kLast) return;

  // Pixel i of the stretch is drawn where bit 15 - i mod 16 of the style is
  // set; the style goes on from where the stretch leaves it.
  const LineStretch stretch{px1,    py1,   sy,
                            xMajor, major, minor,
                            kFirst, kLast, std::uint64_t{style} * 0x0001000100010001u};
  style = std::rotl(style, static_cast<int>((kLast - kFirst + 1) & 15));
  DrawStretch(a.memory.data(), stretch, on);
}

void FillBox(Adapter& a, const Viewport& v, int x1, int y1, int x2, int y2, bool on) {
  const int l = std::max(std::min(x1, x2), v.x1), r = std::min(std::max(x1, x2), v.x2);
  const int t = std::max(std::min(y1, y2), v.y1), b = std::min(std::max(y1, y2), v.y2);
  if (l > r || t > b) return;
  const std::uint8_t pattern = on ? 0xFF : 0x00;
  for (int y = t; y <= b; ++y) PaintSpan(RowOf(a, y), l, r, pattern);
}

// ---------------------------------------------------------------- ellipses

// The outline of the ellipse with semi-axes rx and ry around (cx, cy). One
// quadrant is walked from (-rx, 0) to (0, ry) by an error term of the
// ellipse's equation, stepping in x, in y or diagonally, whichever keeps the
// next pixel closest; each pixel is mirrored into the other three quadrants,
// so the outline is symmetric and passes through the four extreme points.
// Every step moves to an 8-neighbour, so the outline has no gaps; a very flat
// ellipse can reach x = 0 before y = ry, and the rest of its tip is the
// column above and below the centre.
//
// Only the part of the walk that can fall inside the viewport is walked.
// dx = -x shrinks and dy = y grows along the walk, and a pixel shows only
// with dx and dy within the ranges below; and every pixel of the walk has
// (dx + 1/2, dy + 1) outside the ellipse but for a quarter pixel, as every
// step in x is taken only from such a place:
//   b2 * ((2 dx + 1)^2 + 1) + 4 a2 * (dy + 1)^2 >= 4 a2 b2.
// Where even the far corner of the ranges misses that, the viewport lies
// within the outline and nothing of it shows, the tip included (the walk
// leaves x = 0 by the same kind of step).
void EllipseOutline(Adapter& a, const Viewport& v, int cx, int cy, int rx, int ry, bool on) {
  const auto plot4 = [&](std::int64_t dx, std::int64_t dy) {
    const std::int64_t xs[2] = {cx - dx, cx + dx};
    const std::int64_t ys[2] = {cy - dy, cy + dy};
    for (const std::int64_t x : xs)
      for (const std::int64_t y : ys)
        if (x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2)
          Plot(a, static_cast<int>(x), static_cast<int>(y), on);
  };
  // The distances from the centre at which a mirrored pixel can land inside.
  const auto nearest = [](int c, int lo, int hi) { return c < lo ? lo - c : c > hi ? c - hi : 0; };
  const auto farthest = [](int c, int lo, int hi) {
    return std::max(std::abs(c - lo), std::abs(c - hi));
  };
  const std::int64_t dxLo = nearest(cx, v.x1, v.x2), dxHi = farthest(cx, v.x1, v.x2);
  const std::int64_t dyLo = nearest(cy, v.y1, v.y2), dyHi = farthest(cy, v.y1, v.y2);
  if (dxLo > rx || dyLo > ry) return;
  const std::int64_t a2 = std::int64_t{rx} * rx, b2 = std::int64_t{ry} * ry;
  {
    const auto X = static_cast<std::uint64_t>(std::min<std::int64_t>(dxHi, rx));
    const auto Y = static_cast<std::uint64_t>(std::min<std::int64_t>(dyHi, ry));
    const auto ua2 = static_cast<std::uint64_t>(a2), ub2 = static_cast<std::uint64_t>(b2);
    if (ub2 * ((2 * X + 1) * (2 * X + 1) + 1) + 4 * ua2 * (Y + 1) * (Y + 1) < 4 * ua2 * ub2) return;
  }
  std::int64_t x = -rx, y = 0;
  // Error of the diagonal step from (x, y): b2*(x+1)^2 + a2*(y+1)^2 - a2*b2.
  std::int64_t err = x * (2 * b2 + x) + b2;
  do {
    // Past the ranges nothing more shows, the tip included.
    if (y > dyHi || -x < dxLo) return;
    plot4(-x, y);
    const std::int64_t e2 = 2 * err;
    if (e2 >= (2 * x + 1) * b2) {
      ++x;
      err += (2 * x + 1) * b2;
    }
    if (e2 <= (2 * y + 1) * a2) {
      ++y;
      err += (2 * y + 1) * a2;
    }
  } while (x <= 0);
  if (dxLo > 0) return;
  for (y = std::max(y + 1, dyLo); y <= std::min<std::int64_t>(ry, dyHi); ++y) plot4(0, y);
}

// The low 8 bits of the aspect's 1/256 count; 0 with any other bits counts
// as 256 (a full ratio), 0 alone flattens the ellipse.
int AspectCount(double scaled) {
  const double r = std::nearbyint(scaled);
  int low = static_cast<int>(std::fmod(r, 256.0));
  if (low < 0) low += 256;
  return (low == 0 && r != 0) ? 256 : low;
}

// ---------------------------------------------------------------- blocks

int BlockRowBytes(int widthBits) {
  return (widthBits + 7) / 8;
}
std::size_t BlockElements(int widthBits, int height) {
  const std::size_t bytes =
      kBlockHeaderBytes +
      static_cast<std::size_t>(height) * static_cast<std::size_t>(BlockRowBytes(widthBits));
  return (bytes + 1) / 2;
}

}  // namespace

bool graphics::ClipToViewport(const Viewport& v, int& x1, int& y1, int& x2, int& y2) {
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  double enter = 0, leave = 1;
  // Liang-Barsky: each edge bounds the parameter range of the part inside.
  const auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > leave) return false;
      enter = std::max(enter, t);
    } else {
      if (t < enter) return false;
      leave = std::min(leave, t);
    }
    return true;
  };
  if (!edge(-dx, x1 - v.x1) || !edge(dx, v.x2 - x1) || !edge(-dy, y1 - v.y1) ||
      !edge(dy, v.y2 - y1))
    return false;
  const int ox = x1, oy = y1;
  const auto at = [](int origin, double delta, double t) {
    return static_cast<int>(std::nearbyint(origin + delta * t));
  };
  if (enter > 0) {
    x1 = at(ox, dx, enter);
    y1 = at(oy, dy, enter);
  }
  if (leave < 1) {
    x2 = at(ox, dx, leave);
    y2 = at(oy, dy, leave);
  }
  return true;
}

// ---------------------------------------------------------------- services

void Services::RequireGraphics() {
  // Mode 1 is only ever a step towards the 40-column text screen; the
  // services draw in the two-colour layout whatever graphics mode is set.
  if (machine_.adapter().mode != 1 && machine_.adapter().mode != 2) Fail(kIllegalFunctionCall);
}

void Services::ClearGraphicsScreen() {
  platform::Adapter& a = machine_.adapter();
  if (viewportSet_) {
    FillBox(a, viewport_, viewport_.x1, viewport_.y1, viewport_.x2, viewport_.y2, false);
    return;
  }
  a.memory.fill(0);
  a.row = 1;
  a.column = 1;
}

void Services::SetForegroundColour(double colour) {
  const int c = Integer(colour);
  if (c < 0 || c > 255) Fail(kIllegalFunctionCall);
  machine_.adapter().colourSelect = static_cast<std::uint8_t>(c);
  machine_.host().Trace("colour " + std::to_string(c));
}

void Services::SetViewport(Point corner1, Point corner2) {
  const int xa = Integer(corner1.x), ya = Integer(corner1.y);
  const int xb = Integer(corner2.x), yb = Integer(corner2.y);
  RequireGraphics();
  if (xa == xb || ya == yb || !OnScreen(xa, ya) || !OnScreen(xb, yb)) Fail(kIllegalFunctionCall);
  viewport_ = Viewport{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
  viewportSet_ = true;
}

void Services::SetPixel(Point p, Opt colour) {
  const int x = Integer(p.x), y = Integer(p.y);
  const bool on = colour ? ColourBit(Integer(*colour)) : true;
  RequireGraphics();
  if (Inside(viewport_, x, y)) Plot(machine_.adapter(), x, y, on);
}

namespace {

void ClippedLine(Adapter& a, const Viewport& v, int x1, int y1, int x2, int y2, bool on,
                 std::uint16_t& style) {
  if (graphics::ClipToViewport(v, x1, y1, x2, y2)) RasterLine(a, v, x1, y1, x2, y2, on, style);
}

}  // namespace

void Services::DrawLine(Point p1, Point p2, Opt colour, Opt style, LineKind kind) {
  const int x1 = Integer(p1.x), y1 = Integer(p1.y);
  const int x2 = Integer(p2.x), y2 = Integer(p2.y);
  const bool on = colour ? ColourBit(Integer(*colour)) : true;
  std::uint16_t mask = kSolidStyle;
  if (style) {
    // A 16-bit mask: written as a signed or as an unsigned number.
    const double s = std::nearbyint(*style);
    if (!(s >= -32768.0 && s <= 65535.0)) Fail(kOverflow);
    mask = static_cast<std::uint16_t>(static_cast<int>(s) & 0xFFFF);
  }
  RequireGraphics();

  platform::Adapter& a = machine_.adapter();
  switch (kind) {
    case LineKind::kLine:
      ClippedLine(a, viewport_, x1, y1, x2, y2, on, mask);
      break;
    case LineKind::kBox:
      // The style runs on from side to side.
      ClippedLine(a, viewport_, x1, y1, x2, y1, on, mask);
      ClippedLine(a, viewport_, x2, y1, x2, y2, on, mask);
      ClippedLine(a, viewport_, x1, y2, x2, y2, on, mask);
      ClippedLine(a, viewport_, x1, y1, x1, y2, on, mask);
      break;
    case LineKind::kFilledBox:
      FillBox(a, viewport_, x1, y1, x2, y2, on);
      break;
  }
}

void Services::DrawCircle(Point centre, double radius, Opt colour, Opt aspect) {
  const int cx = Integer(centre.x), cy = Integer(centre.y);
  const double r = std::nearbyint(radius);
  if (std::isnan(r) || r > 32767.0) Fail(kOverflow);
  const bool on = colour ? ColourBit(Integer(*colour)) : true;
  // The aspect in 1/256 of the larger radius: round(aspect * 256) up to 1,
  // round(256 / aspect) above.
  const bool flatter = !aspect || *aspect <= 1.0;
  const double scaled = !aspect ? kDefaultAspect : flatter ? *aspect * 256.0 : 256.0 / *aspect;
  if (!std::isfinite(scaled)) Fail(kOverflow);
  RequireGraphics();
  if (r < 0) Fail(kIllegalFunctionCall);

  const int rad = static_cast<int>(r);
  const int shorter = static_cast<int>(std::nearbyint(rad * AspectCount(scaled) / 256.0));
  EllipseOutline(machine_.adapter(), viewport_, cx, cy, flatter ? rad : shorter,
                 flatter ? shorter : rad, on);
}

void Services::PatternFill(Point seed, std::string_view pattern, double borderColour) {
  const int x = Integer(seed.x), y = Integer(seed.y);
  const bool border = ColourBit(Integer(borderColour));
  RequireGraphics();
  if (pattern.empty() || pattern.size() > kMaxPatternRows) Fail(kIllegalFunctionCall);
  if (!Inside(viewport_, x, y)) return;
  if (!graphics::FillRuns(machine_.adapter(), viewport_, x, y, pattern, border, fillStoreLimit_))
    Fail(kOutOfMemory);
}

int Services::ReadPixel(Point p) {
  const int x = Integer(p.x), y = Integer(p.y);
  RequireGraphics();
  if (!Inside(viewport_, x, y)) return -1;
  return (machine_.adapter().memory[Adapter::PixelByte(x, y)] & Adapter::PixelMask(x)) ? 1 : 0;
}

void Services::GetBlock(Point p1, Point p2, BlockSpan array) {
  const int xa = Integer(p1.x), ya = Integer(p1.y);
  const int xb = Integer(p2.x), yb = Integer(p2.y);
  RequireGraphics();
  if (!OnScreen(xa, ya) || !OnScreen(xb, yb)) Fail(kIllegalFunctionCall);
  const int x = std::min(xa, xb), y = std::min(ya, yb);
  const int width = std::abs(xb - xa) + 1, height = std::abs(yb - ya) + 1;
  if (array.size() < BlockElements(width, height)) Fail(kIllegalFunctionCall);

  array[0] = static_cast<std::int16_t>(width);
  array[1] = static_cast<std::int16_t>(height);
  const int rowBytes = BlockRowBytes(width);
  const std::size_t dataBytes =
      static_cast<std::size_t>(height) * static_cast<std::size_t>(rowBytes);
  if constexpr (std::endian::native == std::endian::little) {
    // The elements' bytes in memory are already low byte first.
    graphics::ReadBlockRows(machine_.adapter(), x, y, width, height,
                            reinterpret_cast<std::uint8_t*>(array.data()) + kBlockHeaderBytes);
  } else {
    std::vector<std::uint8_t> bytes(dataBytes);
    graphics::ReadBlockRows(machine_.adapter(), x, y, width, height, bytes.data());
    for (std::size_t i = 0; i < dataBytes; ++i) {
      const std::size_t at = kBlockHeaderBytes + i;
      auto e = static_cast<std::uint16_t>(array[at / 2]);
      e = (at & 1) ? static_cast<std::uint16_t>((e & 0x00FF) | (bytes[i] << 8))
                   : static_cast<std::uint16_t>((e & 0xFF00) | bytes[i]);
      array[at / 2] = static_cast<std::int16_t>(e);
    }
  }
}

void Services::PutBlock(Point topLeft, ConstBlockSpan array, double action) {
  const int x = Integer(topLeft.x), y = Integer(topLeft.y);
  const int act = Integer(action);
  RequireGraphics();
  if (act < kOr || act > kXor || array.size() < 2) Fail(kIllegalFunctionCall);
  const int width = static_cast<std::uint16_t>(array[0]);
  const int height = static_cast<std::uint16_t>(array[1]);
  if (width == 0 || height == 0 || array.size() < BlockElements(width, height))
    Fail(kIllegalFunctionCall);
  if (x < viewport_.x1 || y < viewport_.y1 || x + width - 1 > viewport_.x2 ||
      y + height - 1 > viewport_.y2)
    Fail(kIllegalFunctionCall);

  std::vector<std::uint8_t> copy;
  const std::uint8_t* bytes = nullptr;
  // The rows and whatever of the array follows them.
  auto readable =
      static_cast<int>(std::min<std::size_t>(array.size() * 2, 1 << 20)) - kBlockHeaderBytes;
  if constexpr (std::endian::native == std::endian::little) {
    bytes = reinterpret_cast<const std::uint8_t*>(array.data()) + kBlockHeaderBytes;
  } else {
    const std::size_t n =
        static_cast<std::size_t>(height) * static_cast<std::size_t>(BlockRowBytes(width));
    // With a byte before the rows, as the header is before them in the array.
    copy.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = kBlockHeaderBytes + i;
      const auto e = static_cast<std::uint16_t>(array[at / 2]);
      copy[i + 1] = static_cast<std::uint8_t>((at & 1) ? e >> 8 : e & 0xFF);
    }
    bytes = copy.data() + 1;
    readable = static_cast<int>(n);
  }
  graphics::PutBlockRows(machine_.adapter(), x, y, width, height, bytes, readable,
                         static_cast<BlockAction>(act));
}

}  // namespace zumbrix::services
