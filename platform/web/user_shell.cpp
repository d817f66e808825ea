// The shell item in a web page: there is no shell to run, and the command
// interpreter says so on the screen and returns, as it does when a program
// cannot be started.
#include "platform/outside/user_shell.h"

#include "platform/dos/command_interpreter.h"

namespace zumbrix::platform {

namespace {

constexpr std::string_view kNoShell = "There is no shell in a web page.";

}  // namespace

std::string UserShellPath() {
  return {};
}

void RunUserShell(Machine& machine) {
  Console console(machine);
  console.StartLine();
  console.Line(kNoShell);
}

}  // namespace zumbrix::platform
