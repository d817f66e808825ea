// The drawing services of the graphics screen: lines, boxes, ellipses, the
// pattern fill, pixels, the viewport and bit-image blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/machine.h"
#include "services/services.h"
#include "tests/graphics_reference.h"
#include "tests/test_host.h"

namespace zumbrix {
namespace {

using services::ConstBlockSpan;
using services::Failure;
using services::LineKind;
using services::Services;

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;
using Memory = std::array<std::uint8_t, platform::kDisplayBytes>;
using Block = std::vector<std::int16_t>;

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

// The documented layout of display memory in mode 2.
int ByteOf(int x, int y) {
  return (y % 2) * 0x2000 + (y / 2) * 80 + x / 8;
}
int BitOf(int x) {
  return 7 - x % 8;
}

// The pixels of the line from (x1, y1) to (x2, y2) by the closed form: step k
// is k along the major axis and floor((4k*minor + 3*major) / (4*major)) along
// the minor one, drawn from the end with the smaller x (point 1 for equal x).
std::vector<Pixel> ClosedFormLine(int x1, int y1, int x2, int y2) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long long dx = x2 - x1, dy = std::llabs(static_cast<long long>(y2) - y1);
  const int sy = y2 < y1 ? -1 : 1;
  const long long major = std::max(dx, dy), minor = std::min(dx, dy);
  std::vector<Pixel> line;
  for (long long k = 0; k <= major; ++k) {
    const long long off = major == 0 ? 0 : (4 * k * minor + 3 * major) / (4 * major);
    if (dx >= dy)
      line.emplace_back(static_cast<int>(x1 + k), static_cast<int>(y1 + sy * off));
    else
      line.emplace_back(static_cast<int>(x1 + off), static_cast<int>(y1 + sy * k));
  }
  return line;
}

// A block in the layout GetBlock writes: width, height, then rows of whole
// bytes, low byte of each element first. `padding` fills the unused bits.
Block MakeBlock(int width, int height, const std::function<bool(int, int)>& bit,
                bool padding = false) {
  const int rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowBytes * height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < rowBytes * 8; ++x)
      if (x < width ? bit(x, y) : padding) bytes[y * rowBytes + x / 8] |= 1 << BitOf(x);
  Block block(2 + (bytes.size() + 1) / 2, 0);
  block[0] = static_cast<std::int16_t>(width);
  block[1] = static_cast<std::int16_t>(height);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto e = static_cast<std::uint16_t>(block[2 + i / 2]);
    e |= static_cast<std::uint16_t>(bytes[i] << (i % 2 ? 8 : 0));
    block[2 + i / 2] = static_cast<std::int16_t>(e);
  }
  return block;
}

// Byte i of a block's rows (after the two header elements).
std::uint8_t BlockByte(const Block& block, std::size_t i) {
  const auto e = static_cast<std::uint16_t>(block[2 + i / 2]);
  return static_cast<std::uint8_t>(i % 2 ? e >> 8 : e & 0xFF);
}

class Graphics : public ::testing::Test {
 protected:
  Graphics() { sv.SetScreenMode(2); }

  Memory& memory() { return machine.adapter().memory; }
  bool At(int x, int y) { return (memory()[ByteOf(x, y)] >> BitOf(x)) & 1; }
  void Set(int x, int y, bool on) {
    auto& b = memory()[ByteOf(x, y)];
    b = static_cast<std::uint8_t>(on ? b | (1 << BitOf(x)) : b & ~(1 << BitOf(x)));
  }
  Pixels Lit() {
    Pixels lit;
    for (int y = 0; y < kH; ++y)
      for (int b = 0; b < 80; ++b)
        if (memory()[ByteOf(b * 8, y)] != 0)
          for (int x = b * 8; x < b * 8 + 8; ++x)
            if (At(x, y)) lit.emplace(x, y);
    return lit;
  }
  void Clear() { memory().fill(0); }
  // Random pixels, density in percent; the hidden bytes random too.
  void Noise(unsigned seed, int density = 50) {
    std::mt19937 rng(seed);
    for (auto& b : memory()) b = static_cast<std::uint8_t>(rng());
    if (density == 50) return;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) Set(x, y, static_cast<int>(rng() % 100) < density);
  }
  // The failure `call` raised (0 for none), checking that it drew nothing.
  int FailureOf(const std::function<void()>& call) {
    const Memory before = memory();
    try {
      call();
    } catch (const Failure& f) {
      EXPECT_EQ(memory(), before) << "failure " << f.number << " after drawing";
      return f.number;
    }
    return 0;
  }

  testing::TestHost host;
  platform::Machine machine{host, platform::Disk(".", ".")};
  Services sv{machine};
};

// ------------------------------------------------------------------ lines

TEST_F(Graphics, LineFromOriginToTenThreeHasTheListedPixels) {
  Clear();
  sv.DrawLine({0, 0}, {10, 3});
  EXPECT_EQ(Lit(), (Pixels{{0, 0},
                           {1, 1},
                           {2, 1},
                           {3, 1},
                           {4, 1},
                           {5, 2},
                           {6, 2},
                           {7, 2},
                           {8, 3},
                           {9, 3},
                           {10, 3}}));
}

TEST_F(Graphics, LinesInEveryDirectionFollowTheClosedFormAndIgnoreTheirOrder) {
  // From the middle to every point of a surrounding rectangle: every octant,
  // every slope the rectangle allows, steep and shallow, both ways round.
  const int cx = 320, cy = 100;
  std::vector<Pixel> ends;
  for (int d = -70; d <= 70; ++d) ends.insert(ends.end(), {{cx + d, cy - 45}, {cx + d, cy + 45}});
  for (int d = -45; d <= 45; ++d) ends.insert(ends.end(), {{cx - 70, cy + d}, {cx + 70, cy + d}});
  ends.insert(ends.end(), {{0, 0}, {639, 199}, {639, 0}, {0, 199}, {cx, cy}});
  for (const auto& [ex, ey] : ends) {
    const std::vector<Pixel> line = ClosedFormLine(cx, cy, ex, ey);
    const Pixels expected(line.begin(), line.end());
    Clear();
    sv.DrawLine({double(cx), double(cy)}, {double(ex), double(ey)});
    ASSERT_EQ(Lit(), expected) << "to " << ex << "," << ey;
    Clear();
    sv.DrawLine({double(ex), double(ey)}, {double(cx), double(cy)});
    ASSERT_EQ(Lit(), expected) << "from " << ex << "," << ey;
  }
}

TEST_F(Graphics, LinesLeavingTheViewportAreDrawnBetweenTheMovedEnds) {
  // The end points move along the line to the viewport's edges (rounded,
  // ties to even), and the line is drawn between the moved ends; worked out
  // by hand for the viewport (20, 10)-(99, 59).
  struct Case {
    int x1, y1, x2, y2;      // as given
    int mx1, my1, mx2, my2;  // moved onto the edges
    bool visible;
  };
  const Case cases[] = {
      {-50, -20, 150, 80, 20, 15, 99, 54, true},  // leaves at y 54.5
      {-40, 70, 130, -5, 20, 44, 96, 10, true},
      {50, -1000, 60, 1000, 55, 10, 55, 59, true},
      {21, 30, 21, 30, 21, 30, 21, 30, true},
      {-32768, -32768, 32767, 32767, 20, 20, 59, 59, true},
      {5, 40, 200, 41, 20, 40, 99, 40, true},
      {120, 12, 30, 12, 99, 12, 30, 12, true},
      {0, 200, 639, 0, 0, 0, 0, 0, false},  // passes below the viewport
  };
  sv.SetViewport({20, 10}, {99, 59});
  for (const Case& c : cases) {
    Noise(7);
    std::vector<std::pair<Pixel, bool>> outside;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (x < 20 || x > 99 || y < 10 || y > 59) outside.push_back({{x, y}, At(x, y)});
    for (int y = 10; y <= 59; ++y)
      for (int x = 20; x <= 99; ++x) Set(x, y, false);
    sv.DrawLine({double(c.x1), double(c.y1)}, {double(c.x2), double(c.y2)});
    Pixels lit;
    for (int y = 10; y <= 59; ++y)
      for (int x = 20; x <= 99; ++x)
        if (At(x, y)) lit.emplace(x, y);
    const std::vector<Pixel> line =
        c.visible ? ClosedFormLine(c.mx1, c.my1, c.mx2, c.my2) : std::vector<Pixel>{};
    const Pixels want(line.begin(), line.end());
    EXPECT_EQ(lit, want) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    for (const auto& [p, on] : outside) ASSERT_EQ(At(p.first, p.second), on);
  }
  // On the whole screen: (-10, 0)-(10, 3) starts at (0, 1.5), moved to (0, 2).
  sv.SetViewport({0, 0}, {639, 199});
  Clear();
  sv.DrawLine({-10, 0}, {10, 3});
  EXPECT_EQ(Lit(), (Pixels{{0, 2},
                           {1, 2},
                           {2, 2},
                           {3, 3},
                           {4, 3},
                           {5, 3},
                           {6, 3},
                           {7, 3},
                           {8, 3},
                           {9, 3},
                           {10, 3}}));
}

