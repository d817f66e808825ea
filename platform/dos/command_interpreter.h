// The stand-in command interpreter behind RunCommand. It writes to the screen
// through the BIOS teletype (the whole 25 rows scroll, in the attribute of the
// cell it scrolls in) and reads keys from the keyboard like any DOS program.
//
// Commands it knows: "dir [NAME]" with the switches /w (wide) and /p (pause
// after each screenful), "cls", "ver", "exit", and its two picture programs,
// "view" and "zoom" (outside/picture_programs.h). The empty line runs the user's own
// shell on the text screen (outside/user_shell.h). Anything else prints "Bad command
// or file name". A typed name is only ever matched against the drive's
// entries: nothing reaches a host shell.
#pragma once

#include <string_view>

namespace zumbrix::platform {

class Machine;

void RunCommandLine(Machine& machine, std::string_view line);

// BIOS teletype output of one character at the text position: CR, LF, BS and
// BEL act as control characters; on the last row a line feed scrolls rows 1-25.
void TeletypeOutput(Machine& machine, unsigned char ch);

// Lines of a program through the teletype, with the screenful pause of
// "dir /p".
class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}

  void Put(unsigned char ch);
  void Text(std::string_view text);
  void NewLine();
  // A new line unless the text position is at the start of one.
  void StartLine();
  // With paging on, a full screen first pauses for a key.
  void Line(std::string_view text);
  void Paging(bool on);
  // "Strike a key when ready . . . " and a key.
  void Pause();

 private:
  Machine& machine_;
  bool paging_ = false;
  int linesSincePause_ = 0;
};

}  // namespace zumbrix::platform
