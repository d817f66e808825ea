// CAD mode's polling passes, each timed against a 16 KB memcpy of display
// memory in the same run (counters memcpy_ns and ratio). A key waits in the
// buffer, so each run is the pass on which a key comes: the preview drawn,
// the keyboard polled, and the preview removed again. (The passes that find
// no key only poll, under the crosshair in its style.)
#include "bench/bench_screen.h"
#include "cad/cad_mode.h"
#include "cad/cad_tools.h"
#include "hub/editor.h"
#include "hub/screen.h"

namespace zumbrix {
namespace {

using bench::AgainstMemcpy;
using bench::Screen;

// The editor over a screen of noise, that noise taken as its picture.
struct CadScreen : Screen {
  CadScreen() { hub::TakeScreen(editor, editor.st.pictures.PictureBuffer); }
  void Key() { machine.keyboard().Type("x"); }

  Editor editor{sv};
};

// The longest rubber band, corner to corner, and the cross lines through the
// cursor; the preview is taken off with the band once more and a full-screen
// AND.
void BM_CadPassFullBandAndCrossLines(benchmark::State& state) {
  CadScreen screen;
  draw::CursorState& c = screen.editor.st.cursor;
  c.CursorX = 0;
  c.CursorY = 0;
  c.SegmentEndX = 639;
  c.SegmentEndY = 199;
  c.DrawColour = 1;
  screen.editor.st.cad.CadCursorStyle = cad::CadCursor::kCrossLines;
  AgainstMemcpy(state, screen, [&] {
    screen.Key();
    // The pass after an undo: the screen already shows the picture.
    screen.editor.st.cad.NextEntry = cad::CadEntry::kPoll;
    benchmark::DoNotOptimize(hub::AwaitKey(screen.editor, cad::CadModeLoop()));
  });
}
BENCHMARK(BM_CadPassFullBandAndCrossLines)->UseManualTime();

// The circle tool's preview, drawn in the background colour and again in the
// foreground, and taken off with a full-screen AND; round the middle of the
// screen, from a usual size to radii past every edge (700) and to the
// largest there is.
void BM_CircleToolPass(benchmark::State& state) {
  CadScreen screen;
  draw::CursorState& c = screen.editor.st.cursor;
  c.CursorX = 320;
  c.CursorY = 100;
  cad::CircleToolState& t = screen.editor.st.circleTool;
  t.CircleRadius = static_cast<int>(state.range(0));
  t.CircleAspect = 0.5f;
  AgainstMemcpy(state, screen, [&] {
    screen.Key();
    benchmark::DoNotOptimize(hub::AwaitKey(screen.editor, cad::CircleToolLoop()));
  });
}
BENCHMARK(BM_CircleToolPass)->ArgName("radius")->Arg(25)->Arg(700)->Arg(32767)->UseManualTime();

}  // namespace
}  // namespace zumbrix
