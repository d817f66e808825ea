// The pattern fill on easy and hard pictures, against a 16 KB memset on the
// empty screen and, where the build found OpenCV, against cv::floodFill on
// the same picture from the same seed (4-connected, the same area; checked
// before the timing starts).
//
// Each iteration fills once with each entrant, the picture put back untimed
// before every fill (see bench_screen.h for the counters). Counter runs is
// the number of runs the area holds, ns_per_run the median time per run.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_screen.h"
#include "tests/graphics_reference.h"

#if ZUMBRIX_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace zumbrix {
namespace {

using bench::Alone;
using bench::Memory;
using bench::PerCall;
using bench::PerCallAfter;
using bench::Screen;
using bench::SideBySide;
using platform::Adapter;
using platform::kScreenHeight;
using platform::kScreenWidth;

const std::string kSolid = "\xFF";
const std::string kWithZeroRow("\xFF\x00", 2);

bool PixelOf(const Memory& m, int x, int y) {
  return testing::MemoryPixel(m, x, y) != 0;
}

// The 0 pixels 4-connected to the seed, one flag per pixel (y * width + x).
std::vector<bool> AreaOf(const Memory& picture, int sx, int sy) {
  std::vector<bool> area(kScreenWidth * kScreenHeight, false);
  std::vector<std::pair<int, int>> todo{{sx, sy}};
  area[sy * kScreenWidth + sx] = !PixelOf(picture, sx, sy);
  if (!area[sy * kScreenWidth + sx]) return area;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
      if (nx < 0 || nx >= kScreenWidth || ny < 0 || ny >= kScreenHeight) continue;
      if (PixelOf(picture, nx, ny) || area[ny * kScreenWidth + nx]) continue;
      area[ny * kScreenWidth + nx] = true;
      todo.emplace_back(nx, ny);
    }
  }
  return area;
}

int RunsOf(const std::vector<bool>& area) {
  int runs = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (area[y * kScreenWidth + x] && (x == 0 || !area[y * kScreenWidth + x - 1])) ++runs;
  return runs;
}

// What a fill of the area with the pattern leaves.
Memory Filled(const Memory& picture, const std::vector<bool>& area, const std::string& pattern) {
  Memory m = picture;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto bits = static_cast<std::uint8_t>(pattern[y % pattern.size()]);
    for (int x = 0; x < kScreenWidth; ++x)
      if (area[y * kScreenWidth + x])
        testing::reference::Put(m, x, y, (bits & Adapter::PixelMask(x)) != 0);
  }
  return m;
}

// ---------------------------------------------------------------- pictures

// Border everywhere but one-pixel corridors down every even column of the
// top-left `width` x `height` of the screen, joined in turn at the bottom
// and at the top: a single path, each row of each corridor a run. The seed
// is (0, 0).
Memory Serpentine(int width, int height) {
  Memory m;
  m.fill(0xFF);
  for (int x = 0; x < width; x += 2) {
    for (int y = 0; y < height; ++y) testing::reference::Put(m, x, y, false);
    if (x + 2 < width) testing::reference::Put(m, x + 1, (x / 2) % 2 == 0 ? height - 1 : 0, false);
  }
  return m;
}

// 30 % of the pixels set at random; the seed (320, 100) is clear.
Memory Noise() {
  Memory m{};
  std::mt19937 rng(30);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) testing::reference::Put(m, x, y, rng() % 100 < 30);
  testing::reference::Put(m, 320, 100, false);
  return m;
}

// A spine along row 0 with one-pixel corridors hanging from every even column
// to the bottom; the seed is (1, 0).
Memory Comb() {
  Memory m;
  m.fill(0xFF);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (y == 0 || x % 2 == 0) testing::reference::Put(m, x, y, false);
  return m;
}

// ---------------------------------------------------------------- entrants

// Our fill from `seed` on a screen reset to the picture before every call.
class OurFill {
 public:
  OurFill(const Memory& picture, int sx, int sy, std::string pattern)
      : picture_(picture), sx_(sx), sy_(sy), pattern_(std::move(pattern)) {}
  double Time() {
    return PerCallAfter(
        1, [&] { screen_.memory() = picture_; },
        [&] {
          screen_.sv.PatternFill({double(sx_), double(sy_)}, pattern_, 1);
        });
  }
  const Memory& Result() {
    Time();
    return screen_.memory();
  }

