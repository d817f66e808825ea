// What the graphics benchmarks share: a graphics screen full of noise, and
// the timing of an operation against a 16 KB memcpy of display memory in the
// same run (counters memcpy_ns and ratio, operation time / memcpy time).
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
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

// Times `op` against a memcpy of the display memory, in batches of kBatch
// calls, each batch after an untimed `prepare`.
template <int kBatch, typename Prepare, typename Op>
void TimeAgainstMemcpy(benchmark::State& state, Screen& screen, Prepare prepare, Op op) {
  std::vector<std::uint8_t> copy(platform::kDisplayBytes);
  double opSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    prepare();
    benchmark::ClobberMemory();
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      op();
      benchmark::ClobberMemory();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      std::memcpy(copy.data(), screen.memory().data(), copy.size());
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    opSeconds += Seconds(t1 - t0);
    copySeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0) / kBatch);
  }
  const double n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["memcpy_ns"] = copySeconds / n * 1e9;
  state.counters["ratio"] = opSeconds / copySeconds;
}

// Times `op` in batches against a memcpy of the display memory.
template <typename Op>
void AgainstMemcpy(benchmark::State& state, Screen& screen, Op op) {
  TimeAgainstMemcpy<16>(
      state, screen, [] {}, op);
}

// The same for an operation that must start each time from a state `prepare`
// sets up, untimed (a fill from the same picture): each call timed alone.
template <typename Prepare, typename Op>
void AgainstMemcpyEachFrom(benchmark::State& state, Screen& screen, Prepare prepare, Op op) {
  TimeAgainstMemcpy<1>(state, screen, prepare, op);
}

}  // namespace zumbrix::bench
