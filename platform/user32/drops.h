// Files dropped on a window: the model's entry point by which a view hands it a drop.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

namespace user32 {

// The window that a drop on hwnd goes to: hwnd itself or its nearest parent that accepts files
// (DragAcceptFiles), while its top-level window takes input; null when no window there would take it.
HWND dropTarget(HWND hwnd);

// Posts WM_DROPFILES with the files' full paths to dropTarget(hwnd), as Windows does once a person
// lets go of files there. False, and nothing posted, when no window takes them or none is given.
bool dropFiles(HWND hwnd, const std::vector<std::wstring>& paths);

}  // namespace user32