 private:
  Screen screen_;
  const Memory& picture_;
  int sx_, sy_;
  std::string pattern_;
};

#if ZUMBRIX_BENCH_OPENCV
// cv::floodFill of the same picture, one byte a pixel (0 or 255), filling the
// seed's 4-connected area of 0s with 255.
class OpenCvFill {
 public:
  OpenCvFill(const Memory& picture, int sx, int sy)
      : picture_(kScreenHeight, kScreenWidth, CV_8UC1), work_(picture_.clone()), seed_(sx, sy) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        picture_.at<std::uint8_t>(y, x) = PixelOf(picture, x, y) ? 255 : 0;
  }
  double Time() {
    return PerCallAfter(
        1, [&] { picture_.copyTo(work_); },
        [&] { cv::floodFill(work_, seed_, cv::Scalar(255), nullptr, {}, {}, 4); });
  }
  bool Fills(const std::vector<bool>& area) {
    Time();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool was = picture_.at<std::uint8_t>(y, x) != 0;
        const bool now = work_.at<std::uint8_t>(y, x) != 0;
        if (now != (was || area[y * kScreenWidth + x])) return false;
      }
    return true;
  }

 private:
  cv::Mat picture_, work_;
  cv::Point seed_;
};
#endif

// Our fill of the picture against cv::floodFill of the same area, or alone
// where the build has no OpenCV.
void CompareFill(benchmark::State& state, const Memory& picture, int sx, int sy,
                 const std::string& pattern) {
  const std::vector<bool> area = AreaOf(picture, sx, sy);
  OurFill ours(picture, sx, sy, pattern);
  if (ours.Result() != Filled(picture, area, pattern)) {
    state.SkipWithError("the fill leaves other pixels than the area's");
    return;
  }
#if ZUMBRIX_BENCH_OPENCV
  OpenCvFill theirs(picture, sx, sy);
  if (!theirs.Fills(area)) {
    state.SkipWithError("cv::floodFill fills another area");
    return;
  }
  SideBySide(
      state, "opencv", 1, [&] { return ours.Time(); }, [&] { return theirs.Time(); });
#else
  Alone(state, 1, [&] { return ours.Time(); });
#endif
  const int runs = RunsOf(area);
  state.counters["runs"] = runs;
  state.counters["ns_per_run"] = state.counters["ns"] / runs;
}

// ---------------------------------------------------------------- benchmarks

void BM_FillEmptyScreen(benchmark::State& state) {
  const std::string pattern = state.range(0) == 1 ? kSolid : "\x11\x22\x44\x88\x11\x22\x44\x88";
  const Memory empty{};
  OurFill ours(empty, 320, 100, pattern);
  constexpr int kMemsets = 16;
  const auto buffers = std::make_unique<bench::YardstickBuffers>();
  SideBySide(
      state, "memset", 1, [&] { return ours.Time(); },
      [&] {
        return PerCall(kMemsets, [&] {
          std::memset(buffers->to.data(), 0xFF, buffers->to.size());
          benchmark::DoNotOptimize(buffers->to.data());
        });
      });
}
BENCHMARK(BM_FillEmptyScreen)
    ->ArgName("pattern_rows")
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

// Corridors over 1/16, 1/4 and all of the screen; pattern 0 solid, 1 FF 00 (a
// row of 0s every other row).
void BM_FillSerpentine(benchmark::State& state) {
  const int part = static_cast<int>(state.range(0));
  const int side = part == 16 ? 4 : part == 4 ? 2 : 1;
  const Memory picture = Serpentine(kScreenWidth / side, kScreenHeight / side);
  CompareFill(state, picture, 0, 0, state.range(1) == 0 ? kSolid : kWithZeroRow);
}
BENCHMARK(BM_FillSerpentine)
    ->ArgNames({"one_in", "pattern"})
    ->ArgsProduct({{16, 4, 1}, {0, 1}})
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

void BM_FillNoise30(benchmark::State& state) {
  CompareFill(state, Noise(), 320, 100, kSolid);
}
BENCHMARK(BM_FillNoise30)->UseManualTime()->MinTime(bench::kMinTime);

void BM_FillComb(benchmark::State& state) {
  CompareFill(state, Comb(), 1, 0, kSolid);
}
BENCHMARK(BM_FillComb)->UseManualTime()->MinTime(bench::kMinTime);

}  // namespace
}  // namespace zumbrix
