// The block tool's and the tile pattern's hot paths: the pass of a carried
// full-screen block (its outline drawn, then the picture put back with AND),
// run on every key the tool takes; and a fill of the whole screen with the
// 8-row diagonal pattern. Both against a 16 KB memcpy of display memory in
// the same run (counters memcpy_ns and ratio).
#include <string>

#include "bench/bench_screen.h"
#include "draw/block_tool.h"
#include "hub/editor.h"
#include "hub/screen.h"
#include "pictures/tiles.h"

namespace zumbrix {
namespace {

using bench::Screen;

void BM_CarriedFullScreenBlockPass(benchmark::State& state) {
  Screen screen;
  Editor e(screen.sv);
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
  draw::BlockToolState& block = e.st.block;
  block.BlockHeld = true;
  block.BlockSpanX = 639;
  block.BlockSpanY = 199;
  bench::AgainstMemcpy(state, screen, [&] {
    draw::PutBlockOutline(e);
    draw::TakeBlockOutlineOff(e);
  });
}
BENCHMARK(BM_CarriedFullScreenBlockPass)->UseManualTime();

void BM_DiagonalPatternFill(benchmark::State& state) {
  Screen screen;
  const std::string diagonal(pictures::kReadyMadePatterns[7]);
  bench::AgainstMemcpyEachFrom(
      state, screen, [&] { screen.memory().fill(0); },
      [&] {
        screen.sv.PatternFill({320, 100}, diagonal, 1);
      });
  state.counters["pattern_rows"] = static_cast<double>(diagonal.size());
}
BENCHMARK(BM_DiagonalPatternFill)->UseManualTime();

}  // namespace
}  // namespace zumbrix
