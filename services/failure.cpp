// The failures' messages, and the failures DOS's errors raise.
#include "services/failure.h"

#include "platform/dos/dos_error.h"

namespace zumbrix::services {

std::string_view FailureMessage(int number) {
  switch (number) {
#define ZUMBRIX_FAILURE_MESSAGE(name, number, message) \
  case name:                                           \
    return message;
    // Each list entry becomes one case here, so two failures sharing a number would not compile.
    ZUMBRIX_FAILURES(ZUMBRIX_FAILURE_MESSAGE)
#undef ZUMBRIX_FAILURE_MESSAGE
  }
  return {};
}

int FailureOf(platform::DosError error) {
  using platform::DosError;
  switch (error) {
    case DosError::kNone:
      break;
    case DosError::kFileNotFound:
      // The unqualified name is the FailureNumber, 53, because DosError is a scoped enum.
      return kFileNotFound;
    case DosError::kPathNotFound:
      return kPathNotFound;
    case DosError::kAccessDenied:
      return kPermissionDenied;
    case DosError::kInvalidName:
      return kBadFileName;
    // Both become 75, so the number alone cannot tell them apart.
    case DosError::kNotAFile:
    case DosError::kNoFreeName:
      return kPathFileAccessError;
    case DosError::kDiskFull:
      return kDiskFull;
    case DosError::kIoError:
      return kDeviceIoError;
    case DosError::kWriteFault:
      return kDeviceFault;
  }
  // Reached by kNone and any value without a case, so a new DosError needs its own case or reads
  // as success.
  return 0;
}

}  // namespace zumbrix::services
