// DragAcceptFiles, DragQueryFileW and DragFinish over the window model. An HDROP is a list of
// full paths that lives from the drop until its receiver calls DragFinish.
#include "shell32/drops.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "common/errors.h"
#include "user32/model.h"

namespace {

struct DropList {
    std::vector<std::wstring> paths;
};

// The drops not yet finished, so that a stale or made-up HDROP is refused rather than followed.
std::mutex g_dropsMutex;
std::set<DropList*>& liveDrops() {
    static std::set<DropList*> drops;
    return drops;
}

DropList* findDrop(HDROP drop) {
    std::lock_guard lock(g_dropsMutex);
    auto* list = reinterpret_cast<DropList*>(drop);
    return liveDrops().count(list) != 0 ? list : nullptr;
}

}  // namespace

namespace shell32 {

HWND dropTarget(HWND hwnd) {
    for (user32::Window* w = user32::find(hwnd); w != nullptr; w = user32::find(w->parent)) {
        if ((w->exStyle & WS_EX_ACCEPTFILES) == 0) continue;
        const HWND top = user32::topLevelOf(w->handle);
        return IsWindowEnabled(top) && IsWindowEnabled(w->handle) ? w->handle : nullptr;
    }
    return nullptr;
}

bool dropFiles(HWND hwnd, const std::vector<std::wstring>& paths) {
    const HWND target = dropTarget(hwnd);
    if (target == nullptr || paths.empty()) return false;
    auto list = std::make_unique<DropList>();
    list->paths = paths;
    {
        std::lock_guard lock(g_dropsMutex);
        liveDrops().insert(list.get());
    }
    if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(list.get()), 0)) {
        std::lock_guard lock(g_dropsMutex);
        liveDrops().erase(list.get());
        return false;
    }
    list.release();  // the receiver's DragFinish gives it back
    return true;
}

}  // namespace shell32

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    user32::Window* w = user32::find(hWnd);
    if (w == nullptr) return;
    if (fAccept) w->exStyle |= WS_EX_ACCEPTFILES;
    else w->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    const DropList* list = findDrop(hDrop);
    if (list == nullptr) return platform::fail(ERROR_INVALID_HANDLE, 0u);
    if (iFile == 0xFFFFFFFF) return static_cast<UINT>(list->paths.size());
    if (iFile >= list->paths.size()) return 0;
    const std::wstring& path = list->paths[iFile];
    // Without a buffer: the length, terminator excluded. With one: as much as fits, terminated.
    if (lpszFile == nullptr) return static_cast<UINT>(path.size());
    if (cch == 0) return 0;
    const size_t copied = std::min<size_t>(path.size(), cch - 1);
    path.copy(lpszFile, copied);
    lpszFile[copied] = L'\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP hDrop) {
    auto* list = reinterpret_cast<DropList*>(hDrop);
    {
        std::lock_guard lock(g_dropsMutex);
        if (liveDrops().erase(list) == 0) return;
    }
    delete list;
}
