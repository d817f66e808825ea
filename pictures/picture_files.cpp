#include "pictures/picture_files.h"

#include <string>

#include "hub/answers.h"
#include "hub/editor.h"
#include "hub/restart_exit.h"
#include "hub/screen.h"

namespace zumbrix::pictures {

namespace {

// Waits for Y or N, ignoring every other key; true for Y.
bool AwaitYesOrNo(services::Services& sv) {
  for (;;) {
    const std::string key = sv.WaitKey();
    if (IsYes(key)) return true;
    if (IsNo(key)) return false;
  }
}

// The size of the first file a "dir" lists ends in row 5, column 21; a
// picture file is 16391 bytes long.
constexpr std::string_view kPictureSizeDigits = "16391";
constexpr int kSizeRow = 5, kSizeFirstColumn = 17;

constexpr std::string_view kSaveError =
    "                      ERROR WHIL SAVING - PRESS ANY KEY TO CONTINUE.            ";

constexpr double kPictureLength = 0x4000;

// Failures go back to the program-wide handler: the exit question.
void EndDialog(Editor& e) {
  e.sv.SetErrorHandler([&e] { hub::ConfirmExitAfterFailure(e); });
}

}  // namespace

void LoadPicture(Editor& e) {
  hub::ClearPromptArea(e);
  e.sv.SetTextColour(25, 7, 7);
  if (!e.st.pictures.PictureSaved) {
    e.sv.TabTo(9);
    e.sv.PrintLine("CURRENT PICTURE HAS NOT YET BEEN SAVED YET - CONTINUE (Y/N)?");
    if (!AwaitYesOrNo(e.sv)) {
      e.sv.Sound(7500, e.st.settings.SoundDuration());
      return;
    }
  }
  e.sv.Sound(15000, e.st.settings.SoundDuration());
  e.sv.MoveCursor(22, 1);
  e.sv.TabTo(9);
  e.sv.PrintLine(std::string(62, ' '));
  e.sv.MoveCursor(22, 1);
  e.sv.PrintText("Enter the filename to load (filename.extension)");
  e.sv.SetTextColour(9, 7, 7);
  const std::string name = e.sv.ReadLine("", true);
  if (name.empty()) return;

  if (!OpensFile(e, name)) {
    ShowFileMessage(e, kFileNotFoundMessage);
    return;
  }
  // The listing is drawn light grey on light grey: the user never sees it.
  e.sv.SetTextColour(7, 7, 7);
  e.sv.ClearScreen();
  const bool picture = ListsPictureSize(e, name);
  e.sv.MoveCursor(1, 1);
  if (!picture) {
    ShowFileMessage(e, kIncompatibleFileMessage);
    return;
  }

  e.sv.SetScreenMode(2);
  e.sv.LoadScreenImage(name);
  e.st.pictures.PictureSaved = false;
  hub::TakeScreen(e, e.st.pictures.PictureBuffer);
}

void SavePicture(Editor& e) {
  e.sv.SetErrorHandler([&e] { SaveFailed(e); });

  hub::ClearPromptArea(e);
  e.sv.SetTextColour(25, 7, 7);
  e.sv.PrintText("Enter the filename to save (filename.extension)");
  e.sv.SetTextColour(9, 7, 7);
  const std::string name = e.sv.ReadLine("", true);
  if (name.empty()) {
    EndDialog(e);
    return;
  }

  if (OpensFile(e, name)) {
    hub::ClearPromptArea(e);
    e.sv.SetTextColour(25, 7, 7);
    e.sv.TabTo(18);
    e.sv.PrintLine("FILENAME ALREADY EXISTS - CONTINUE (Y/N)?");
    if (!AwaitYesOrNo(e.sv)) {
      e.sv.Sound(7500, e.st.settings.SoundDuration());
      EndDialog(e);
      return;
    }
  }

  // The mode switch clears the screen, so XOR puts the picture on it as it is.
  e.sv.SetScreenMode(2);
  hub::PutScreen(e, e.st.pictures.PictureBuffer, services::kXor);
  e.sv.SaveScreenImage(name, 0, kPictureLength);
  e.st.pictures.PictureSaved = true;
  EndDialog(e);
}

// Runs as the handler in force once a save failed: the save's work is
// abandoned, and the program goes on at the main menu when this returns.
void SaveFailed(Editor& e) {
  ShowFileMessage(e, kSaveError);
  e.st.pictures.PictureSaved = false;
  EndDialog(e);
}

bool OpensFile(Editor& e, const std::string& name) {
  return e.sv.FileExists(name);
}

bool ListsPictureSize(Editor& e, const std::string& name) {
  e.sv.RunCommand("dir " + name);
  for (int i = 0; i < static_cast<int>(kPictureSizeDigits.size()); ++i)
    if (e.sv.ReadScreenChar(kSizeRow, kSizeFirstColumn + i) !=
        static_cast<unsigned char>(kPictureSizeDigits[i]))
      return false;
  return true;
}

void ShowFileMessage(Editor& e, std::string_view message) {
  e.sv.SetScreenMode(0);
  e.sv.Sound(5000, e.st.settings.SoundDuration());
  e.sv.SetTextColour(16, 7, 7);
  e.sv.ClearScreen();
  for (int i = 0; i < 5; ++i) e.sv.PrintLine("");
  e.sv.PrintLine(message);
  e.sv.WaitKey();
}

}  // namespace zumbrix::pictures
