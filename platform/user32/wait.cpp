// Waiting for kernel objects while the thread's queue is served, and the cursor of a busy program.
#include "user32/wait.h"

#include <algorithm>

#include "kernel32/threads.h"
#include "testing.h"
#include "user32/internal.h"
#include "user32/view.h"

namespace user32 {

namespace {

int g_waitCursorToken;
HCURSOR g_cursor = nullptr;

}  // namespace

HCURSOR waitCursor() { return reinterpret_cast<HCURSOR>(&g_waitCursorToken); }

bool busyCursorShown() { return g_cursor != nullptr && g_cursor == waitCursor(); }

}  // namespace user32

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD /*dwWakeMask*/) {
    if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || (nCount > 0 && pHandles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // While this thread waits, a worker that signals an object also wakes the view's wait. The
    // waker is gone before this returns, so no worker reaches a view that has ended.
    struct WakerScope {
        WakerScope() {
            kernel32::setSignalWaker([] { view::current().wake(); });
            user32::setWaitingForInput(true);
        }
        ~WakerScope() {
            user32::setWaitingForInput(false);
            kernel32::setSignalWaker(nullptr);
        }
    } waker;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return WAIT_OBJECT_0 + nCount;
        if (nCount > 0) {
            const DWORD result = kernel32::pollObjects(nCount, pHandles, fWaitAll != FALSE);
            if (result != WAIT_TIMEOUT) return result;
        }
        DWORD remaining = INFINITE;
        if (dwMilliseconds != INFINITE) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= dwMilliseconds) return WAIT_TIMEOUT;
            remaining = dwMilliseconds - spent;
        }
        view::current().waitForInputFor(std::min<DWORD>(remaining, 1000));
    }
}

HCURSOR SetCursor(HCURSOR hCursor) {
    const HCURSOR previous = user32::g_cursor;
    user32::g_cursor = hCursor;
    if ((previous == user32::waitCursor()) != (hCursor == user32::waitCursor()))
        view::current().busyCursor(hCursor == user32::waitCursor());
    return previous;
}

namespace platform::testing {

bool waitCursorShown() { return user32::busyCursorShown(); }

}  // namespace platform::testing
