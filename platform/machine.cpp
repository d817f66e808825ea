/*
 * Takes keys from the buffer, telling the host of each read; when it is empty, a wait retries and
 * a poll returns nothing.
 */
#include "platform/machine.h"

namespace zumbrix::platform {

std::optional<std::string> Machine::ReadKey(KeyRead kind) {
  for (;;) {
    host_.KeyboardRead();
    if (auto key = keyboard_.Take()) {
      host_.Trace("key " + KeyName(*key));
      return key;
    }
    host_.KeyboardEmpty(kind);
    if (kind == KeyRead::kPoll) return std::nullopt;
  }
}

}  // namespace zumbrix::platform
