// What the services' own sources share beside their public header: the
// machine they run on. The program never includes this; only the services
// reach the platform.
#pragma once

#include "platform/pc/machine.h"
#include "services/services.h"

namespace zumbrix::services {

// Whether the adapter shows the text screen (mode 0).
inline bool TextScreen(const platform::Adapter& adapter) {
  return adapter.mode == 0;
}

}  // namespace zumbrix::services
