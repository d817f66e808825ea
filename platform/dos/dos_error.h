// The trouble the disk and the devices report, in DOS's own terms: the error
// a DOS call returns, or the critical error of a device. kNone when all went
// well. The services say which failure each one raises.
#pragma once

namespace zumbrix::platform {

enum class DosError {
  kNone = 0,
  kFileNotFound,  // no entry of the name
  kPathNotFound,  // a folder on the way is not there
  kAccessDenied,  // the file may not be read or written, or a link leaves the drive
  kInvalidName,   // not a name DOS takes (a wildcard, a character it refuses, too long)
  kNotAFile,      // a folder, a device, a FIFO or a socket where a file was wanted
  kNoFreeName,    // every name a new numbered file could take is taken
  kDiskFull,
  kIoError,     // the host reported trouble of no other kind
  kWriteFault,  // the device cannot take what is sent to it (the printer)
};

// Thrown by the machine where a device's trouble comes to light outside the
// call that caused it (a print job's page, at the next keyboard read).
struct DeviceFailure {
  DosError error;
};

}  // namespace zumbrix::platform
