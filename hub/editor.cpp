#include "hub/editor.h"

#include <optional>
#include <string>
#include <utility>

#include "hub/main_menu.h"
#include "hub/screen.h"
#include "hub/startup.h"

namespace zumbrix {

namespace {

using services::Failure;
using services::ProgramEnd;
using services::ProgramRestart;

// What a failure with no handler in force does: its message on the screen in
// force, then the end of the program with exit code 1.
int EndOnUnhandledFailure(Editor& e, const Failure& failure) {
  try {
    e.sv.PrintLine("");
    e.sv.PrintLine(std::string(services::FailureMessage(failure.number)));
  } catch (const Failure&) {
  }
  return 1;
}

}  // namespace

Editor::Editor(services::Services& services) : sv(services) {
  sv.SetResetHook([this] { st = EditorState{}; });
}

int Editor::Run(std::string_view startPicture) {
  bool startUp = true;
  std::string picture(startPicture);
  std::optional<Failure> failed;
  for (;;) {
    try {
      if (failed) {
        // The work in progress was abandoned; the handler in force takes over
        // and, when it returns, the program goes on at the main menu.
        const Failure failure = *failed;
        failed.reset();
        const auto handler = sv.ErrorHandler();
        if (!handler) return EndOnUnhandledFailure(*this, failure);
        handler();
      }
      if (startUp) {
        startUp = false;
        hub::StartUp(*this, std::exchange(picture, {}));
      } else {
        hub::MainMenu(*this);
      }
    } catch (const ProgramRestart&) {
      startUp = true;
    } catch (const ProgramEnd& end) {
      return end.code;
    } catch (const Failure& failure) {
      hub::TakeSeenPicture(*this);
      failed = failure;
    }
  }
}

}  // namespace zumbrix
