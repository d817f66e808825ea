// The user's own shell, run as the interactive command interpreter: $SHELL
// (else /bin/sh) in the drive's folder, in a session of its own on a
// pseudo-terminal of the text screen's size, shown through a terminal that
// runs in a process of its own (terminal_process.h) and fed with the keys of
// the keyboard buffer, until it exits. Its output reaches only the screen.
// A shell that cannot be started says so on the screen and returns.
//
// Nothing the shell does holds the editor up: writes to it never wait (what it
// does not read is dropped past 4 KiB), and a terminal that fails or stops
// answering is ended, with the shell, and said so on the screen. When the
// shell ends, or the run is stopped while it runs, its whole session is hung
// up and, after half a second, killed.
//
// Where keys come from a script, the shell's output is let settle before the
// next key is read, so a scripted run shows each key's answer.
#pragma once

#include <string>

namespace zumbrix::platform {

class Machine;

void RunUserShell(Machine& machine);

// For the hosts' way out; both are safe in a signal handler and on any thread.
//
// A stop was asked for (a signal, the window closed): a shell that runs stops
// waiting for its output at once and reads the keyboard, where the host then
// throws RunStopped (the shell is ended as the run unwinds). A host whose
// stop request is seen only at keyboard reads calls it, so that a scripted run
// that lets the shell's output settle for seconds still stops at once.
void StopWaitingForUserShell() noexcept;

// Kills (SIGKILL) at once the shell that runs, everything of its session and
// its terminal's process, without waiting for them: for a host that leaves
// without unwinding (std::_Exit after a hang, the last resort of a stop).
void EndUserShellNow() noexcept;

// The shell that runs: $SHELL when it is set and not empty (a name without a
// folder looked up on PATH), else /bin/sh.
std::string UserShellPath();

}  // namespace zumbrix::platform
