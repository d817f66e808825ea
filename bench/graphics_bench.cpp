// The graphics screen's hot paths: full-screen blocks at every mode change,
// pieces off the byte grid, the crosshair put four times a key, XOR cursors on
// every pass of the drawing loops, circles and lines.
//
// Every benchmark times only the service calls (manual time). The
// full-screen and 600-pixel-wide blocks are held against a memcpy of the
// display memory's 16 KB in the same run, the half-width ones against
// memcpys of the block's bytes (see bench_screen.h for the counters); the
// longest line against cv::line where the build found OpenCV; the cursor
// puts are timed alone.
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_screen.h"

#if ZUMBRIX_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace zumbrix {
namespace {

using bench::AgainstMemcpy;
using bench::Alone;
using bench::PerCall;
using bench::Screen;
using bench::SideBySide;

constexpr double kDrawColour = 1;

void BM_GetBlockFullScreen(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  AgainstMemcpy(state, screen, [&] { screen.sv.GetBlock({0, 0}, {639, 199}, block); });
}
BENCHMARK(BM_GetBlockFullScreen)->UseManualTime()->MinTime(bench::kMinTime);

void BM_PutBlockFullScreen(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  screen.sv.GetBlock({0, 0}, {639, 199}, block);
  const double action = static_cast<double>(state.range(0));
  AgainstMemcpy(state, screen, [&] { screen.sv.PutBlock({0, 0}, block, action); });
}
BENCHMARK(BM_PutBlockFullScreen)
    ->ArgName("action")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

// The screen leaves a drawing mode and comes back: GetBlock, then COPY.
void BM_GetAndPutFullScreen(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  AgainstMemcpy(state, screen, [&] {
    screen.sv.GetBlock({0, 0}, {639, 199}, block);
    screen.sv.PutBlock({0, 0}, block, services::kCopy);
  });
  state.counters["ratio_per_copy"] = state.counters["ratio"] / 2;
}
BENCHMARK(BM_GetAndPutFullScreen)->UseManualTime()->MinTime(bench::kMinTime);

// A large piece as a person carries it, 600 x 200: rows that stop short of
// the screen's, taken and put on the byte grid (x = 0) and off it (x = 3,
// every row shifted).
constexpr int kWideWidth = 600;

void BM_GetBlockWide(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  const double x = static_cast<double>(state.range(0));
  AgainstMemcpy(state, screen, [&] {
    screen.sv.GetBlock({x, 0}, {x + kWideWidth - 1, 199}, block);
  });
}
BENCHMARK(BM_GetBlockWide)->ArgName("x")->Arg(0)->Arg(3)->UseManualTime()->MinTime(bench::kMinTime);

void BM_PutBlockWide(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  screen.sv.GetBlock({20, 0}, {20 + kWideWidth - 1, 199}, block);
  const double x = static_cast<double>(state.range(0));
  const double action = static_cast<double>(state.range(1));
  AgainstMemcpy(state, screen, [&] { screen.sv.PutBlock({x, 0}, block, action); });
}
BENCHMARK(BM_PutBlockWide)
    ->ArgNames({"x", "action"})
    ->ArgsProduct({{0, 3}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

// Half the screen's width off the byte grid, as the block tool and the
// cut-out move pieces: every row shifted once. The yardsticks copy the
// block's 40 x 200 bytes: row by row between the places they come from and
// go to (a memcpy of each row; counters row_memcpy_ns and ratio), and as one
// run of 8000 bytes (memcpy_ns, ratio_memcpy).
constexpr int kHalfWidthRowBytes = 40;
constexpr int kHalfWidthRows = 200;

// Copies of the block's rows between the block and screen rows 0-199 at
// byte 0, as the put (to the screen) or the get (from it) would move them.
bench::Yardstick RowCopies(Screen& screen, services::FullScreenBlock& block, bool toScreen) {
  return {"row_memcpy", [&screen, &block, toScreen] {
            auto* rows = reinterpret_cast<std::uint8_t*>(block.data()) + 4;
            return PerCall(bench::kBatch, [&] {
              for (int r = 0; r < kHalfWidthRows; ++r) {
                std::uint8_t* line = screen.memory().data() + platform::Adapter::PixelByte(0, r);
                std::uint8_t* piece = rows + r * kHalfWidthRowBytes;
                if (toScreen) {
                  std::memcpy(line, piece, kHalfWidthRowBytes);
                } else {
                  std::memcpy(piece, line, kHalfWidthRowBytes);
                }
              }
            });
          }};
}

void HalfWidthAtX3(benchmark::State& state, Screen& screen, services::FullScreenBlock& block,
                   bool put, const std::function<void()>& op,
                   std::vector<bench::Yardstick> more = {}) {
  const auto buffers = std::make_unique<bench::YardstickBuffers>();
  services::FullScreenBlock other = block;
  std::vector<bench::Yardstick> yardsticks{
      RowCopies(screen, put ? block : other, put),
      bench::Memcpy("memcpy", *buffers, kHalfWidthRowBytes * kHalfWidthRows)};
  for (auto& y : more) yardsticks.push_back(std::move(y));
  SideBySide(
      state, bench::kBatch, [&] { return PerCall(bench::kBatch, op); }, yardsticks);
}

void BM_GetBlockHalfWidthAtX3(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  HalfWidthAtX3(state, screen, block, false, [&] {
    screen.sv.GetBlock({3, 0}, {322, 199}, block);
  });
}
BENCHMARK(BM_GetBlockHalfWidthAtX3)->UseManualTime()->MinTime(bench::kMinTime);

void BM_PutBlockHalfWidthAtX3(benchmark::State& state) {
  Screen screen;
  services::FullScreenBlock block{};
  screen.sv.GetBlock({100, 0}, {419, 199}, block);
  const double action = static_cast<double>(state.range(0));
  const auto put = [&](double a) { screen.sv.PutBlock({3, 0}, block, a); };
  // XOR is also held against COPY of the same block at the same place
  // (counters copy_ns, ratio_copy).
  std::vector<bench::Yardstick> copy;
  if (state.range(0) == services::kXor)
    copy.push_back({"copy", [&] { return PerCall(bench::kBatch, [&] { put(services::kCopy); }); }});
  HalfWidthAtX3(
      state, screen, block, true, [&] { put(action); }, std::move(copy));
}
BENCHMARK(BM_PutBlockHalfWidthAtX3)
    ->ArgName("action")
    ->Arg(services::kCopy)
    ->Arg(services::kXor)
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

// Draw mode's crosshair, 15 x 9, put with XOR about the cursor, on and off the
// byte grid: x = 313 covers two screen bytes, x = 318 three.
void BM_PutCrosshair(benchmark::State& state) {
  Screen screen;
  services::Block<11> icon{};
  screen.sv.GetBlock({0, 0}, {14, 8}, icon);
  const double x = static_cast<double>(state.range(0));
  constexpr int kBatch = 64;
  Alone(state, kBatch, [&] {
    return PerCall(kBatch, [&] { screen.sv.PutBlock({x, 96}, icon, services::kXor); });
  });
}
BENCHMARK(BM_PutCrosshair)
    ->ArgName("x")
    ->Arg(312)
    ->Arg(313)
    ->Arg(318)
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

// A flickering cursor: an 11 x 11 icon put twice with XOR at an x that is not
// a multiple of 8.
void BM_CursorXorUnaligned(benchmark::State& state) {
  Screen screen;
  services::Block<13> icon{};
  screen.sv.GetBlock({0, 0}, {10, 10}, icon);
  constexpr int kBatch = 32;
  Alone(state, kBatch, [&] {
    return PerCall(kBatch, [&] {
      screen.sv.PutBlock({301, 97}, icon, services::kXor);
      screen.sv.PutBlock({301, 97}, icon, services::kXor);
    });
  });
}
BENCHMARK(BM_CursorXorUnaligned)->UseManualTime()->MinTime(bench::kMinTime);

// A circle with the screen's aspect whose outline passes far outside the
// screen; and one that crosses it.
void BM_DrawCircle(benchmark::State& state) {
  Screen screen;
  const double radius = static_cast<double>(state.range(0));
  constexpr int kBatch = 16;
  Alone(state, kBatch, [&] {
    return PerCall(kBatch, [&] { screen.sv.DrawCircle({320, 100}, radius, kDrawColour); });
  });
}
BENCHMARK(BM_DrawCircle)
    ->ArgName("radius")
    ->Arg(90)
    ->Arg(350)
    ->Arg(3000)
    ->UseManualTime()
    ->MinTime(bench::kMinTime);

// The longest line, corner to corner, as the CAD rubber band draws it on
// every pass; against cv::line with 8-connectivity on a 640 x 200 image of
// a byte a pixel, where the build has OpenCV (counters opencv_ns, ratio).
// Both draw the line's 640 pixels, checked before the timing starts.
void BM_DrawLineDiagonal(benchmark::State& state) {
  Screen screen;
  constexpr int kBatch = 16;
  const auto draw = [&] { screen.sv.DrawLine({0, 0}, {639, 199}, kDrawColour); };
  const auto ours = [&] { return PerCall(kBatch, draw); };
  screen.memory().fill(0);
  draw();
  int lit = 0;
  for (const std::uint8_t b : screen.memory()) lit += std::popcount(b);
  if (lit != platform::kScreenWidth) return state.SkipWithError("the line has other pixels");
#if ZUMBRIX_BENCH_OPENCV
  cv::Mat image(platform::kScreenHeight, platform::kScreenWidth, CV_8UC1, cv::Scalar(0));
  const auto line = [&] {
    cv::line(image, {0, 0}, {639, 199}, cv::Scalar(255), 1, cv::LINE_8);
    benchmark::DoNotOptimize(image.data);
  };
  line();
  if (cv::countNonZero(image) != platform::kScreenWidth)
    return state.SkipWithError("cv::line draws another number of pixels");
  SideBySide(state, "opencv", kBatch, ours, [&] { return PerCall(kBatch, line); });
#else
  Alone(state, kBatch, ours);
#endif
}
BENCHMARK(BM_DrawLineDiagonal)->UseManualTime()->MinTime(bench::kMinTime);

}  // namespace
}  // namespace zumbrix
