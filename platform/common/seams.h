// The layer's side of the test seams: a function asks whether it is to fail now.
#pragma once

#include "win32.h"

namespace platform::seams {

// True when a fault is queued for this function; the fault's error is then the last error.
// A hook queued for the function runs first.
bool fails(const char* function);

// The errno that the next system call of this name ("rename") is to fail with, or 0.
int systemFault(const char* call);

}  // namespace platform::seams
