// Numbered failures of the services and the controls that unwind the program.
#pragma once

#include <string_view>

#include "platform/dos/failure_numbers.h"

namespace zumbrix::services {

// The failure numbers, by name: kIllegalFunctionCall, kFileNotFound, ...
using enum platform::FailureNumber;

// A service could not do its work. The program continues at the handler in
// force (SetErrorHandler); the operation in progress is abandoned.
struct Failure {
  int number;
};

// The message of a failure number ("Illegal function call" for 5); empty for
// a number the services never raise.
std::string_view FailureMessage(int number);

// RestartProgram and EndProgram unwind the whole program to its top.
struct ProgramRestart {};
struct ProgramEnd {
  int code;
};

}  // namespace zumbrix::services
