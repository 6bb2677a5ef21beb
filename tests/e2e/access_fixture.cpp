// The main dialog on the Qt view, whose CRC-32 mark (an icon right of the field) and verdict line
// (a one-line status text with an ellipsis) are set from standard input rather than by a
// verification, so that access.sh can hear on the accessibility bus what a screen reader hears:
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

constexpr int kMarkId = IDC_MARK_CRC32, kLineId = IDC_VERDICT;

INT_PTR CALLBACK FixtureDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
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
