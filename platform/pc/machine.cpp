/*
 * Sets up a machine with a blank text screen, serves its keyboard reads and runs a program on it
 * to an exit status. Reads alternate between the key buffer and the host, which is told when the
 * buffer is empty. A stop thrown by the host unwinds the program and surfaces in RunToEnd as a
 * status, without the "end" trace.
 */
#include "platform/pc/machine.h"

#include <string>

#include "platform/dos/dos_error.h"
#include "platform/files/whole_file.h"
#include "platform/outside/outside_programs.h"
#include "platform/pc/text_cells.h"

namespace zumbrix::platform {

Machine::Machine(Host& host, Disk disk) : host_(host), disk_(std::move(disk)) {
  printer_.TellPrinted([this](std::string_view notice) { host_.Notice(notice); });
  for (int i = 0; i < kDisplayBytes; i += 2) {
    adapter_.memory[i] = ' ';
    adapter_.memory[i + 1] = kPlainTextAttribute;
  }
}

std::optional<std::string> Machine::ReadKey(KeyRead kind) {
  if (const DosError error = printer_.EndJob(); error != DosError::kNone)
    throw DeviceFailure{error};
  for (;;) {
    host_.KeyboardRead();
    if (auto key = keyboard_.Take()) {
      host_.Trace("key " + KeyName(*key));
      return key;
    }
    host_.KeyboardEmpty(kind);
    // A key the host types during KeyboardEmpty stays buffered for the next read when polling;
    // kWait loops round and takes it.
    if (kind == KeyRead::kPoll) return std::nullopt;
  }
}

void GiveUpAtOnce() {
  EndOutsideGroups();
  RemoveUnfinishedFiles();
}

int RunToEnd(const Program& program, Machine& machine) {
  try {
    const int status = program(machine);
    machine.host().Trace("end " + std::to_string(status));
    return status;
  } catch (const RunStopped& stop) {
    return stop.status;
  }
}

}  // namespace zumbrix::platform
