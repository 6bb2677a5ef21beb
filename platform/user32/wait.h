// The window thread's busy state: the wait cursor that the program shows while it works.
#pragma once

#include "win32.h"

namespace user32 {

// The system's wait cursor, as LoadCursorW(NULL, IDC_WAIT) gives it.
HCURSOR waitCursor();

// The program has set the wait cursor: it is busy with work of its own (not in a modal dialog),
// and a close request to its disabled window is the person wanting out.
bool busyCursorShown();

}  // namespace user32
