/*
 * Finds which copy of the picture is the current one, turns it back into display memory form and
 * has the disk write it as a new, numbered file. A blank picture and a failed write both give an
 * empty name; only the failure fills in the reason, which is how a caller tells them apart.
 */
#include "app/recovery.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos/memory_image.h"
#include "platform/files/picture_convert.h"
#include "services/failure.h"

namespace zumbrix {

namespace {

// The highest number that fits three digits: ZUMBR999 fills the eight characters of a DOS name.
constexpr int kLastKept = 999;

// A full-screen image's rows: 80 bytes a row after its two size words, the
// low byte of each element first.
platform::PictureBits PictureOf(const services::FullScreenBlock& image) {
  platform::PictureBits picture{};
  for (std::size_t k = 0; k < picture.size(); ++k) {
    // Byte 5, for example, is the high half of element 4: 2 + 5 / 2 is 4, and 5 is odd.
    const auto element = static_cast<std::uint16_t>(image[2 + k / 2]);
    picture[k] = static_cast<std::uint8_t>(k % 2 ? element >> 8 : element & 0xFF);
  }
  return picture;
}

platform::PictureBits SeenPicture(const platform::Adapter& screen, const EditorState& state) {
  switch (state.pictures.PictureAt) {
    case pictures::PicturePlace::kScreen:
      // In another screen mode the memory is not read as a picture, and the picture buffer is used
      // instead.
      if (screen.mode == 2) return platform::PictureOf(screen.memory);
      break;
    case pictures::PicturePlace::kScratchImage:
      return PictureOf(state.pictures.ScratchImage);
    case pictures::PicturePlace::kPictureBuffer:
      break;
  }
  return PictureOf(state.pictures.PictureBuffer);
}

}  // namespace

std::string KeptPictureName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "ZUMBR%03d.PIC", number);
  return name;
}

std::string KeepPicture(platform::Machine& machine, const EditorState& state, std::string& why) {
  const platform::PictureBits picture = SeenPicture(machine.adapter(), state);
  // An empty picture holds nothing to lose.
  if (std::all_of(picture.begin(), picture.end(), [](std::uint8_t b) { return b == 0; })) return {};
  const auto memory = platform::DisplayMemoryOf(picture);
  const auto bytes = platform::MemoryImage(memory, 0, platform::kDisplayBytes);
  std::string name;
  if (const int failure = services::FailureOf(
          machine.disk().WriteNewFile(KeptPictureName, kLastKept, bytes, name))) {
    why = std::string(services::FailureMessage(failure));
    return {};
  }
  return name;
}

std::string KeptPictureNotice(const std::string& name) {
  return "Unsaved picture kept in " + name;
}

}  // namespace zumbrix
