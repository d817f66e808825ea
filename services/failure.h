// Numbered failures of the services and the controls that unwind the program.
#pragma once

#include <string_view>

namespace zumbrix::platform {
enum class DosError;
}

namespace zumbrix::services {

// Every failure a service can raise: its name, its number and its message,
// in one list from which the numbers and the messages both come.
#define ZUMBRIX_FAILURES(X)                              \
  X(kIllegalFunctionCall, 5, "Illegal function call")    \
  X(kOverflow, 6, "Overflow")                            \
  X(kOutOfMemory, 7, "Out of memory")                    \
  X(kSubscriptOutOfRange, 9, "Subscript out of range")   \
  X(kDeviceTimeout, 24, "Device timeout")                \
  X(kDeviceFault, 25, "Device fault")                    \
  X(kOutOfPaper, 27, "Out of paper")                     \
  X(kBadFileNameOrNumber, 52, "Bad file name or number") \
  X(kFileNotFound, 53, "File not found")                 \
  X(kBadFileMode, 54, "Bad file mode")                   \
  X(kDeviceIoError, 57, "Device I/O error")              \
  X(kDiskFull, 61, "Disk full")                          \
  X(kInputPastEndOfFile, 62, "Input past end of file")   \
  X(kBadFileName, 64, "Bad file name")                   \
  X(kTooManyFiles, 67, "Too many files")                 \
  X(kDeviceUnavailable, 68, "Device unavailable")        \
  X(kPermissionDenied, 70, "Permission denied")          \
  X(kDiskNotReady, 71, "Disk not ready")                 \
  X(kDiskMediaError, 72, "Disk-media error")             \
  X(kPathFileAccessError, 75, "Path/File access error")  \
  X(kPathNotFound, 76, "Path not found")

// The failure numbers, by name: kIllegalFunctionCall, kFileNotFound, ...
enum FailureNumber : int {
#define ZUMBRIX_FAILURE_NUMBER(name, number, message) name = number,
  ZUMBRIX_FAILURES(ZUMBRIX_FAILURE_NUMBER)
#undef ZUMBRIX_FAILURE_NUMBER
};

// A service could not do its work. The program continues at the handler in
// force (SetErrorHandler); the operation in progress is abandoned.
struct Failure {
  int number;
};

// The message of a failure number ("Illegal function call" for 5); empty for
// a number the services never raise.
std::string_view FailureMessage(int number);

// The failure number the disk's or a device's error raises (kFileNotFound for
// DosError::kFileNotFound, kDeviceFault for the printer's write fault), 0 for
// kNone. The one place where DOS's errors become failure numbers.
int FailureOf(platform::DosError error);

// RestartProgram and EndProgram unwind the whole program to its top.
struct ProgramRestart {};
struct ProgramEnd {
  int code;
};

}  // namespace zumbrix::services
