// The main dialog on the Qt view with two controls that today's program does not have: an icon
// right of the CRC-32 field and a one-line status text with an ellipsis. Lines on standard input
// change them, so that access.sh can hear on the accessibility bus what a screen reader hears:
//   mark TEXT   the icon shows, with TEXT as its text
//   hide        the icon goes
//   line TEXT   the status text becomes TEXT
// The dialog's close box ends the program, as does the end of the input.
#include <poll.h>
#include <unistd.h>

#include <string>

#include "resources/resource.h"
#include "user32/model.h"
#include "user32/view.h"
#include "view/qt_text.h"
#include "win32.h"

namespace {

constexpr DWORD kIcon = 0x3 | 0x200 | 0x40;      // SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL
constexpr DWORD kStatus = 0xC | 0x4000;          // SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS
constexpr int kMarkId = 3000, kLineId = 3001;

INT_PTR CALLBACK FixtureDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

HWND makeStatic(HWND dialog, DWORD style, RECT units, int id) {
    MapDialogRect(dialog, &units);
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | style, units.left, units.top, units.right - units.left,
                           units.bottom - units.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           user32::moduleInstance(), nullptr);
}

// One command line; false at the end of the input.
bool obey(HWND dialog, std::string& pending) {
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string line = pending.substr(0, end);
        const std::string word = line.substr(0, line.find(' '));
        const std::wstring text = view::qt::fromQString(QString::fromStdString(line.size() > word.size() ? line.substr(word.size() + 1) : ""));
        HWND mark = GetDlgItem(dialog, kMarkId);
        if (word == "mark") {
            SetWindowTextW(mark, text.c_str());
            ShowWindow(mark, SW_SHOWNA);
        } else if (word == "hide") {
            ShowWindow(mark, SW_HIDE);
        } else if (word == "line") {
            SetWindowTextW(GetDlgItem(dialog, kLineId), text.c_str());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    view::install(view::makeQtBackend(argc, argv));
    HWND dialog = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, FixtureDlgProc, 0);
    if (dialog == nullptr) return 1;
    // The icon right of the CRC-32 field, which ends at x = 142; the line above the group box.
    makeStatic(dialog, kIcon, {145, 124, 156, 134}, kMarkId);
    makeStatic(dialog, WS_VISIBLE | kStatus, {9, 71, 302, 79}, kLineId);
    ShowWindow(dialog, SW_SHOWNORMAL);

    std::string pending;
    bool input = true;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                view::install(nullptr);
                return 0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (input && poll(&in, 1, 0) > 0) input = obey(dialog, pending);
        if (!input) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    DestroyWindow(dialog);
    view::install(nullptr);
    return 0;
}
