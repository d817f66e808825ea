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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "services/services.h"
#include "tests/test_host.h"

namespace zumbrix::bench {

using Clock = std::chrono::steady_clock;

// The graphics benchmarks' minimum time each: with the figures medians over
// thousands of iterations, a fifth of a second settles them, and the default
// run of the suite stays short.
constexpr double kMinTime = 0.2;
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

// A yardstick: runs its calls and returns the seconds per call.
struct Yardstick {
  std::string name;
  std::function<double()> time;
};

// Times `op` side by side with yardsticks. Each iteration is `calls` calls of
// op; every callable runs its calls and returns the seconds per call. The
// first yardstick gives counter ratio, the others ratio_<name>.
template <typename Op>
void SideBySide(benchmark::State& state, int calls, Op&& op,
                const std::vector<Yardstick>& yardsticks) {
  const std::size_t entrants = yardsticks.size() + 1;
  std::vector<std::vector<double>> times(entrants), ratios(yardsticks.size());
  std::vector<double> t(entrants);
  std::size_t first = 0;
  while (state.KeepRunningBatch(calls)) {
    for (std::size_t k = 0; k < entrants; ++k) {
      const std::size_t e = (first + k) % entrants;
      t[e] = e == 0 ? op() : yardsticks[e - 1].time();
    }
    first = (first + 1) % entrants;
    state.SetIterationTime(t[0] * calls);
    for (std::size_t e = 0; e < entrants; ++e) times[e].push_back(t[e]);
    for (std::size_t y = 0; y < yardsticks.size(); ++y) ratios[y].push_back(t[0] / t[y + 1]);
  }
  state.counters["ns"] = Median(times[0]) * 1e9;
  for (std::size_t y = 0; y < yardsticks.size(); ++y) {
    state.counters[yardsticks[y].name + "_ns"] = Median(times[y + 1]) * 1e9;
    state.counters[y == 0 ? "ratio" : "ratio_" + yardsticks[y].name] = Median(ratios[y]);
  }
}

template <typename Op, typename Time>
void SideBySide(benchmark::State& state, const std::string& yardstickName, int calls, Op&& op,
                Time&& yardstick) {
  SideBySide(state, calls, op, {{yardstickName, yardstick}});
}

// Two 64-byte-aligned buffers of display memory's size for the yardsticks,
// apart by more than a page and not a whole number of pages: a memcpy between
// them runs at its best.
struct YardstickBuffers {
  alignas(64) std::array<std::uint8_t, platform::kDisplayBytes> from{};
  std::array<std::uint8_t, 4096 + 256> gap{};
  alignas(64) std::array<std::uint8_t, platform::kDisplayBytes> to{};
};

constexpr int kBatch = 16;

// A memcpy of `bytes` bytes between the yardstick buffers, in batches.
inline Yardstick Memcpy(std::string name, YardstickBuffers& buffers, std::size_t bytes) {
  return {std::move(name), [&buffers, bytes] {
            return PerCall(kBatch, [&] {
              std::memcpy(buffers.to.data(), buffers.from.data(), bytes);
              benchmark::DoNotOptimize(buffers.to.data());
            });
          }};
}

// Times `op` in batches of 16 calls against a memcpy of `bytes` bytes (16 KB,
// the whole display memory, unless told) in the same run, and any further
// yardsticks: counters memcpy_ns and ratio.
template <typename Op>
void AgainstMemcpy(benchmark::State& state, Screen& screen, Op op,
                   std::size_t bytes = platform::kDisplayBytes, std::vector<Yardstick> more = {}) {
  const auto buffers = std::make_unique<YardstickBuffers>();
  buffers->from = screen.memory();
  std::vector<Yardstick> yardsticks{Memcpy("memcpy", *buffers, bytes)};
  for (auto& y : more) yardsticks.push_back(std::move(y));
  SideBySide(
      state, kBatch, [&] { return PerCall(kBatch, op); }, yardsticks);
}

// The same for an operation that must start each time from a state `prepare`
// sets up, untimed (a fill from the same picture).
template <typename Prepare, typename Op>
void AgainstMemcpyEachFrom(benchmark::State& state, Screen& screen, Prepare prepare, Op op) {
  const auto buffers = std::make_unique<YardstickBuffers>();
  buffers->from = screen.memory();
  SideBySide(state, kBatch, [&] { return PerCallAfter(kBatch, prepare, op); },
             {Memcpy("memcpy", *buffers, platform::kDisplayBytes)});
}

}  // namespace zumbrix::bench
