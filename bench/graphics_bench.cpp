// The graphics screen's hot paths: full-screen blocks at every mode change,
// XOR cursors on every pass of the drawing loops, the pattern fill and lines.
//
// Every benchmark times only the service call (manual time); resetting the
// screen between calls is left out. The block benchmarks also time a plain
// 16 KB memcpy of the same display memory in the same run and report
// memcpy_ns and ratio (service time / memcpy time).
#include <string>

#include "bench/bench_screen.h"

namespace zumbrix {
namespace {

using bench::AgainstMemcpy;
using bench::Clock;
using bench::Memory;
using bench::Screen;
using bench::Seconds;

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
BENCHMARK(BM_PutBlockFullScreen)
    ->ArgName("action")
    ->Arg(services::kCopy)
    ->Arg(services::kXor)
    ->Arg(services::kInvert)
    ->UseManualTime();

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

// A wide piece off the byte grid, as the block tool and the cut-out move
// them: every row shifted once.
void BM_PutBlockWideUnaligned(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  screen.sv.GetBlock({0, 0}, {599, 199}, block);
  const double action = static_cast<double>(state.range(0));
  AgainstMemcpy(state, screen, [&] { screen.sv.PutBlock({3, 0}, block, action); });
}
BENCHMARK(BM_PutBlockWideUnaligned)
    ->ArgName("action")
    ->Arg(services::kCopy)
    ->Arg(services::kXor)
    ->UseManualTime();

void BM_GetBlockWideUnaligned(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> block(8112);
  AgainstMemcpy(state, screen, [&] { screen.sv.GetBlock({3, 0}, {602, 199}, block); });
}
BENCHMARK(BM_GetBlockWideUnaligned)->UseManualTime();

// A flickering cursor: an 11 x 11 icon put twice with XOR at an x that is not
// a multiple of 8.
void BM_CursorXorUnaligned(benchmark::State& state) {
  Screen screen;
  std::vector<std::int16_t> icon(13);
  screen.sv.GetBlock({0, 0}, {10, 10}, icon);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    screen.sv.PutBlock({301, 97}, icon, services::kXor);
    screen.sv.PutBlock({301, 97}, icon, services::kXor);
    benchmark::ClobberMemory();
    state.SetIterationTime(Seconds(Clock::now() - t0));
  }
}
BENCHMARK(BM_CursorXorUnaligned)->UseManualTime();

// Fills that start each time from the same picture.
void TimeFill(benchmark::State& state, const Memory& picture, services::Point seed,
              const std::string& pattern) {
  Screen screen;
  for (auto _ : state) {
    screen.memory() = picture;
    benchmark::ClobberMemory();
    const auto t0 = Clock::now();
    screen.sv.PatternFill(seed, pattern, 1);
    benchmark::ClobberMemory();
    state.SetIterationTime(Seconds(Clock::now() - t0));
  }
}

void BM_FillEmptyScreen(benchmark::State& state) {
  const std::string pattern =
      state.range(0) == 1 ? std::string("\xFF") : std::string("\x11\x22\x44\x88\x11\x22\x44\x88");
  TimeFill(state, Memory{}, {320, 100}, pattern);
}
BENCHMARK(BM_FillEmptyScreen)->ArgName("pattern_rows")->Arg(1)->Arg(8)->UseManualTime();

// The worst case for runs: a spine along row 0 with one-pixel corridors hanging
// from every even column to the bottom, each row of each corridor a run.
void BM_FillComb(benchmark::State& state) {
  Memory comb;
  comb.fill(0xFF);
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (y == 0 || x % 2 == 0)
        comb[platform::Adapter::PixelByte(x, y)] &=
            static_cast<std::uint8_t>(~platform::Adapter::PixelMask(x));
  TimeFill(state, comb, {1, 0}, "\xFF");
  state.counters["runs"] = 320.0 * 199 + 1;
}
BENCHMARK(BM_FillComb)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawLineDiagonal(benchmark::State& state) {
  Screen screen;
  double colour = 1;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    screen.sv.DrawLine({0, 0}, {639, 199}, colour);
    benchmark::ClobberMemory();
    state.SetIterationTime(Seconds(Clock::now() - t0));
    colour = 1 - colour;
  }
}
BENCHMARK(BM_DrawLineDiagonal)->UseManualTime();

}  // namespace
}  // namespace zumbrix
