// Windows error codes for the layer: the one mapping from errno, and the helpers with which an
// adapter ends a failing call (set the last error, give the call's failure result).
#pragma once

#include "win32.h"

namespace platform {

// Codes that the layer reports but the program never names, so win32.h does not declare them.
inline constexpr DWORD kErrorNotSameDevice = 17;     // ERROR_NOT_SAME_DEVICE: a move across file systems
inline constexpr DWORD kErrorGenFailure = 31;        // ERROR_GEN_FAILURE: an errno with no closer code
inline constexpr DWORD kErrorNoAssociation = 1155;   // ERROR_NO_ASSOCIATION: no program opens this
inline constexpr DWORD kErrorMaxThreads = 164;       // ERROR_MAX_THRDS_REACHED: no thread could be made

// The Windows code that stands for an errno value.
DWORD errorFromErrno(int error);

// The code for a thread that could not be made (pthread_create's or std::thread's errno): EAGAIN
// there is the system's or the user's limit of threads, not a busy device.
DWORD errorFromThreadErrno(int error);

// Sets the last error and gives back the failure result, so an adapter ends with one statement:
// `return fail(ERROR_INVALID_PARAMETER, FALSE);`
template <typename Result>
Result fail(DWORD error, Result result) {
    SetLastError(error);
    return result;
}

template <typename Result>
Result failErrno(int error, Result result) {
    return fail(errorFromErrno(error), result);
}

}  // namespace platform