TEST_F(Graphics, StyleMaskDrawsOnlyForOneBitsInDrawingOrder) {
  Clear();
  Set(1, 0, true);
  Set(5, 0, true);
  sv.DrawLine({0, 0}, {5, 0}, 1.0, 43690.0);
  EXPECT_EQ(Lit(), (Pixels{{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}})) << "pixels 1 and 5 kept";

  // 9999h: drawn, skipped, skipped, drawn; reversed ends draw from the left.
  Clear();
  sv.DrawLine({0, 0}, {19, 0}, 1.0, 39321.0);
  sv.DrawLine({19, 1}, {0, 1}, 1.0, 39321.0);
  Pixels expected;
  for (const int x : {0, 3, 4, 7, 8, 11, 12, 15, 16, 19}) expected.insert({{x, 0}, {x, 1}});
  EXPECT_EQ(Lit(), expected);

  // Equal x: from point 1, so the mask runs upwards here.
  Clear();
  sv.DrawLine({5, 5}, {5, 0}, 1.0, 43690.0);
  sv.DrawLine({7, 0}, {7, 5}, 1.0, 43690.0);
  EXPECT_EQ(Lit(), (Pixels{{5, 5}, {5, 3}, {5, 1}, {7, 0}, {7, 2}, {7, 4}}));

  // Each call starts the mask afresh; a clipped line starts it at the edge.
  Clear();
  sv.DrawLine({0, 4}, {2, 4}, 1.0, 43690.0);
  sv.DrawLine({0, 5}, {2, 5}, 1.0, 43690.0);
  sv.DrawLine({-3, 6}, {5, 6}, 1.0, 43690.0);
  EXPECT_EQ(Lit(), (Pixels{{0, 4}, {2, 4}, {0, 5}, {2, 5}, {0, 6}, {2, 6}, {4, 6}}));

  // A style in colour 0 clears only the pixels of its one bits; the mask may
  // also be written as a negative number (AAAAh = -21846).
  memory().fill(0xFF);
  sv.DrawLine({0, 8}, {5, 8}, 0.0, -21846.0);
  for (int x = 0; x <= 5; ++x) EXPECT_EQ(At(x, 8), x % 2 == 1) << x;
}

TEST_F(Graphics, BoxOutlineAndFilledBox) {
  // Corners in either order; filled in colour 0 clears the same rectangle.
  Pixels outline, filled;
  for (int y = 5; y <= 20; ++y)
    for (int x = 10; x <= 30; ++x) {
      filled.emplace(x, y);
      if (x == 10 || x == 30 || y == 5 || y == 20) outline.emplace(x, y);
    }
  Clear();
  sv.DrawLine({30, 20}, {10, 5}, 1.0, std::nullopt, LineKind::kBox);
  EXPECT_EQ(Lit(), outline);
  Clear();
  sv.DrawLine({10, 20}, {30, 5}, 1.0, std::nullopt, LineKind::kFilledBox);
  EXPECT_EQ(Lit(), filled);
  memory().fill(0xFF);
  sv.DrawLine({30, 5}, {10, 20}, 0.0, std::nullopt, LineKind::kFilledBox);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(At(x, y), !filled.count({x, y})) << x << "," << y;
}

TEST_F(Graphics, BoxesAreClippedToTheViewport) {
  sv.SetViewport({0, 0}, {99, 49});
  Clear();
  sv.DrawLine({-5, -5}, {700, 300}, 1.0, std::nullopt, LineKind::kFilledBox);
  Pixels view;
  for (int y = 0; y <= 49; ++y)
    for (int x = 0; x <= 99; ++x) view.emplace(x, y);
  EXPECT_EQ(Lit(), view);

  Clear();
  sv.DrawLine({-5, -5}, {700, 300}, 1.0, std::nullopt, LineKind::kBox);
  EXPECT_TRUE(Lit().empty()) << "every side lies outside";

  Clear();
  sv.DrawLine({-5, 10}, {50, 300}, 1.0, std::nullopt, LineKind::kBox);
  Pixels sides;
  for (int x = 0; x <= 50; ++x) sides.emplace(x, 10);
  for (int y = 10; y <= 49; ++y) sides.emplace(50, y);
  EXPECT_EQ(Lit(), sides);
}

TEST_F(Graphics, ColourArgumentsCountByTheirLowEightBits) {
  struct Case {
    double colour;
    bool on;
  };
  for (const Case c : {Case{1, true}, Case{256, false}, Case{257, true}, Case{-1, true},
                       Case{-256, false}, Case{2, true}, Case{0.4, false}}) {
    Clear();
    sv.SetPixel({3, 3}, c.colour);
    sv.DrawLine({0, 5}, {9, 5}, c.colour);
    EXPECT_EQ(At(3, 3), c.on) << c.colour;
    EXPECT_EQ(At(9, 5), c.on) << c.colour;
  }
}

// ------------------------------------------------------------------ pixels

TEST_F(Graphics, PixelsOutsideTheViewportAreIgnoredAndReadAsMinusOne) {
  Clear();
  sv.SetPixel({0, 0});
  sv.SetPixel({639, 199});
  sv.SetPixel({640, 0});
  sv.SetPixel({-1, 5});
  sv.SetPixel({7, 200});
  EXPECT_EQ(Lit(), (Pixels{{0, 0}, {639, 199}}));
  EXPECT_EQ(sv.ReadPixel({0, 0}), 1);
  EXPECT_EQ(sv.ReadPixel({1, 0}), 0);
  EXPECT_EQ(sv.ReadPixel({640, 0}), -1);
  EXPECT_EQ(sv.ReadPixel({0, -1}), -1);
  sv.SetPixel({0, 0}, 0);
  EXPECT_EQ(sv.ReadPixel({0, 0}), 0);

  sv.SetViewport({0, 0}, {99, 49});
  memory().fill(0);
  sv.SetPixel({100, 10});
  sv.SetPixel({10, 50});
  sv.SetPixel({639, 199}, 0);
  EXPECT_TRUE(Lit().empty());
  Set(639, 199, true);
  EXPECT_EQ(sv.ReadPixel({639, 199}), -1);
  EXPECT_EQ(sv.ReadPixel({99, 49}), 0);
  // Coordinates are rounded, ties to the even integer.
  sv.SetPixel({2.5, 3.5});
  EXPECT_TRUE(At(2, 4));
}

TEST_F(Graphics, ViewportCornersComeInAnyOrder) {
  sv.SetViewport({99, 49}, {10, 5});
  EXPECT_EQ(sv.ReadPixel({10, 5}), 0);
  EXPECT_EQ(sv.ReadPixel({99, 49}), 0);
  EXPECT_EQ(sv.ReadPixel({9, 5}), -1);
  EXPECT_EQ(sv.ReadPixel({10, 4}), -1);
  EXPECT_EQ(sv.ReadPixel({100, 49}), -1);
  EXPECT_EQ(sv.ReadPixel({99, 50}), -1);
}

