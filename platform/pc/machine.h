// The stand-in PC: adapter, keyboard, speaker, disk and printer, run by a host.
#pragma once

#include <optional>
#include <string>

#include "platform/dos/disk.h"
#include "platform/outside/printer.h"
#include "platform/pc/adapter.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/speaker.h"

namespace zumbrix::platform {

class Machine {
 public:
  // Starts as DOS leaves the adapter: the 80-column text screen, blank.
  Machine(Host& host, Disk disk);

  Host& host() { return host_; }
  Adapter& adapter() { return adapter_; }
  const Adapter& adapter() const { return adapter_; }
  Keyboard& keyboard() { return keyboard_; }
  Speaker& speaker() { return speaker_; }
  Disk& disk() { return disk_; }
  Printer& printer() { return printer_; }

  // The BIOS keyboard read: takes a waiting key (traced as "key K"). An empty
  // buffer lets the host act once and returns nothing for kPoll; for kWait it
  // goes on until a key comes. The program now waits for a key, so a print
  // job in progress ends first; a page the printer cannot take throws
  // DeviceFailure.
  std::optional<std::string> ReadKey(KeyRead kind);

 private:
  Host& host_;
  Adapter adapter_;
  Keyboard keyboard_;
  Speaker speaker_;
  Disk disk_;
  Printer printer_{disk_};
};

}  // namespace zumbrix::platform
