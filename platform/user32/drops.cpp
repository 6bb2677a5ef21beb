// Which window takes files dropped on it: DragAcceptFiles (shell32's on Windows) marks a window
// with WS_EX_ACCEPTFILES, which is the model's state; the drop itself is shell32's list of paths.
#include "user32/drops.h"

#include "shell32/drops.h"
#include "user32/model.h"

namespace user32 {

HWND dropTarget(HWND hwnd) {
    for (Window* w = find(hwnd); w != nullptr; w = find(w->parent)) {
        if ((w->exStyle & WS_EX_ACCEPTFILES) == 0) continue;
        const HWND top = topLevelOf(w->handle);
        return IsWindowEnabled(top) && IsWindowEnabled(w->handle) ? w->handle : nullptr;
    }
    return nullptr;
}

bool dropFiles(HWND hwnd, const std::vector<std::wstring>& paths) {
    const HWND target = dropTarget(hwnd);
    if (target == nullptr || paths.empty()) return false;
    const HDROP drop = shell32::newDrop(paths);
    if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        DragFinish(drop);
        return false;
    }
    return true;
}

}  // namespace user32

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    user32::Window* w = user32::find(hWnd);
    if (w == nullptr) return;
    if (fAccept) w->exStyle |= WS_EX_ACCEPTFILES;
    else w->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
}