TEST_F(Graphics, ClearScreenClearsTheViewportOnlyOnceOneIsSet) {
  memory().fill(0xFF);
  machine.adapter().row = 5;
  machine.adapter().column = 7;
  sv.ClearScreen();
  EXPECT_EQ(memory(), Memory{});
  EXPECT_EQ(machine.adapter().row, 1);
  EXPECT_EQ(machine.adapter().column, 1);

  memory().fill(0xFF);
  machine.adapter().row = 5;
  sv.SetViewport({0, 0}, {639, 150});
  sv.ClearScreen(1.0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(At(x, y), y > 150) << x << "," << y;
  EXPECT_EQ(memory()[0x1F40], 0xFF) << "hidden bytes are not in the viewport";
  EXPECT_EQ(machine.adapter().row, 5);
}

// ------------------------------------------------------------------ colour register

TEST_F(Graphics, ForegroundColourWritesTheRegisterInAnyMode) {
  sv.SetForegroundColour(3);
  EXPECT_EQ(machine.adapter().colourSelect, 3);
  sv.SetScreenMode(0);
  sv.SetForegroundColour(12.4);
  EXPECT_EQ(machine.adapter().colourSelect, 12);
  EXPECT_EQ(host.Trace().back(), "colour 12");
  EXPECT_EQ(FailureOf([&] { sv.SetForegroundColour(256); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.SetForegroundColour(-1); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.SetForegroundColour(40000); }), 6);
  EXPECT_EQ(machine.adapter().colourSelect, 12);
}

// ------------------------------------------------------------------ circles

struct Shape {
  int left, right, top, bottom;
};

Shape Extent(const Pixels& p) {
  Shape s{kW, -1, kH, -1};
  for (const auto& [x, y] : p) {
    s.left = std::min(s.left, x);
    s.right = std::max(s.right, x);
    s.top = std::min(s.top, y);
    s.bottom = std::max(s.bottom, y);
  }
  return s;
}

// True when a 4-connected walk from (x, y) over unlit pixels cannot leave the
// rectangle: the outline around it has no gap.
bool Encloses(const Pixels& p, int x, int y, const Shape& box) {
  Pixels seen{{x, y}};
  std::vector<Pixel> todo{{x, y}};
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    if (px <= box.left || px >= box.right || py <= box.top || py >= box.bottom) return false;
    for (const Pixel& n :
         {Pixel{px - 1, py}, Pixel{px + 1, py}, Pixel{px, py - 1}, Pixel{px, py + 1}})
      if (!p.count(n) && seen.insert(n).second) todo.push_back(n);
  }
  return true;
}

bool Connected(const Pixels& p) {
  if (p.empty()) return true;
  Pixels seen{*p.begin()};
  std::vector<Pixel> todo{*p.begin()};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (p.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second)
          todo.emplace_back(x + dx, y + dy);
  }
  return seen.size() == p.size();
}

TEST_F(Graphics, EllipsesAreClosedSymmetricOutlinesThatRedrawExactly) {
  struct Case {
    double radius;
    std::optional<double> aspect;
  };
  const Case cases[] = {{0, 1.0},   {1, 1.0},    {2, 1.0},      {5, 1.0},   {40, 0.5}, {40, 1.0},
                        {99, 1.0},  {90, {}},    {60, 0.03125}, {60, 0.01}, {60, 0.0}, {80, 2.5},
                        {60, 40.0}, {99, 600.0}, {300, 0.3},    {250, 0.1}, {7, 0.75}, {25, 0.5}};
  const int cx = 320, cy = 100;
  for (const Case& c : cases) {
    Clear();
    sv.DrawCircle({double(cx), double(cy)}, c.radius, 1.0, c.aspect);
    const Pixels p = Lit();
    const Shape e = Extent(p);
    const int rx = cx - e.left, ry = cy - e.top;
    SCOPED_TRACE("radius " + std::to_string(c.radius) + " aspect " +
                 (c.aspect ? std::to_string(*c.aspect) : "default"));
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(e.right - cx, rx);
    EXPECT_EQ(e.bottom - cy, ry);
    EXPECT_EQ(std::max(rx, ry), static_cast<int>(c.radius)) << "the larger radius is the radius";
    for (const auto& [x, y] : p) {
      ASSERT_TRUE(p.count({2 * cx - x, y}) && p.count({x, 2 * cy - y})) << x << "," << y;
    }
    for (const Pixel& extreme :
         {Pixel{cx - rx, cy}, Pixel{cx + rx, cy}, Pixel{cx, cy - ry}, Pixel{cx, cy + ry}})
      EXPECT_TRUE(p.count(extreme)) << extreme.first << "," << extreme.second;
    EXPECT_TRUE(Connected(p));
    if (rx > 0 && ry > 0 && !p.count({cx, cy})) {
      EXPECT_TRUE(Encloses(p, cx, cy, e));
    }
    sv.DrawCircle({double(cx), double(cy)}, c.radius, 0.0, c.aspect);
    ASSERT_EQ(memory(), Memory{}) << "the redraw in colour 0 leaves pixels";
  }
}

TEST_F(Graphics, CirclePixelsLieWithinAPixelOfTheRadius) {
  for (const int r : {3, 10, 17, 40, 99}) {
    Clear();
    sv.DrawCircle({320, 100}, r, 1.0, 1.0);
    for (const auto& [x, y] : Lit())
      ASSERT_LT(std::abs(std::hypot(x - 320, y - 100) - r), 1.0) << r << ": " << x << "," << y;
  }
}

TEST_F(Graphics, AspectSetsTheRatioOfTheRadiiInSteps256th) {
  const auto shape = [&](std::optional<double> aspect) {
    Clear();
    sv.DrawCircle({320, 100}, 40, 1.0, aspect);
    const Shape e = Extent(Lit());
    return std::pair{e.right - e.left + 1, e.bottom - e.top + 1};
  };
  EXPECT_EQ(shape(0.5), std::pair(81, 41));
  EXPECT_EQ(shape(1.0), std::pair(81, 81));
  EXPECT_EQ(shape(0.0), std::pair(81, 1));
  EXPECT_EQ(shape(2.0), std::pair(41, 81));
  EXPECT_EQ(shape(1000.0), std::pair(1, 81)) << "256/1000 rounds to 0";

  // Only the low 8 bits of the 1/256 count matter; 0 with higher bits is 256.
  const auto image = [&](std::optional<double> aspect) {
    Clear();
    sv.DrawCircle({320, 100}, 99, 1.0, aspect);
    return memory();
  };
  const Memory circle = image(1.0);
  EXPECT_EQ(image(-1.0), circle) << "-256 wraps to 256";
  EXPECT_EQ(image(1.001), circle) << "256 / 1.001 rounds to 256";
  EXPECT_EQ(image(-0.1), image(230.0 / 256)) << "-26 wraps to 230";
  EXPECT_EQ(image(std::nullopt), image(107.0 / 256));
  EXPECT_NE(image(std::nullopt), image(108.0 / 256));
  EXPECT_NE(image(-0.1), circle);
}

TEST_F(Graphics, CirclesAreClippedPixelByPixel) {
  Clear();
  sv.DrawCircle({300, 100}, 70, 1.0, 0.8);
  Pixels moved;
  for (const auto& [x, y] : Lit())
    if (x - 290 >= 0 && y - 60 >= 0) moved.emplace(x - 290, y - 60);
  Clear();
  sv.DrawCircle({10, 40}, 70, 1.0, 0.8);
  EXPECT_EQ(Lit(), moved);

  Clear();
  sv.DrawCircle({320, 100}, 32767);
  sv.DrawCircle({-30000, 100}, 32767, 1.0, 1.0);
  EXPECT_EQ(memory(), Memory{}) << "both outlines pass far outside";
  sv.DrawCircle({-32000, 100}, 32200, 1.0, 1.0);
  const Pixels arc = Lit();
  ASSERT_FALSE(arc.empty());
  for (const auto& [x, y] : arc) ASSERT_LT(std::abs(std::hypot(x + 32000, y - 100) - 32200), 1.0);
}

// ------------------------------------------------------------------ pattern fill

// The pixels 4-connected to (sx, sy) that are not of the border colour, as a
// map of the screen (index y * width + x).
std::vector<bool> Component(const std::function<bool(int, int)>& pixel, int sx, int sy,
                            bool border) {
  std::vector<bool> area(kW * kH, false);
  if (pixel(sx, sy) == border) return area;
  std::vector<Pixel> todo{{sx, sy}};
  area[sy * kW + sx] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (const Pixel& n : {Pixel{x - 1, y}, Pixel{x + 1, y}, Pixel{x, y - 1}, Pixel{x, y + 1}}) {
      if (n.first < 0 || n.first >= kW || n.second < 0 || n.second >= kH) continue;
      if (pixel(n.first, n.second) == border || area[n.second * kW + n.first]) continue;
      area[n.second * kW + n.first] = true;
      todo.push_back(n);
    }
  }
  return area;
}

