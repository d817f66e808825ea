// The numbers of the failures a service can raise. The stand-in disk and
// printer report their trouble with them, and the services raise them.
#pragma once

namespace zumbrix::platform {

enum FailureNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Thrown by the machine where a device's trouble comes to light outside the
// call that caused it (a print job's page, at the next keyboard read).
struct DeviceFailure {
  int number;
};

}  // namespace zumbrix::platform
