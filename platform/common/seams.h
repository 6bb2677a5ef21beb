// The layer's side of the test seams: a function asks whether it is to fail now.
#pragma once

#include "win32.h"

namespace platform::seams {

// True when a fault is queued for this function; the fault's error is then the last error.
bool fails(const char* function);

}  // namespace platform::seams