TEST_F(Graphics, FillWithOneBytePatternReplacesTheEnclosedArea) {
  Clear();
  sv.DrawLine({10, 10}, {50, 30}, 1.0, std::nullopt, LineKind::kBox);
  const Memory before = memory();
  sv.PatternFill({20, 20}, "\x55", 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x > 10 && x < 50 && y > 10 && y < 30;
      const bool was = (before[ByteOf(x, y)] >> BitOf(x)) & 1;
      ASSERT_EQ(At(x, y), inside ? x % 2 == 1 : was) << x << "," << y;
    }
}

TEST_F(Graphics, SolidFillsCoverExactlyTheConnectedArea) {
  // Random pictures are full of U-turns, islands and one-pixel gaps: the fill
  // must reach round all of them and never leak through a diagonal.
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    Noise(seed, 30);
    sv.SetPixel({320, 100}, 0.0);
    const Memory before = memory();
    const auto pixelBefore = [&](int x, int y) {
      return ((before[ByteOf(x, y)] >> BitOf(x)) & 1) != 0;
    };
    const std::vector<bool> area = Component(pixelBefore, 320, 100, true);
    ASSERT_GT(std::count(area.begin(), area.end(), true), 1000)
        << "seed " << seed << " gives too small an area to test";
    sv.PatternFill({320, 100}, "\xFF", 1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(At(x, y), area[y * kW + x] ? true : pixelBefore(x, y)) << x << "," << y;

    // The other way round: erasing an area of 1s bounded by 0s.
    memory() = before;
    for (auto& b : memory()) b = static_cast<std::uint8_t>(~b);
    sv.PatternFill({320, 100}, std::string(1, '\0'), 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(At(x, y), area[y * kW + x] ? false : !pixelBefore(x, y)) << x << "," << y;
  }
}

TEST_F(Graphics, EightBytePatternIsAlignedToTheScreenRows) {
  const std::string pattern("\x80\x00\x24\xFF\x18\x00\x00\x01", 8);
  Memory first{};
  for (const int seedY : {3, 13, 100, 199}) {
    Clear();
    sv.PatternFill({77, double(seedY)}, pattern, 1);
    for (int y = 0; y < kH; ++y)
      for (int b = 0; b < 80; ++b)
        ASSERT_EQ(memory()[ByteOf(b * 8, y)], static_cast<std::uint8_t>(pattern[y % 8]))
            << "row " << y << " seed row " << seedY;
    if (seedY == 3) first = memory();
    EXPECT_EQ(memory(), first);
  }
}

TEST_F(Graphics, FillDoesNothingFromABorderPixelOrOutsideTheViewport) {
  Noise(11);
  const Memory before = memory();
  const bool colour = At(100, 50);
  sv.PatternFill({100, 50}, "\x55", colour ? 1.0 : 0.0);
  EXPECT_EQ(memory(), before);
  sv.SetViewport({0, 0}, {99, 49});
  sv.PatternFill({100, 50}, "\x55", colour ? 0.0 : 1.0);
  EXPECT_EQ(memory(), before);
}

TEST_F(Graphics, FillStopsAtTheViewportEdges) {
  Clear();
  sv.SetViewport({0, 0}, {99, 49});
  sv.PatternFill({10, 10}, "\xFF", 1);
  Pixels view;
  for (int y = 0; y <= 49; ++y)
    for (int x = 0; x <= 99; ++x) view.emplace(x, y);
  EXPECT_EQ(Lit(), view);
}

TEST_F(Graphics, RunsAlreadyShowingThePatternAreNotSearchedFrom) {
  // A corridor (columns 8-11, rows 20-21) opens into a room (columns 8-30,
  // rows 22-30). 0Fh paints nothing on the corridor's columns, so its runs
  // already show the pattern.
  const auto build = [&] {
    memory().fill(0xFF);
    sv.DrawLine({8, 20}, {11, 21}, 0.0, std::nullopt, LineKind::kFilledBox);
    sv.DrawLine({8, 22}, {30, 30}, 0.0, std::nullopt, LineKind::kFilledBox);
  };
  const auto roomPainted = [&](const std::string& pattern) {
    for (int y = 22; y <= 30; ++y)
      for (int x = 8; x <= 30; ++x) {
        const auto bits = static_cast<std::uint8_t>(pattern[y % pattern.size()]);
        if (At(x, y) != (((bits >> BitOf(x)) & 1) != 0)) return false;
      }
    return true;
  };
  struct Case {
    int seedY;
    std::string pattern;
    bool roomFilled;
  };
  const Case cases[] = {
      {20, "\x0F", false},                     // row 21 shows the pattern: the search ends there
      {21, "\x0F", true},                      // the seed's run is searched whatever it shows
      {20, std::string("\x0F\x00", 2), true},  // row 21's pattern byte is 0: counts as changed
      {25, "\x0F", true},
  };
  for (const Case& c : cases) {
    build();
    const Memory before = memory();
    sv.PatternFill({9, double(c.seedY)}, c.pattern, 1);
    EXPECT_EQ(roomPainted(c.pattern), c.roomFilled) << "seed row " << c.seedY;
    if (!c.roomFilled) {
      EXPECT_EQ(memory(), before);
    }
  }
}

TEST_F(Graphics, FillsOfZeroRowsInARingFinish) {
  // Rows whose pattern byte is 0 paint nothing on an area of 0s yet count as
  // changed; round a ring such runs lead back to each other.
  for (const std::string& pattern : {std::string(1, '\0'), std::string(3, '\0')}) {
    Clear();
    sv.DrawLine({10, 10}, {60, 40}, 1.0, std::nullopt, LineKind::kBox);
    sv.DrawLine({25, 20}, {45, 30}, 1.0, std::nullopt, LineKind::kFilledBox);
    const Memory before = memory();
    sv.PatternFill({15, 15}, pattern, 1);
    EXPECT_EQ(memory(), before);
  }
  Clear();
  sv.DrawLine({10, 10}, {60, 40}, 1.0, std::nullopt, LineKind::kBox);
  sv.DrawLine({25, 20}, {45, 30}, 1.0, std::nullopt, LineKind::kFilledBox);
  sv.PatternFill({15, 15}, std::string("\0\0\xFF", 3), 1);
  for (int y = 11; y < 40; ++y)
    for (int x = 11; x < 60; ++x) {
      const bool island = x >= 25 && x <= 45 && y >= 20 && y <= 30;
      ASSERT_EQ(At(x, y), island || y % 3 == 2) << x << "," << y;
    }
}

TEST_F(Graphics, AFullPendingStoreFailsWithThePartPaintedSoFar) {
  // A comb: one-pixel corridors hanging from a spine, each a run of its own.
  const auto comb = [&] {
    memory().fill(0xFF);
    sv.DrawLine({100, 10}, {300, 10}, 0.0);
    for (int x = 100; x <= 300; x += 2) sv.DrawLine({double(x), 11}, {double(x), 60}, 0.0);
  };
  comb();
  const Memory before = memory();
  sv.PatternFill({100, 10}, "\xFF", 1);
  const Memory full = memory();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_TRUE(At(x, y)) << "the comb fills completely";

  comb();
  sv.SetFillStoreLimit(3);
  try {
    sv.PatternFill({100, 10}, "\xFF", 1);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 7);
  }
  EXPECT_NE(memory(), before) << "the part painted so far stays";
  EXPECT_NE(memory(), full);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (At(x, y) != ((before[ByteOf(x, y)] >> BitOf(x)) & 1)) {
        ASSERT_TRUE(At(x, y)) << "only the pattern's 1s are painted";
      }
  EXPECT_EQ(host.Trace().back(), "fail 7");
}

// ------------------------------------------------------------------ blocks

