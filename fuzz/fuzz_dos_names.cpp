// Fuzzes DOS name resolution on a drive with folders, a link inside it and
// links leading out of it: whatever the name, it resolves inside the drive or
// not at all, and no read, existence test or listing reaches the file
// outside.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/dos/disk.h"
#include "tests/test_host.h"

namespace {

namespace fs = std::filesystem;
using zumbrix::platform::DosError;

const std::string kSecret = "the file outside the drive";

struct Planted {
  Planted() {
    fs::create_directories(drive / "PICS" / "DEEP");
    fs::create_directories(outside / "FOLDER");
    std::ofstream(drive / "PIC1.PIC") << "inside";
    std::ofstream(drive / "PICS" / "inner.pic") << "inner";
    std::ofstream(drive / "longfilename.txt") << "long";
    std::ofstream(outside / "SECRET.PIC") << kSecret;
    std::ofstream(outside / "FOLDER" / "SECRET.PIC") << kSecret;
    fs::create_symlink(drive / "PIC1.PIC", drive / "INLINK.PIC");
    fs::create_symlink(outside / "SECRET.PIC", drive / "OUTLINK.PIC");
    fs::create_symlink(outside / "FOLDER", drive / "OUTDIR");
    fs::create_symlink("../../outside/SECRET.PIC", drive / "PICS" / "UP.PIC");
    root = fs::canonical(drive);
  }
  zumbrix::testing::TempFolder scratch;
  fs::path drive = scratch.path() / "drive";
  fs::path outside = scratch.path() / "outside";
  fs::path root;
};

bool Inside(const fs::path& path, const fs::path& root) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  if (error) return true;  // nothing there to reach
  const auto [rootEnd, pathAt] =
      std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
  return rootEnd == root.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Planted planted;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const zumbrix::platform::Disk disk(planted.drive, planted.drive);
  const fs::path resolved = disk.Resolve(name);
  if (!resolved.empty() && !Inside(resolved, planted.root)) __builtin_trap();
  std::vector<std::uint8_t> bytes;
  if (disk.ReadFile(name, bytes) == DosError::kNone &&
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == kSecret)
    __builtin_trap();
  if (disk.CanOpenForReading(name) && disk.ReadFile(name, bytes) != DosError::kNone)
    __builtin_trap();
  for (const auto& entry : disk.List(name))
    if (entry.size == kSecret.size() && !entry.directory) __builtin_trap();
  return 0;
}
