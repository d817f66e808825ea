// The user's own shell, run as the interactive command interpreter: $SHELL
// (else /bin/sh) in the drive's folder, in a pseudo-terminal of the text
// screen's size, shown through a terminal (terminal.h) and fed with the keys
// of the keyboard buffer, until it exits. Its output reaches only the screen.
// A shell that cannot be started says so on the screen and returns.
//
// Where keys come from a script, the shell's output is let settle before the
// next key is read, so a scripted run shows each key's answer.
#pragma once

#include <string>

namespace zumbrix::platform {

class Machine;

void RunUserShell(Machine& machine);

// The shell that runs: $SHELL when it is set and not empty (a name without a
// folder looked up on PATH), else /bin/sh.
std::string UserShellPath();

}  // namespace zumbrix::platform
