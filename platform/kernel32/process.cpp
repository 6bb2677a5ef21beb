// Per-thread last error and the process id.
#include <unistd.h>

#include "win32.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError(void) { return t_lastError; }

void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }
