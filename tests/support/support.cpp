// Test helpers over the window model and the null view.
#include "support.h"

#include <gtest/gtest.h>

#include <memory>


#include "app/app.h"
#include "state/globals.h"
#include "resources/resource.h"
#include "testing.h"
#include "user32/model.h"
#include "verify/verify.h"

namespace qtest {

namespace {

// ADD_FAILURE does not stop the test, so the quit message is what ends the waiting message loop.
void failOnWait() {
    ADD_FAILURE() << "the program waited for input that the test does not give";
    PostQuitMessage(99);
}

}  // namespace

void playSteps(std::deque<std::function<void()>> steps) {
    // A std::function must be copyable; sharing the queue makes every copy of the handler take
    // from the same steps.
    auto queue = std::make_shared<std::deque<std::function<void()>>>(std::move(steps));
    platform::testing::setIdleHandler([queue] {
        if (queue->empty()) {
            ADD_FAILURE() << "the program still runs after the last step";
            PostQuitMessage(99);
            return;
        }
        // The step leaves the queue before it runs, so if it opens a nested message loop, the next
        // idle call plays the following step and not this one again.
        std::function<void()> step = std::move(queue->front());
        queue->pop_front();
        step();
    });
}

void resetProgram() {
    // Comes before the windows are reset, because settling still dispatches messages.
    settleVerification();
    platform::testing::resetWindows();
    platform::testing::clearFaults();
    platform::testing::clearFileScript();
    platform::testing::clearMessageBoxes();
    platform::testing::setIdleHandler(failOnWait);
    g_instance = nullptr;
    g_mainDialog = nullptr;
    g_selectedPath[0] = L'\0';
    g_analysedPath[0] = L'\0';
}

HWND createMainDialog() {
    g_instance = user32::moduleInstance();
    g_mainDialog = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
    if (g_mainDialog != nullptr) ShowWindow(g_mainDialog, SW_SHOWNORMAL);
    return g_mainDialog;
}

// Reads the text straight from the window model; a missing control gives the same empty string as
// an empty one.
std::wstring itemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const user32::Window* w = user32::find(control);
    return w != nullptr ? w->text : std::wstring();
}

void settleVerification() {
    const DWORD start = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. Only the verification message is taken out, so others stay queued.
    while ((VerifySumsPending() || VerifyReadPending()) && GetTickCount() - start < 10000) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, WM_VERIFY_SUMS_READ, WM_VERIFY_SUMS_READ, PM_REMOVE)) {
            DispatchMessageW(&msg);
            continue;
        }
        // The 2 ms limit makes the loop check the pending state again even when no message
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    EXPECT_FALSE(VerifySumsPending()) << "the sums files were never read";
    EXPECT_FALSE(VerifyReadPending()) << "the file was never read again for its verification";
}

// Handles what is queued without waiting for more. On WM_QUIT it returns false at once, leaving
// later messages in the queue.
bool pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace qtest
