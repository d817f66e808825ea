// The one loop every mode runs. A pass waits for a key with the mode's cursor
// or preview shown, takes it off, hands the key to the mode's key table and
// ends; the loop ends with the row that leaves. A mode supplies its parts;
// a part it leaves out does nothing.
//
//   begin the pass   what the mode shows while it waits (and any step before)
//   poll             one look at the keyboard; a cursor put on for the poll
//                    alone comes off with it whatever ends the poll, so where
//                    the screen is the picture it is the picture again
//   take off         what the pass's beginning put on, once the key came; it
//                    stands over an image that holds the picture meanwhile
//   key table        the rows the key is tested against (key_table.h)
//   end the pass     after a key that does not leave: keep the cursor on the
//                    screen, say; a row that ends with Then::kNextPass skips it
//   flush            the keys typed ahead dropped after the pass, before the
//                    key is handled, or never
#pragma once

#include <string>

#include "hub/key_table.h"

namespace zumbrix::hub {

enum class Flush {
  kAfterPass,  // once the key is handled and the pass ended
  kBeforeKey,  // as soon as the key came, before it is handled
  kNever,
};

// A mode's parts. The context gives the services as `sv`.
template <typename Context>
struct KeyLoop {
  KeyRows<Context> keys;
  void (*beginPass)(Context&) = nullptr;
  std::string (*poll)(Context&) = [](Context& c) { return c.sv.PollKey(); };
  void (*takeOff)(Context&) = nullptr;
  void (*endPass)(Context&) = nullptr;
  Flush flush = Flush::kAfterPass;
};

// The pass up to its key: begun, polled until a key comes, taken off.
// (Both are put in line where they are used, so a mode's own parts are
// called directly.)
template <typename Context>
[[gnu::always_inline]] inline std::string AwaitKey(Context& c, const KeyLoop<Context>& loop) {
  if (loop.beginPass) loop.beginPass(c);
  std::string key;
  while (key.empty()) key = loop.poll(c);
  if (loop.takeOff) loop.takeOff(c);
  return key;
}

// Runs passes until a row leaves; returns the key that left.
template <typename Context>
[[gnu::always_inline]] inline std::string RunKeyLoop(Context& c, const KeyLoop<Context>& loop) {
  for (;;) {
    const std::string key = AwaitKey(c, loop);
    if (loop.flush == Flush::kBeforeKey) c.sv.FlushKeyboard();
    const Then then = HandleKey(loop.keys, c, key);
    if (then == Then::kLeave) return key;
    if (then == Then::kNextPass) continue;
    if (loop.endPass) loop.endPass(c);
    if (loop.flush == Flush::kAfterPass) c.sv.FlushKeyboard();
  }
}

}  // namespace zumbrix::hub