// The block moves are quickest on rows that start on a cache line: the
// program's own blocks keep theirs there, on the stack, on the heap and in
// arrays of them.
TEST(BlockLayout, RowsStartOnACacheLine) {
  const auto rowsAligned = [](const auto& block) {
    return reinterpret_cast<std::uintptr_t>(block.data() + 2) % 64 == 0;
  };
  services::FullScreenBlock onStack{};
  const auto onHeap = std::make_unique<services::FullScreenBlock>();
  std::vector<services::Block<13>> several(3);
  EXPECT_TRUE(rowsAligned(onStack));
  EXPECT_TRUE(rowsAligned(*onHeap));
  for (const auto& b : several) EXPECT_TRUE(rowsAligned(b));
  // Still a block of exactly its elements, all of them 0 at first.
  EXPECT_EQ(std::span<const std::int16_t>(several[1]).size(), 13u);
  EXPECT_TRUE(std::all_of(onHeap->begin(), onHeap->end(), [](std::int16_t e) { return e == 0; }));
}

TEST_F(Graphics, FullScreenBlockHoldsTheScreenAndRestoresItExactly) {
  Noise(21);
  Block block(8112, 0x5A5A);
  sv.GetBlock({639, 199}, {0, 0}, block);
  EXPECT_EQ(block[0], 640);
  EXPECT_EQ(block[1], 200);
  for (int y = 0; y < kH; ++y)
    for (int b = 0; b < 80; ++b)
      ASSERT_EQ(BlockByte(block, static_cast<std::size_t>(y * 80 + b)), memory()[ByteOf(b * 8, y)]);
  for (std::size_t i = 8002; i < block.size(); ++i) ASSERT_EQ(block[i], 0x5A5A);

  const Memory picture = memory();
  Noise(22);
  sv.PutBlock({0, 0}, block, services::kCopy);
  for (int y = 0; y < kH; ++y)
    for (int b = 0; b < 80; ++b) ASSERT_EQ(memory()[ByteOf(b * 8, y)], picture[ByteOf(b * 8, y)]);

  EXPECT_EQ(FailureOf([&] { sv.PutBlock({1, 0}, block, services::kCopy); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.PutBlock({0, 1}, block, services::kXor); }), 5);
}

TEST_F(Graphics, BlockRowsArePaddedToWholeBytesWithZeroBits) {
  memory().fill(0xFF);
  Set(3, 4, false);
  Block block((4 + 9 * 2) / 2, 0x7777);
  sv.GetBlock({0, 1}, {14, 9}, block);
  EXPECT_EQ(block[0], 15);
  EXPECT_EQ(block[1], 9);
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(BlockByte(block, static_cast<std::size_t>(2 * r)), r == 3 ? 0xEF : 0xFF);
    EXPECT_EQ(BlockByte(block, static_cast<std::size_t>(2 * r + 1)), 0xFE) << "row " << r;
  }

  // Corners in any order; the array from a given element on; an odd number of
  // bytes leaves the rest of the last element alone.
  Noise(5);
  Block a(40, 0x1111), b(40, 0x2222);
  sv.GetBlock({3, 9}, {13, 2}, a);
  sv.GetBlock({13, 2}, {3, 9}, std::span(b).subspan(10));
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 10, b.begin() + 10));
  EXPECT_EQ(b[9], 0x2222);
  Block odd(3, 0x3333);
  sv.GetBlock({8, 0}, {15, 0}, odd);
  EXPECT_EQ(odd[0], 8);
  EXPECT_EQ(static_cast<std::uint16_t>(odd[2]) >> 8, 0x33);
  EXPECT_EQ(odd[2] & 0xFF, memory()[1]);
}

TEST_F(Graphics, GetBlockRefusesASmallArrayOrACornerOffTheScreen) {
  Noise(3);
  Block block((4 + 9 * 2) / 2 - 1, 0x1234);
  EXPECT_EQ(FailureOf([&] { sv.GetBlock({0, 1}, {14, 9}, block); }), 5);
  EXPECT_EQ(block, Block(block.size(), 0x1234));
  Block big(100, 0x1234);
  EXPECT_EQ(FailureOf([&] { sv.GetBlock({-1, 0}, {5, 5}, big); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.GetBlock({0, 0}, {640, 5}, big); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.GetBlock({0, 0}, {5, 200}, big); }), 5);
  EXPECT_EQ(big, Block(big.size(), 0x1234));
}

TEST_F(Graphics, PutBlockActionsCombineOnlyTheBlockPixels) {
  const auto combine = [](int action, bool p, bool s) {
    switch (action) {
      case services::kOr:
        return p || s;
      case services::kAnd:
        return p && s;
      case services::kInvert:
        return !s;
      case services::kCopy:
        return s;
      default:
        return p != s;
    }
  };
  // Narrow and wide blocks, whole screen rows, on and off the byte grid.
  struct Case {
    int width, height;
    std::vector<int> lefts;
  };
  const Case cases[] = {{37, 5, {16, 13, 0, 603, 7}},
                        {640, 3, {0}},
                        {635, 3, {0}},  // whole screen bytes but the padding of the last
                        {300, 4, {13, 200, 339, 8}},
                        {129, 2, {1, 511}},
                        {8, 3, {632, 3}}};
  std::mt19937 rng(9);
  for (const Case& c : cases) {
    std::vector<std::vector<bool>> bits(static_cast<std::size_t>(c.height),
                                        std::vector<bool>(static_cast<std::size_t>(c.width)));
    for (auto& row : bits)
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = rng() % 2;
    const Block block = MakeBlock(
        c.width, c.height, [&](int x, int y) { return bits[y][x]; }, true);
    for (int action = 0; action <= 4; ++action)
      for (const int left : c.lefts) {
        Noise(30 + action);
        const Memory before = memory();
        const int top = 50;
        sv.PutBlock({double(left), double(top)}, block, action);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const bool p = (before[ByteOf(x, y)] >> BitOf(x)) & 1;
            const bool inBlock = x >= left && x < left + c.width && y >= top && y < top + c.height;
            ASSERT_EQ(At(x, y), inBlock ? combine(action, p, bits[y - top][x - left]) : p)
                << c.width << " wide, action " << action << " at " << left << ": " << x << "," << y;
          }
        for (int i = 0x1F40; i < 0x2000; ++i) ASSERT_EQ(memory()[i], before[i]);
      }
  }
}

TEST_F(Graphics, GetBlockStoresEveryRectangleInTheBlockLayout) {
  struct Rect {
    int x1, y1, x2, y2;
  };
  const Rect rects[] = {{0, 0, 639, 199}, {13, 7, 612, 9}, {8, 3, 15, 3},      {639, 199, 639, 199},
                        {1, 0, 130, 5},   {5, 5, 600, 5},  {632, 10, 639, 12}, {3, 190, 638, 199}};
  Noise(17);
  for (const Rect& r : rects) {
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1, rowBytes = (w + 7) / 8;
    Block block(static_cast<std::size_t>((4 + h * rowBytes + 1) / 2), 0x5A5A);
    sv.GetBlock({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, block);
    ASSERT_EQ(block[0], w);
    ASSERT_EQ(block[1], h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < rowBytes * 8; ++x) {
        const bool bit =
            (BlockByte(block, static_cast<std::size_t>(y * rowBytes + x / 8)) >> BitOf(x)) & 1;
        ASSERT_EQ(bit, x < w && At(r.x1 + x, r.y1 + y))
            << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2 << ": " << x << "," << y;
      }
  }
}

TEST_F(Graphics, BlockPaddingIsNeverDrawn) {
  // Width 11 at x = 5: pixels 5-15 of each row flip, nothing else, even with
  // every padding bit of the block set.
  const Block block = MakeBlock(
      11, 3, [](int, int) { return true; }, true);
  Noise(8);
  const Memory before = memory();
  sv.PutBlock({5, 7}, block, services::kXor);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool p = (before[ByteOf(x, y)] >> BitOf(x)) & 1;
      ASSERT_EQ(At(x, y), (x >= 5 && x <= 15 && y >= 7 && y <= 9) ? !p : p) << x << "," << y;
    }
  sv.PutBlock({5, 7}, block, services::kXor);
  EXPECT_EQ(memory(), before) << "a second XOR restores the screen";
}

