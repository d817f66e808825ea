// The stand-in PC: adapter, keyboard, speaker, disk and printer, run by a host.
#pragma once

#include <functional>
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
  Printer printer_{disk_, host_};
};

// The program: runs on the machine and returns its exit code.
using Program = std::function<int(Machine&)>;

// Runs the program to its end (traced as "end N"), or to the stop its host
// throws: the exit status either gives.
int RunToEnd(const Program& program, Machine& machine);

// Ends at once, from any thread, what the machine has going outside it:
// every printer command still running, with its process group, and every
// file being written, its temporary file removed. For a give-up that ends
// the process without unwinding the program (the harness's hang watchdog,
// the last resort of a stop), so that it leaves nothing behind.
void GiveUpAtOnce();

}  // namespace zumbrix::platform
