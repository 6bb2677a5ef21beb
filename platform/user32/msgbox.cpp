// MessageBoxW: a modal box of the view, owned by a window of the model, which takes no input
// while the box is up.
#include <cstring>

#include "common/seams.h"
#include "user32/model.h"
#include "user32/owner.h"
#include "user32/view.h"
#include "win32.h"

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    if (platform::seams::fails("MessageBoxW")) return 0;
    if (hWnd != nullptr && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    try {
        view::MessageBoxRequest request;
        request.owner = hWnd != nullptr ? user32::topLevelOf(hWnd) : nullptr;
        if (lpText != nullptr) request.text = lpText;
        if (lpCaption != nullptr) request.caption = lpCaption;
        request.type = uType;
        user32::OwnerDisabled ownerDisabled(request.owner);
        return view::current().runMessageBox(request);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
