// Files dropped on a window: the entry point by which a view hands a drop to the model.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

namespace shell32 {

// The window that a drop on hwnd goes to: hwnd itself or its nearest parent that accepts files
// (DragAcceptFiles), while its top-level window takes input; null when no window there would take it.
HWND dropTarget(HWND hwnd);

// Posts WM_DROPFILES with the files' full paths to dropTarget(hwnd), as Windows does once a person
// lets go of files there. False, and nothing posted, when no window takes them or none is given.
bool dropFiles(HWND hwnd, const std::vector<std::wstring>& paths);

}  // namespace shell32