TEST_F(Graphics, PutBlockMustFitTheViewport) {
  const Block block = MakeBlock(11, 3, [](int x, int y) { return (x + y) % 3 == 0; });
  Noise(4);
  sv.SetViewport({0, 0}, {99, 49});
  EXPECT_EQ(FailureOf([&] { sv.PutBlock({90, 0}, block, services::kOr); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.PutBlock({0, 48}, block, services::kOr); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.PutBlock({-1, 0}, block, services::kOr); }), 5);
  EXPECT_EQ(FailureOf([&] { sv.PutBlock({88, 46}, block, services::kCopy); }), 0);
  EXPECT_EQ(FailureOf([&] {
              sv.PutBlock({0, 0}, std::span(block).first(3), services::kOr);
            }),
            5)
      << "the array ends before the block";
}

// ------------------------------------------------------------------ against the plain forms

// The fill, blocks and ellipses work on whole bytes and words; on random
// pictures, patterns, viewports, places and sizes they must leave every pixel
// (hidden bytes included) as the plain pixel-by-pixel forms do.
class GraphicsAgainstReference : public Graphics {
 protected:
  std::mt19937 rng{2024};

  int Between(int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); }

  // A viewport for a trial: half the time the whole screen.
  services::Viewport SomeViewport() {
    services::Viewport v;
    if (rng() % 2 == 0) {
      const int xa = Between(0, kW - 1), ya = Between(0, kH - 1);
      int xb = Between(0, kW - 1), yb = Between(0, kH - 1);
      if (xb == xa) xb = xa == 0 ? 1 : 0;
      if (yb == ya) yb = ya == 0 ? 1 : 0;
      v = {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
    }
    sv.SetViewport({double(v.x1), double(v.y1)}, {double(v.x2), double(v.y2)});
    return v;
  }

  // The service's fill from (x, y) with a pending store of `limit` runs:
  // the number of its failure, 0 when it is done.
  int ServiceFill(int x, int y, const std::string& pattern, bool border, std::size_t limit) {
    sv.SetFillStoreLimit(limit);
    try {
      sv.PatternFill({double(x), double(y)}, pattern, border);
    } catch (const Failure& f) {
      return f.number;
    }
    return 0;
  }

  // Pictures of the kinds fills meet: noise of any density; lines and boxes;
  // corridors carved out of a full screen; rectangles that already show the
  // pattern (where the stop rule decides).
  void SomePicture(const std::string& pattern) {
    switch (rng() % 4) {
      case 0:
        Noise(rng(), Between(3, 75));
        break;
      case 1:
        Noise(rng(), 0);
        for (int i = Between(5, 60); i > 0; --i)
          sv.DrawLine({double(Between(0, kW)), double(Between(0, kH))},
                      {double(Between(0, kW)), double(Between(0, kH))}, 1.0, std::nullopt,
                      static_cast<LineKind>(Between(0, 2)));
        break;
      case 2:
        Noise(rng(), 100);
        for (int i = Between(10, 120); i > 0; --i) {
          const int x = Between(0, kW - 1), y = Between(0, kH - 1), w = Between(0, 2);
          const bool across = rng() % 2 == 0;
          sv.DrawLine({double(x), double(y)},
                      {double(across ? Between(0, kW - 1) : x + w),
                       double(across ? y + w : Between(0, kH - 1))},
                      0.0, std::nullopt, LineKind::kFilledBox);
        }
        break;
      default:
        Noise(rng(), Between(10, 50));
        for (int i = Between(1, 12); i > 0; --i) {
          const int x1 = Between(0, kW - 1), y1 = Between(0, kH - 1);
          const int x2 = Between(x1, std::min(kW - 1, x1 + 200)), y2 = Between(y1, kH - 1);
          for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
              Set(x, y, (static_cast<std::uint8_t>(pattern[y % pattern.size()]) >> BitOf(x)) & 1);
        }
        break;
    }
  }

  std::string SomePattern() {
    static const int kLengths[] = {1, 1, 2, 2, 3, 4, 8, 8, 13, 64};
    const int n = kLengths[rng() % std::size(kLengths)];
    static const std::uint8_t kBytes[] = {0x00, 0x00, 0xFF, 0xFF, 0x55, 0xAA, 0x0F, 0x81};
    std::string pattern;
    for (int i = 0; i < n; ++i)
      pattern += static_cast<char>(rng() % 3 == 0 ? rng() : kBytes[rng() % std::size(kBytes)]);
    return pattern;
  }
};

TEST_F(GraphicsAgainstReference, FillsLeaveThePixelsOfThePlainFill) {
  for (int trial = 0; trial < 300; ++trial) {
    const std::string pattern = SomePattern();
    SomePicture(pattern);
    const services::Viewport v = SomeViewport();
    // The seed mostly inside the viewport, mostly not of the border colour.
    const bool anywhere = rng() % 10 == 0;
    const int x = anywhere ? Between(0, kW - 1) : Between(v.x1, v.x2);
    const int y = anywhere ? Between(0, kH - 1) : Between(v.y1, v.y2);
    const bool border = rng() % 10 == 0 ? rng() % 2 == 0 : !At(x, y);
    // A small pending store now and then, to meet failure 7 halfway.
    const std::size_t limit = rng() % 3 == 0 ? static_cast<std::size_t>(Between(1, 100)) : 1u << 20;
    Memory want = memory();
    const bool inside = x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2;
    const bool wantDone =
        !inside || testing::reference::PatternFill(want, v, pattern, border, limit).Run(x, y);
    const int failure = ServiceFill(x, y, pattern, border, limit);
    SCOPED_TRACE("trial " + std::to_string(trial) + ": seed " + std::to_string(x) + "," +
                 std::to_string(y) + ", " + std::to_string(pattern.size()) + " pattern rows");
    ASSERT_EQ(failure, wantDone ? 0 : 7);
    ASSERT_TRUE(memory() == want) << testing::ScreenDifferences(memory(), want);
  }
}

// Fills whose pattern gives every pixel they paint the border colour (solid
// fills, as the editor makes them) take their own way through the runs: on
// every kind of picture they paint what the plain fill paints, and with a
// small pending store they run out of room where it does.
TEST_F(GraphicsAgainstReference, FillsThatCloseTheRunsTheyPaintLeaveThePixelsOfThePlainFill) {
  for (int trial = 0; trial < 300; ++trial) {
    const bool border = rng() % 2 == 0;
    const std::string pattern(static_cast<std::size_t>(Between(1, 8)), border ? '\xFF' : '\0');
    SomePicture(pattern);
    const services::Viewport v = SomeViewport();
    const int x = Between(v.x1, v.x2), y = Between(v.y1, v.y2);
    // Mostly from a pixel of the other colour, as the editor fills.
    if (rng() % 8 != 0) Set(x, y, !border);
    const std::size_t limit = rng() % 4 == 0 ? static_cast<std::size_t>(Between(1, 200)) : 1u << 20;
    Memory want = memory();
    const bool wantDone =
        testing::reference::PatternFill(want, v, pattern, border, limit).Run(x, y);
    const int failure = ServiceFill(x, y, pattern, border, limit);
    SCOPED_TRACE("trial " + std::to_string(trial) + ": seed " + std::to_string(x) + "," +
                 std::to_string(y) + ", limit " + std::to_string(limit));
    ASSERT_EQ(failure, wantDone ? 0 : 7);
    ASSERT_TRUE(memory() == want) << testing::ScreenDifferences(memory(), want);
  }
}

