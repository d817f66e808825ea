// Picture files: the load and save dialogs of the main menu and the handler
// that covers a failed save. Both dialogs ask on the menu's prompt rows and
// end by returning to the menu, which draws itself anew.
#include <string>

#include "shell/answers.h"
#include "shell/editor.h"

namespace zumbrix {

namespace {

// Waits for Y or N, ignoring every other key; true for Y.
bool AwaitYesOrNo(services::Services& sv) {
  for (;;) {
    const std::string key = sv.WaitKey();
    if (IsYes(key)) return true;
    if (IsNo(key)) return false;
  }
}

// The existence test opens the file, so a wildcard or a folder fails it too.
bool Exists(services::Services& sv, const std::string& name) {
  int found = 0;
  sv.FileExists(name + '\0', found);
  return found != 0;
}

// The size of the first file a "dir" lists ends in row 5, column 21; a
// picture file is 16391 bytes long. Only these five digits are compared.
constexpr std::string_view kPictureSizeDigits = "16391";
constexpr int kSizeRow = 5, kSizeFirstColumn = 17;

constexpr std::string_view kNotFound =
    "         INVALID FILENAME OR FILE NOT FOUND - PRESS ANY KEY TO CONTINUE.        ";
constexpr std::string_view kIncompatible =
    "              INCOMPATIBLE FILE FORMAT - PRESS ANY KEY TO CONTINUE.             ";
constexpr std::string_view kSaveError =
    "                      ERROR WHIL SAVING - PRESS ANY KEY TO CONTINUE.            ";

constexpr double kPictureLength = 0x4000;

}  // namespace

// A full-width message on a cleared, blinking text screen, held until a key.
void Editor::ShowFileMessage(std::string_view message) {
  sv_.SetScreenMode(0);
  sv_.Sound(5000, st_.SoundDuration);
  sv_.SetTextColour(16, 7, 7);
  sv_.ClearScreen();
  for (int i = 0; i < 5; ++i) sv_.PrintLine("");
  sv_.PrintLine(message);
  sv_.WaitKey();
}

void Editor::LoadPicture() {
  ClearPromptArea();
  sv_.SetTextColour(25, 7, 7);
  if (st_.PictureSaved == 0) {
    sv_.TabTo(9);
    sv_.PrintLine("CURRENT PICTURE HAS NOT YET BEEN SAVED YET - CONTINUE (Y/N)?");
    if (!AwaitYesOrNo(sv_)) {
      sv_.Sound(7500, st_.SoundDuration);
      return;
    }
  }
  sv_.Sound(15000, st_.SoundDuration);
  sv_.MoveCursor(22, 1);
  sv_.TabTo(9);
  sv_.PrintLine(std::string(62, ' '));
  sv_.MoveCursor(22, 1);
  sv_.PrintText("Enter the filename to load (filename.extension)");
  sv_.SetTextColour(9, 7, 7);
  const std::string name = sv_.ReadLine("", true);
  if (name.empty()) return;

  if (!Exists(sv_, name)) {
    ShowFileMessage(kNotFound);
    return;
  }
  // The listing is drawn light grey on light grey: the user never sees it.
  sv_.SetTextColour(7, 7, 7);
  sv_.ClearScreen();
  sv_.RunCommand("dir " + name);
  sv_.MoveCursor(1, 1);
  for (int i = 0; i < static_cast<int>(kPictureSizeDigits.size()); ++i) {
    if (sv_.ReadScreenChar(kSizeRow, kSizeFirstColumn + i) !=
        static_cast<unsigned char>(kPictureSizeDigits[i])) {
      ShowFileMessage(kIncompatible);
      return;
    }
  }

  sv_.SetScreenMode(2);
  sv_.LoadScreenImage(name);
  st_.PictureSaved = 0;
  sv_.GetBlock({0, 0}, {639, 199}, st_.PictureBuffer);
}

void Editor::SavePicture() {
  sv_.SetErrorHandler([this] { SaveFailed(); });
  // Every way out of the dialog hands failures back to the exit question.
  const auto endDialog = [this] { sv_.SetErrorHandler([this] { ConfirmExitAfterFailure(); }); };

  ClearPromptArea();
  sv_.SetTextColour(25, 7, 7);
  sv_.PrintText("Enter the filename to save (filename.extension)");
  sv_.SetTextColour(9, 7, 7);
  const std::string name = sv_.ReadLine("", true);
  if (name.empty()) {
    endDialog();
    return;
  }

  if (Exists(sv_, name)) {
    ClearPromptArea();
    sv_.SetTextColour(25, 7, 7);
    sv_.TabTo(18);
    sv_.PrintLine("FILENAME ALREADY EXISTS - CONTINUE (Y/N)?");
    if (!AwaitYesOrNo(sv_)) {
      sv_.Sound(7500, st_.SoundDuration);
      endDialog();
      return;
    }
  }

  // The mode switch clears the screen, so XOR puts the picture on it as it is.
  sv_.SetScreenMode(2);
  sv_.PutBlock({0, 0}, st_.PictureBuffer, services::kXor);
  sv_.SaveScreenImage(name, 0, kPictureLength);
  st_.PictureSaved = 1;
  endDialog();
}

// Runs as the handler in force once a save failed: the save's work is
// abandoned, and the program goes on at the main menu when this returns.
void Editor::SaveFailed() {
  ShowFileMessage(kSaveError);
  st_.PictureSaved = 0;
  sv_.SetErrorHandler([this] { ConfirmExitAfterFailure(); });
}

}  // namespace zumbrix
