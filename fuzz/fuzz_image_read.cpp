// Fuzzes reading an image of any kind into the picture (bytes in, picture
// out), as zumbrix convert reads one: whatever the bytes, the reader gives a
// picture or a reason, never both, within the fuzzer's time and memory.
// GraphicsMagick's readers are fuzzed upstream; here the bytes reach them as
// the program hands them over, with its limits, its flattening, turning and
// resampling, and its tones.
#include <cstdint>
#include <string>

#include "platform/files/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace platform = zumbrix::platform;
  const std::span<const std::uint8_t> bytes(data, size);
  for (const platform::Tones tones :
       {platform::Tones::kThreshold, platform::Tones::kErrorDiffusion}) {
    std::string why;
    const auto picture = platform::PictureOfImage(bytes, tones, 128, why);
    if (picture.has_value() == !why.empty()) __builtin_trap();
    if (!platform::IsImage(bytes) && picture) __builtin_trap();
  }
  return 0;
}
