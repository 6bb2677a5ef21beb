// Files dragged from a file manager onto a window of the Qt view become WM_DROPFILES for the
// model's window that accepts them, never text for the widget under the pointer.
#pragma once

#include <functional>

#include "win32.h"

class QObject;

namespace view::qt {

// Installs the hook on the application for the life of owner; topLevelOf gives the model's
// top-level window that a widget belongs to, or null.
void installDropHook(QObject* owner, std::function<HWND(const QObject*)> topLevelOf);

}  // namespace view::qt