// Lines are drawn a run of pixels a row and a field at a time: from and to
// anywhere, in any viewport, style and colour, as lines and as boxes, they
// leave the pixels of the plain rasteriser.
TEST_F(GraphicsAgainstReference, LinesLeaveThePixelsOfThePlainRasteriser) {
  const auto somewhere = [&](int size) {
    switch (rng() % 4) {
      case 0:
        return Between(-32768, 32767);
      case 1:
        return Between(-40, size + 40);
      default:
        return Between(0, size - 1);
    }
  };
  static const std::uint16_t kStyles[] = {0xFFFF, 0xFFFF, 0xAAAA, 0x9999, 0x8000, 0x0001};
  for (int trial = 0; trial < 2000; ++trial) {
    Noise(rng());
    const services::Viewport v = SomeViewport();
    int x1 = somewhere(kW), y1 = somewhere(kH), x2 = somewhere(kW), y2 = somewhere(kH);
    // Along the axes, and short, now and then.
    if (rng() % 8 == 0) x2 = x1;
    if (rng() % 8 == 0) y2 = y1;
    if (rng() % 8 == 0) {
      x2 = std::clamp(x1 + Between(-3, 3), -32768, 32767);
      y2 = std::clamp(y1 + Between(-3, 3), -32768, 32767);
    }
    const std::uint16_t style =
        rng() % 4 == 0 ? static_cast<std::uint16_t>(rng()) : kStyles[rng() % std::size(kStyles)];
    const bool on = rng() % 3 != 0, box = rng() % 4 == 0;
    Memory want = memory();
    std::uint16_t mask = style;
    if (box) {
      testing::reference::Line(want, v, x1, y1, x2, y1, on, mask);
      testing::reference::Line(want, v, x2, y1, x2, y2, on, mask);
      testing::reference::Line(want, v, x1, y2, x2, y2, on, mask);
      testing::reference::Line(want, v, x1, y1, x1, y2, on, mask);
    } else {
      testing::reference::Line(want, v, x1, y1, x2, y2, on, mask);
    }
    sv.DrawLine({double(x1), double(y1)}, {double(x2), double(y2)}, on ? 1.0 : 0.0, double(style),
                box ? LineKind::kBox : LineKind::kLine);
    ASSERT_TRUE(memory() == want) << "trial " << trial << ": " << x1 << "," << y1 << " to " << x2
                                  << "," << y2 << " style " << style << (box ? " box" : "") << ": "
                                  << testing::ScreenDifferences(memory(), want);
  }
}

TEST_F(GraphicsAgainstReference, GetBlockCopiesRandomRectanglesBitForBit) {
  for (int trial = 0; trial < 600; ++trial) {
    Noise(rng());
    const int kind = Between(0, 2);
    const int width = kind == 0 ? Between(1, 16) : kind == 1 ? Between(17, 100) : Between(540, kW);
    const int x = Between(0, kW - width), y = Between(0, kH - 1);
    const int height = rng() % 2 ? Between(1, std::min(12, kH - y)) : Between(1, kH - y);
    const int rowBytes = (width + 7) / 8;
    const std::size_t bytes = static_cast<std::size_t>(4 + height * rowBytes);
    // The span holds exactly the block; what lies after it must stay.
    Block array((bytes + 1) / 2 + 3);
    for (auto& e : array) e = static_cast<std::int16_t>(rng());
    const Block before = array;
    sv.GetBlock({double(x), double(y)}, {double(x + width - 1), double(y + height - 1)},
                std::span(array).first((bytes + 1) / 2));
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " +
                 std::to_string(x) + "," + std::to_string(y));
    ASSERT_EQ(array[0], width);
    ASSERT_EQ(array[1], height);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < rowBytes * 8; ++c)
        ASSERT_EQ(testing::reference::BlockBit(
                      array, static_cast<std::size_t>(r * rowBytes + c / 8), c % 8),
                  c < width && At(x + c, y + r))
            << "row " << r << ", bit " << c;
    if (bytes % 2) {
      ASSERT_EQ(static_cast<std::uint16_t>(array[bytes / 2]) >> 8,
                static_cast<std::uint16_t>(before[bytes / 2]) >> 8);
    }
    ASSERT_TRUE(std::equal(array.end() - 3, array.end(), before.end() - 3));
  }
}

TEST_F(GraphicsAgainstReference, PutBlockCombinesRandomBlocksBitForBit) {
  for (int trial = 0; trial < 1000; ++trial) {
    // Rows of one word, of one chunk, of two, of more, and the crosshair.
    const int kind = Between(0, 4);
    const int width = kind == 0   ? Between(1, 16)
                      : kind == 1 ? Between(17, 100)
                      : kind == 2 ? Between(101, 539)
                      : kind == 3 ? Between(540, kW)
                                  : 15;
    const int height = kind == 4 ? 9 : rng() % 2 ? Between(1, 12) : Between(1, kH);
    const int x = Between(0, kW - width), y = Between(0, kH - height);
    const int action = Between(0, 4);
    // Exactly as many elements as the block needs, padding bits set at random.
    const Block block = MakeBlock(
        width, height, [&](int, int) { return rng() % 2 == 0; }, rng() % 2 == 0);
    Noise(rng());
    const Memory want = testing::reference::PutBlock(memory(), x, y, block, action);
    sv.PutBlock({double(x), double(y)}, block, action);
    ASSERT_TRUE(memory() == want) << width << " x " << height << " at " << x << "," << y
                                  << ", action " << action << ": "
                                  << testing::ScreenDifferences(memory(), want);
  }
}

// Rows of more than 64 bytes that stop short of the screen's (a large piece
// carried about) go in steps that must keep to the row: at every shift, with
// every action, at the screen's left, right and bottom edges, from arrays of
// exactly their size, they change just the block's pixels, and a block taken
// there holds just them.
TEST_F(GraphicsAgainstReference, WideBlocksAtEveryShiftKeepEveryPixel) {
  static const int kWidths[] = {513, 560, 575, 600, 625, 633, 639};
  static const int kHeights[] = {1, 2, 3, 5, 9, 64};
  for (const int width : kWidths)
    for (int shift = 0; shift < 8; ++shift) {
      if (shift + width > kW) continue;
      for (int action = 0; action <= 4; ++action) {
        // The leftmost and rightmost places with this shift, or one between.
        const int steps = (kW - width - shift) / 8;
        const int x = shift + 8 * (rng() % 3 == 0 ? 0 : rng() % 2 ? steps : Between(0, steps));
        const int height = rng() % 3 == 0 ? Between(1, kH) : kHeights[rng() % std::size(kHeights)];
        const int y = rng() % 3 == 0 ? kH - height : Between(0, kH - height);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " +
                     std::to_string(x) + "," + std::to_string(y) + ", action " +
                     std::to_string(action));
        const Block block = MakeBlock(
            width, height, [&](int, int) { return rng() % 2 == 0; }, rng() % 2 == 0);
        Noise(rng());
        const Memory want = testing::reference::PutBlock(memory(), x, y, block, action);
        sv.PutBlock({double(x), double(y)}, block, action);
        ASSERT_TRUE(memory() == want) << testing::ScreenDifferences(memory(), want);

        const int rowBytes = (width + 7) / 8;
        Block got(static_cast<std::size_t>((4 + height * rowBytes + 1) / 2));
        sv.GetBlock({double(x), double(y)}, {double(x + width - 1), double(y + height - 1)}, got);
        for (int r = 0; r < height; ++r)
          for (int c = 0; c < rowBytes * 8; ++c)
            ASSERT_EQ(testing::reference::BlockBit(
                          got, static_cast<std::size_t>(r * rowBytes + c / 8), c % 8),
                      c < width && At(x + c, y + r))
                << "taken: row " << r << ", bit " << c;
      }
    }
}

