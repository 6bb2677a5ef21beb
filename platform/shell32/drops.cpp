// DragQueryFileW and DragFinish over the drops made for WM_DROPFILES. A drop is known from its
// making until DragFinish, so that a stale or made-up HDROP is refused rather than followed.
#include "shell32/drops.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "common/errors.h"

namespace {

struct DropList {
    std::vector<std::wstring> paths;
};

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

HDROP newDrop(std::vector<std::wstring> paths) {
    auto list = std::make_unique<DropList>();
    list->paths = std::move(paths);
    std::lock_guard lock(g_dropsMutex);
    liveDrops().insert(list.get());
    return reinterpret_cast<HDROP>(list.release());  // DragFinish gives it back
}

}  // namespace shell32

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
