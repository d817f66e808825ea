// The processes of a session (a shell started in a session of its own and all
// it starts that stays there), as the host's process table (/proc) lists them.
#pragma once

#include <sys/types.h>

namespace zumbrix::platform {

// Sends `signal` to every process of session `session` that has not ended
// (a zombie has); returns how many there were. Safe in a signal handler and on
// any thread: system calls alone, no memory taken.
int SignalSession(pid_t session, int signal) noexcept;

}  // namespace zumbrix::platform
