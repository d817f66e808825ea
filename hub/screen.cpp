#include "hub/screen.h"

#include <string>

#include "hub/editor.h"
#include "hub/version.h"

namespace zumbrix::hub {

void TakeScreen(Editor& e, services::FullScreenBlock& image) {
  e.sv.GetBlock({0, 0}, {services::kLastX, services::kLastY}, image);
}

void PutScreen(Editor& e, const services::FullScreenBlock& image, services::BlockAction action) {
  e.sv.PutBlock({0, 0}, image, action);
}

void TakeOffPreview(Editor& e, const services::FullScreenBlock& under) {
  PutScreen(e, under, services::kAnd);
}

void SetUpGraphicsScreen(Editor& e) {
  e.sv.SetScreenMode(2);
  e.sv.SetForegroundColour(AdapterColour(e.st.settings.ForegroundColour));
  e.sv.ClearScreen();
}

void ShowOnGraphicsScreen(Editor& e, const services::FullScreenBlock& image,
                          services::BlockAction action) {
  SetUpGraphicsScreen(e);
  PutScreen(e, image, action);
}

void ShowResourceScreen(Editor& e, std::string_view lookFor, std::string_view load,
                        std::string_view missing) {
  if (e.sv.FileExists(lookFor)) {
    e.sv.LoadScreenImage(load);
    return;
  }
  e.sv.PrintLine(VersionLine());
  e.sv.PrintLine("");
  e.sv.PrintLine(missing);
}

void LeaveWithPicture(Editor& e) {
  e.sv.Sound(2500, e.st.settings.SoundDuration());
  TakeScreen(e, e.st.pictures.PictureBuffer);
  e.st.pictures.PictureAt = pictures::PicturePlace::kPictureBuffer;
}

void TakeSeenPicture(Editor& e) {
  pictures::PictureState& p = e.st.pictures;
  switch (p.PictureAt) {
    case pictures::PicturePlace::kScreen:
      // A mode works on the screen only while it is the graphics screen; if
      // it cannot be taken after all, the picture before the mode remains.
      try {
        TakeScreen(e, p.PictureBuffer);
      } catch (const services::Failure&) {
      }
      break;
    case pictures::PicturePlace::kScratchImage:
      p.PictureBuffer = p.ScratchImage;
      break;
    case pictures::PicturePlace::kPictureBuffer:
      break;
  }
  p.PictureAt = pictures::PicturePlace::kPictureBuffer;
}

std::string PollUnderIcon(Editor& e, services::Point at, services::ConstBlockSpan icon,
                          bool shown) {
  if (!shown) return e.sv.PollKey();
  // Taken off when the poll returns, and also when the run stops inside it,
  // so the screen is the picture again.
  const WhileShown cursor([&] { e.sv.PutBlock(at, icon, services::kXor); });
  return e.sv.PollKey();
}

}  // namespace zumbrix::hub
