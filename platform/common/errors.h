// Windows error codes for the layer: the one mapping from errno, and the helpers with which an
// adapter ends a failing call (set the last error, give the call's failure result).
#pragma once

#include "win32.h"

namespace platform {

// Codes that the layer reports but the program never names, so win32.h does not declare them.
inline constexpr DWORD kErrorNotSameDevice = 17;     // ERROR_NOT_SAME_DEVICE: a move across file systems
inline constexpr DWORD kErrorGenFailure = 31;        // ERROR_GEN_FAILURE: an errno with no closer code
inline constexpr DWORD kErrorNoAssociation = 1155;   // ERROR_NO_ASSOCIATION: no program opens this

// The Windows code that stands for an errno value.
DWORD errorFromErrno(int error);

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
