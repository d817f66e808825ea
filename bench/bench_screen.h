// What the graphics benchmarks share: a graphics screen full of noise, and the
// timing of an operation side by side with a yardstick in the same run.
//
// Side by side, every iteration times a batch of the operation and a batch of
// the yardstick, taking turns at going first, so both meet the same machine.
// Every figure is per call: the benchmark's time is the operation's (mean),
// counters ns and <yardstick>_ns are medians over the iterations, and ratio is
// the median of the iterations' ratios, operation / yardstick.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "services/services.h"
#include "tests/test_host.h"

namespace zumbrix::bench {

using Clock = std::chrono::steady_clock;
using Memory = std::array<std::uint8_t, platform::kDisplayBytes>;

struct Screen {
  Screen() {
    sv.SetScreenMode(2);
    std::uint32_t x = 12345;
    for (auto& b : machine.adapter().memory) {
      x = x * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(x >> 16);
    }
  }
  Memory& memory() { return machine.adapter().memory; }

  testing::TestHost host;
  platform::Machine machine{host, platform::Disk(".", ".")};
  services::Services sv{machine};
};

inline double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Seconds per call of `calls` calls of op, timed as one batch.
template <typename Op>
double PerCall(int calls, Op&& op) {
  const auto t0 = Clock::now();
  for (int i = 0; i < calls; ++i) {
    op();
    benchmark::ClobberMemory();
  }
  return Seconds(Clock::now() - t0) / calls;
}

// Seconds per call of `calls` calls of op, each after an untimed reset.
template <typename Reset, typename Op>
double PerCallAfter(int calls, Reset&& reset, Op&& op) {
  Clock::duration total{};
  for (int i = 0; i < calls; ++i) {
    reset();
    benchmark::ClobberMemory();
    const auto t0 = Clock::now();
    op();
    benchmark::ClobberMemory();
    total += Clock::now() - t0;
  }
  return Seconds(total) / calls;
}

inline double Median(std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Times `op` alone: each iteration is `calls` calls; op() makes them and
// returns the seconds per call.
template <typename Op>
void Alone(benchmark::State& state, int calls, Op&& op) {
  std::vector<double> times;
  while (state.KeepRunningBatch(calls)) {
    const double t = op();
    state.SetIterationTime(t * calls);
    times.push_back(t);
  }
  state.counters["ns"] = Median(times) * 1e9;
}

// Times `op` and `yardstick` side by side. Each iteration is `calls` calls of
// op; both callables run their calls and return the seconds per call.
template <typename Op, typename Yardstick>
void SideBySide(benchmark::State& state, const std::string& yardstickName, int calls, Op&& op,
                Yardstick&& yardstick) {
  std::vector<double> ours, theirs, ratios;
  bool opFirst = true;
  while (state.KeepRunningBatch(calls)) {
    double a = 0, b = 0;
    if (opFirst) {
      a = op();
      b = yardstick();
    } else {
      b = yardstick();
      a = op();
    }
    opFirst = !opFirst;
    state.SetIterationTime(a * calls);
    ours.push_back(a);
    theirs.push_back(b);
    ratios.push_back(a / b);
  }
  state.counters["ns"] = Median(ours) * 1e9;
  state.counters[yardstickName + "_ns"] = Median(theirs) * 1e9;
  state.counters["ratio"] = Median(ratios);
}

// Two 64-byte-aligned buffers of display memory's size for the yardsticks,
// apart by more than a page and not a whole number of pages: a memcpy between
// them runs at its best.
struct YardstickBuffers {
  alignas(64) std::array<std::uint8_t, platform::kDisplayBytes> from{};
  std::array<std::uint8_t, 4096 + 256> gap{};
  alignas(64) std::array<std::uint8_t, platform::kDisplayBytes> to{};
};

// Times `op` in batches of 16 calls against a memcpy of `bytes` bytes (16 KB,
// the whole display memory, unless told) in the same run: counters memcpy_ns
// and ratio.
template <typename Op>
void AgainstMemcpy(benchmark::State& state, Screen& screen, Op op,
                   std::size_t bytes = platform::kDisplayBytes) {
  constexpr int kBatch = 16;
  const auto buffers = std::make_unique<YardstickBuffers>();
  buffers->from = screen.memory();
  SideBySide(
      state, "memcpy", kBatch, [&] { return PerCall(kBatch, op); },
      [&] {
        return PerCall(kBatch, [&] {
          std::memcpy(buffers->to.data(), buffers->from.data(), bytes);
          benchmark::DoNotOptimize(buffers->to.data());
        });
      });
}

}  // namespace zumbrix::bench
