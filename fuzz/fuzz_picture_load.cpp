// Fuzzes loading a file as a picture (on the graphics screen) and as a
// resource screen (on the text screen): whatever the bytes, the load either
// fills display memory from a header that names it or fails with "bad file
// mode", and never reads outside the file or writes outside display memory.
#include <cstdint>
#include <fstream>

#include "services/services.h"
#include "tests/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zumbrix::testing::TempFolder drive;
  for (const char* name : {"IN.PIC", "ZUMB.001"})
    std::ofstream(drive.path() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zumbrix::testing::TestHost host;
  zumbrix::platform::Machine machine(host, zumbrix::platform::Disk(drive.path(), drive.path()));
  host.machine = &machine;
  zumbrix::services::Services sv(machine);
  for (const int mode : {2, 0}) {
    sv.SetScreenMode(mode);
    try {
      sv.LoadScreenImage(mode == 2 ? "in.pic" : "zumb.001");
    } catch (const zumbrix::services::Failure& failure) {
      if (failure.number != zumbrix::services::kBadFileMode) __builtin_trap();
    }
  }
  return 0;
}
