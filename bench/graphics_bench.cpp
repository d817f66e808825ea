// The graphics screen's hot paths: full-screen blocks at every mode change,
// pieces off the byte grid, the crosshair put four times a key, XOR cursors on
// every pass of the drawing loops, circles and lines.
//
// Every benchmark times only the service calls (manual time). The block
// benchmarks time a memcpy of as many bytes in the same run (see
// bench_screen.h for the counters).
#include <string>

#include "bench/bench_screen.h"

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
  std::vector<std::int16_t> block(8112);
  AgainstMemcpy(state, screen, [&] { screen.sv.GetBlock({0, 0}, {639, 199}, block); });
}
BENCHMARK(BM_GetBlockFullScreen)->UseManualTime();

void BM_PutBlockFullScreen(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  screen.sv.GetBlock({0, 0}, {639, 199}, block);
  const double action = static_cast<double>(state.range(0));
  AgainstMemcpy(state, screen, [&] { screen.sv.PutBlock({0, 0}, block, action); });
}
BENCHMARK(BM_PutBlockFullScreen)->ArgName("action")->DenseRange(0, 4)->UseManualTime();

// The screen leaves a drawing mode and comes back: GetBlock, then COPY.
void BM_GetAndPutFullScreen(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  AgainstMemcpy(state, screen, [&] {
    screen.sv.GetBlock({0, 0}, {639, 199}, block);
    screen.sv.PutBlock({0, 0}, block, services::kCopy);
  });
  state.counters["ratio_per_copy"] = state.counters["ratio"] / 2;
}
BENCHMARK(BM_GetAndPutFullScreen)->UseManualTime();

// Half the screen's width off the byte grid, as the block tool and the
// cut-out move pieces: every row shifted once. The yardstick copies the
// block's 40 x 200 bytes.
constexpr std::size_t kHalfWidthBytes = 40 * 200;

void BM_GetBlockHalfWidthAtX3(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  AgainstMemcpy(
      state, screen,
      [&] {
        screen.sv.GetBlock({3, 0}, {322, 199}, block);
      },
      kHalfWidthBytes);
}
BENCHMARK(BM_GetBlockHalfWidthAtX3)->UseManualTime();

void BM_PutBlockHalfWidthAtX3(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  screen.sv.GetBlock({100, 0}, {419, 199}, block);
  const double action = static_cast<double>(state.range(0));
  AgainstMemcpy(
      state, screen,
      [&] {
        screen.sv.PutBlock({3, 0}, block, action);
      },
      kHalfWidthBytes);
}
BENCHMARK(BM_PutBlockHalfWidthAtX3)
    ->ArgName("action")
    ->Arg(services::kCopy)
    ->Arg(services::kXor)
    ->UseManualTime();

// XOR against COPY of the same block at the same place.
void BM_PutBlockHalfWidthAtX3XorAgainstCopy(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  screen.sv.GetBlock({100, 0}, {419, 199}, block);
  constexpr int kBatch = 16;
  const auto put = [&](services::BlockAction action) {
    return PerCall(kBatch, [&] { screen.sv.PutBlock({3, 0}, block, action); });
  };
  SideBySide(
      state, "copy", kBatch, [&] { return put(services::kXor); },
      [&] { return put(services::kCopy); });
}
BENCHMARK(BM_PutBlockHalfWidthAtX3XorAgainstCopy)->UseManualTime();

// Draw mode's crosshair, 15 x 9, put with XOR about the cursor, on and off the
// byte grid: x = 313 covers two screen bytes, x = 318 three.
void BM_PutCrosshair(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> icon(11);
  screen.sv.GetBlock({0, 0}, {14, 8}, icon);
  const double x = static_cast<double>(state.range(0));
  constexpr int kBatch = 64;
  Alone(state, kBatch, [&] {
    return PerCall(kBatch, [&] { screen.sv.PutBlock({x, 96}, icon, services::kXor); });
  });
}
BENCHMARK(BM_PutCrosshair)->ArgName("x")->Arg(312)->Arg(313)->Arg(318)->UseManualTime();

// A flickering cursor: an 11 x 11 icon put twice with XOR at an x that is not
// a multiple of 8.
void BM_CursorXorUnaligned(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> icon(13);
  screen.sv.GetBlock({0, 0}, {10, 10}, icon);
  constexpr int kBatch = 32;
  Alone(state, kBatch, [&] {
    return PerCall(kBatch, [&] {
      screen.sv.PutBlock({301, 97}, icon, services::kXor);
      screen.sv.PutBlock({301, 97}, icon, services::kXor);
    });
  });
}
BENCHMARK(BM_CursorXorUnaligned)->UseManualTime();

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
BENCHMARK(BM_DrawCircle)->ArgName("radius")->Arg(90)->Arg(350)->Arg(3000)->UseManualTime();

void BM_DrawLineDiagonal(benchmark::State& state) {
  Screen screen;
  constexpr int kBatch = 16;
  Alone(state, kBatch, [&] {
    return PerCall(kBatch, [&] { screen.sv.DrawLine({0, 0}, {639, 199}, kDrawColour); });
  });
}
BENCHMARK(BM_DrawLineDiagonal)->UseManualTime();

}  // namespace
}  // namespace zumbrix