// Blocks of whole screen rows go a field at a time and are written into the
// array in steps aligned in memory: every start row, height and place of the
// array in memory must give the same pixels.
TEST_F(GraphicsAgainstReference, WholeRowBlocksKeepEveryPixelWhereverTheArrayLies) {
  for (int trial = 0; trial < 160; ++trial) {
    const int before = trial % 16;  // elements of the vector ahead of the block
    const int height = trial % 3 == 0 ? Between(1, 6) : Between(1, kH);
    const int y = Between(0, kH - height);
    const auto elements = static_cast<std::size_t>(2 + 40 * height);
    Block array(static_cast<std::size_t>(before) + elements + 3);
    for (auto& e : array) e = static_cast<std::int16_t>(rng());
    const Block untouched = array;
    const auto block = std::span(array).subspan(static_cast<std::size_t>(before), elements);
    Noise(rng());
    sv.GetBlock({0, double(y)}, {double(kW - 1), double(y + height - 1)}, block);
    SCOPED_TRACE("640 x " + std::to_string(height) + " at y " + std::to_string(y) + ", " +
                 std::to_string(before) + " elements in");
    const Block got(block.begin(), block.end());
    ASSERT_EQ(got[0], kW);
    ASSERT_EQ(got[1], height);
    for (int r = 0; r < height; ++r)
      for (int b = 0; b < 80; ++b)
        ASSERT_EQ(BlockByte(got, static_cast<std::size_t>(r * 80 + b)),
                  memory()[ByteOf(b * 8, y + r)])
            << "row " << r << ", byte " << b;
    ASSERT_TRUE(std::equal(array.begin(), array.begin() + before, untouched.begin()));
    ASSERT_TRUE(std::equal(array.end() - 3, array.end(), untouched.end() - 3));

    // Put back elsewhere from an array of exactly its size, and from a copy
    // whose rows start at an even byte of a 64-byte line, each in turn.
    std::vector<std::int16_t> room(elements + 96);
    const auto toLine = (64 - reinterpret_cast<std::uintptr_t>(room.data()) % 64) % 64 / 2;
    const auto placed = std::span(room).subspan(toLine + 30 + trial % 32, elements);
    std::copy(got.begin(), got.end(), placed.begin());
    for (const ConstBlockSpan from : {ConstBlockSpan(got), ConstBlockSpan(placed)}) {
      const int at = Between(0, kH - height), action = Between(0, 4);
      Noise(rng());
      const Memory want = testing::reference::PutBlock(memory(), 0, at, got, action);
      sv.PutBlock({0, double(at)}, from, action);
      ASSERT_TRUE(memory() == want)
          << "put at y " << at << ", action " << action << ", rows "
          << reinterpret_cast<std::uintptr_t>(from.data() + 2) % 64
          << " bytes past a line: " << testing::ScreenDifferences(memory(), want);
    }
  }
}

TEST_F(GraphicsAgainstReference, EllipsesLeaveThePixelsOfThePlainWalk) {
  for (int trial = 0; trial < 400; ++trial) {
    Noise(rng());
    const services::Viewport v = SomeViewport();
    const bool near = rng() % 2 == 0;
    const int cx = near || rng() % 2 ? Between(-32768, 32767) : Between(-50, kW + 50);
    const int cy = near || rng() % 2 ? Between(-32768, 32767) : Between(-50, kH + 50);
    // Aspect k/256 (or 256/k above 1): the shorter radius is radius * k / 256.
    const int k = Between(0, 256);
    const bool taller = k > 0 && rng() % 3 == 0;
    int radius = rng() % 2 ? Between(0, 400) : Between(0, 32767);
    if (near) {
      // An outline that passes close by a pixel of the viewport (or just off it).
      const double px = Between(v.x1 - 2, v.x2 + 2) - cx, py = Between(v.y1 - 2, v.y2 + 2) - cy;
      const double q = k / 256.0;
      const double r = taller ? std::hypot(px / q, py) : std::hypot(px, py / std::max(q, 1e-9));
      radius = std::clamp(static_cast<int>(r) + Between(-2, 2), 0, 32767);
    }
    const int shorter = static_cast<int>(std::nearbyint(radius * k / 256.0));
    const bool on = rng() % 2 == 0;
    Memory want = memory();
    testing::reference::Ellipse(want, v, cx, cy, taller ? shorter : radius,
                                taller ? radius : shorter, on);
    sv.DrawCircle({double(cx), double(cy)}, radius, on ? 1.0 : 0.0, taller ? 256.0 / k : k / 256.0);
    ASSERT_TRUE(memory() == want) << "trial " << trial << ": centre " << cx << "," << cy
                                  << " radius " << radius << " k " << k << (taller ? " taller" : "")
                                  << ": " << testing::ScreenDifferences(memory(), want);
  }
}

// ------------------------------------------------------------------ failures

TEST_F(Graphics, BadArgumentsFailBeforeAnythingIsDrawn) {
  Block small(4, 0);
  const Block block = MakeBlock(8, 2, [](int, int) { return true; });
  struct Case {
    const char* name;
    int failure;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"line x 32768", 6,
       [&] {
         sv.DrawLine({0, 0}, {32768, 50});
       }},
      {"line y -32769", 6,
       [&] {
         sv.DrawLine({0, -32769}, {5, 50});
       }},
      {"line colour 40000", 6,
       [&] {
         sv.DrawLine({0, 0}, {50, 50}, 40000.0);
       }},
      {"line style 65536", 6,
       [&] {
         sv.DrawLine({0, 0}, {50, 50}, 1.0, 65536.0);
       }},
      {"circle radius -1", 5,
       [&] {
         sv.DrawCircle({100, 100}, -1);
       }},
      {"circle radius 32768", 6,
       [&] {
         sv.DrawCircle({100, 100}, 32768);
       }},
      {"circle radius -40000", 5,
       [&] {
         sv.DrawCircle({100, 100}, -40000);
       }},
      {"circle centre 32768", 6,
       [&] {
         sv.DrawCircle({32768, 100}, 5);
       }},
      {"viewport equal x", 5,
       [&] {
         sv.SetViewport({10, 0}, {10, 50});
       }},
      {"viewport equal y", 5,
       [&] {
         sv.SetViewport({0, 7}, {50, 7});
       }},
      {"viewport off screen", 5,
       [&] {
         sv.SetViewport({0, 0}, {640, 50});
       }},
      {"viewport negative", 5,
       [&] {
         sv.SetViewport({0, -1}, {60, 50});
       }},
      {"pixel x 40000", 6,
       [&] {
         sv.SetPixel({40000, 0});
       }},
      {"read y 32768", 6,
       [&] {
         sv.ReadPixel({0, 32768});
       }},
      {"empty pattern", 5,
       [&] {
         sv.PatternFill({5, 5}, "", 1);
       }},
      {"65 pattern rows", 5,
       [&] {
         sv.PatternFill({5, 5}, std::string(65, 'U'), 1);
       }},
      {"fill seed 32768", 6,
       [&] {
         sv.PatternFill({32768, 5}, "U", 1);
       }},
      {"block corner off", 5,
       [&] {
         sv.GetBlock({0, 0}, {640, 0}, small);
       }},
      {"block array small", 5,
       [&] {
         sv.GetBlock({0, 0}, {8, 2}, small);
       }},
      {"put action 5", 5,
       [&] {
         sv.PutBlock({0, 0}, block, 5.0);
       }},
      {"put action -1", 5,
       [&] {
         sv.PutBlock({0, 0}, block, -1.0);
       }},
      {"put header only", 5,
       [&] {
         sv.PutBlock({0, 0}, std::span(block).first(2), 3.0);
       }},
      {"put outside", 5,
       [&] {
         sv.PutBlock({633, 0}, block, 3.0);
       }},
  };
  for (const Case& c : cases) {
    Noise(2);
    host.events.clear();
    EXPECT_EQ(FailureOf(c.call), c.failure) << c.name;
    EXPECT_EQ(host.Trace(), std::vector<std::string>{"fail " + std::to_string(c.failure)})
        << c.name;
    EXPECT_EQ(sv.ReadPixel({639, 199}) >= 0, true) << c.name << ": the viewport is kept";
  }
  EXPECT_EQ(FailureOf([&] { sv.PatternFill({5, 5}, std::string(64, 'U'), 1); }), 0);
}

TEST_F(Graphics, DrawingOnTheTextScreenFails) {
  sv.SetScreenMode(0);
  Block block(8112, 0);
  const Block small = MakeBlock(8, 2, [](int, int) { return true; });
  const std::vector<std::function<void()>> calls = {
      [&] {
        sv.SetViewport({0, 0}, {100, 100});
      },
      [&] {
        sv.SetPixel({1, 1});
      },
      [&] {
        sv.DrawLine({0, 0}, {100, 100});
      },
      [&] {
        sv.DrawLine({0, 0}, {100, 100}, 1.0, std::nullopt, LineKind::kFilledBox);
      },
      [&] {
        sv.DrawCircle({100, 100}, 20);
      },
      [&] {
        sv.PatternFill({1, 1}, "\xFF", 1);
      },
      [&] {
        sv.ReadPixel({1, 1});
      },
      [&] {
        sv.GetBlock({0, 0}, {639, 199}, block);
      },
      [&] {
        sv.PutBlock({0, 0}, small, 3.0);
      },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(FailureOf(calls[i]), 5) << "call " << i;
}

}  // namespace
}  // namespace zumbrix
