#include "shell/editor.h"

#include <optional>

namespace zumbrix {

using services::Failure;
using services::ProgramEnd;
using services::ProgramRestart;

Editor::Editor(services::Services& services) : sv_(services) {
  sv_.SetResetHook([this] { st_ = EditorState{}; });
}

int Editor::Run() {
  bool startUp = true;
  std::optional<Failure> failed;
  for (;;) {
    try {
      if (failed) {
        // The work in progress was abandoned; the handler in force takes over
        // and, when it returns, the program goes on at the main menu.
        const Failure failure = *failed;
        failed.reset();
        const auto handler = sv_.ErrorHandler();
        if (!handler) return EndOnUnhandledFailure(failure);
        handler();
      }
      if (startUp) {
        startUp = false;
        StartUp();
      } else {
        MainMenu();
      }
    } catch (const ProgramRestart&) {
      startUp = true;
    } catch (const ProgramEnd& end) {
      return end.code;
    } catch (const Failure& failure) {
      failed = failure;
    }
  }
}

int Editor::EndOnUnhandledFailure(const Failure& failure) {
  // The message on the screen in force, then back to the system.
  try {
    sv_.PrintLine("");
    sv_.PrintLine(std::string(services::FailureMessage(failure.number)));
  } catch (const Failure&) {
  }
  return 1;
}

}  // namespace zumbrix
