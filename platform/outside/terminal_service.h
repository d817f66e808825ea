// What the terminal's own process does (terminal_program.cpp): each request
// of the editor (terminal_screen.h) goes to its terminal, and the reply says
// what the program is to read, the bells, and the screen when it changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/outside/terminal.h"
#include "platform/outside/terminal_screen.h"

namespace zumbrix::platform {

class TerminalService {
 public:
  // At most kMostTerminalRows by kMostTerminalColumns.
  TerminalService(int rows, int columns);

  // The first message, unasked: the screen as it starts.
  std::string Hello();
  // The reply to a request; empty when the message is none.
  std::string Answer(std::string_view message);

 private:
  std::string Reply();

  Terminal terminal_;
  std::optional<TerminalScreen> sent_;
};

}  // namespace zumbrix::platform
