// The stand-in command interpreter behind RunCommand. It writes to the screen
// through the BIOS teletype (the whole 25 rows scroll, in the attribute of the
// cell it scrolls in) and reads keys from the keyboard like any DOS program.
//
// Commands it knows: "dir [NAME]" with the switches /w (wide) and /p (pause
// after each screenful), "cls", "ver", "exit" (interactive only); the empty line
// runs it interactively with a prompt until "exit". Anything else prints
// "Bad command or file name". A typed name is only ever matched against the
// drive's entries: nothing reaches a host shell.
#pragma once

#include <string_view>

namespace zumbrix::platform {

class Machine;

void RunCommandLine(Machine& machine, std::string_view line);

// BIOS teletype output of one character at the text position: CR, LF, BS and
// BEL act as control characters; on the last row a line feed scrolls rows 1-25.
void TeletypeOutput(Machine& machine, unsigned char ch);

}  // namespace zumbrix::platform
