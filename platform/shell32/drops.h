// The files of one drop (HDROP): a list of full paths that lives from the drop until its receiver
// calls DragFinish. Which window a drop goes to is the window model's business (user32/drops.h).
#pragma once

#include <string>
#include <vector>

#include "win32.h"

namespace shell32 {

// A new drop of these paths, for a WM_DROPFILES whose receiver gives it back with DragFinish.
HDROP newDrop(std::vector<std::wstring> paths);

}  // namespace shell32
