// What the Qt view tests share: a fresh model per test, test dialog procedures that record the
// commands they get, a pump that runs Qt's events and the program's own loop steps, and the way
// from a window handle to the widget that draws it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "resources/resource.h"
#include "testing.h"
#include "user32/model.h"
#include "view/qt_backend.h"
#include "win32.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace viewtest {

// Commands a test dialog got: identifier and notification code.
inline std::vector<std::pair<int, int>>& commands() {
    static std::vector<std::pair<int, int>> seen;
    return seen;
}

inline bool gotCommand(int id, int code = BN_CLICKED) {
    for (const auto& c : commands())
        if (c.first == id && c.second == code) return true;
    return false;
}

// What the main test dialog does on IDC_ABOUT: the modal dialog a test wants to look into.
inline std::function<void(HWND)>& onAbout() {
    static std::function<void(HWND)> action;
    return action;
}

inline INT_PTR CALLBACK MainTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        commands().emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDC_ABOUT && onAbout()) onAbout()(hwnd);
        return TRUE;  // the main dialog itself never ends here: a test looks at it afterwards
    }
    return FALSE;
}

inline INT_PTR CALLBACK ModalTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        commands().emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

inline QWidget* widget(HWND hwnd) {
    view::qt::QtBackend* backend = view::qt::activeQtBackend();
    return backend != nullptr ? backend->widgetOf(hwnd) : nullptr;
}

inline QWidget* item(HWND dialog, int id) { return widget(GetDlgItem(dialog, id)); }

// The top-level window that owner owns (the modal dialog it runs), or null.
inline HWND ownedBy(HWND owner) {
    for (HWND h : user32::topLevelWindows())
        if (const user32::Window* w = user32::find(h); w != nullptr && w->owner == owner) return h;
    return nullptr;
}

// Runs Qt's pending events and dispatches the model's queue as the program's own loop does
// (no dialog keys), until both are quiet.
inline void pump() {
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        MSG msg;
        bool any = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!any) return;
    }
}

// A key with modifiers as a person presses it: the program reads the key going down before the
// keys come up again.
inline void chord(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyPress(w, key, modifiers);
    pump();
    QTest::keyRelease(w, key, modifiers);
    pump();
}

// Runs body from inside the next loop that waits for input: a modal dialog's nested loop, when
// the test then opens one.
inline void whenModalRuns(std::function<void()> body) { QTimer::singleShot(0, qApp, std::move(body)); }

class QtViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::resetWindows();
        commands().clear();
        onAbout() = nullptr;
        pump();
        // A fault must not hang the tests in a modal loop: after a while every modal dialog ends.
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a Qt dialog was still open";
                modal->reject();
                QCoreApplication::processEvents();
            }
            for (HWND h : user32::topLevelWindows())
                if (const user32::Window* w = user32::find(h); w != nullptr && w->modal && !w->ended) {
                    ADD_FAILURE() << "a modal dialog was still open";
                    EndDialog(h, -1);
                }
        });
        watchdog_.start(10000);
    }
    void TearDown() override {
        watchdog_.stop();
        onAbout() = nullptr;
        platform::testing::resetWindows();
        pump();
    }

    HWND createDialog(int id, DLGPROC proc = MainTestProc) {
        HWND dlg = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(id), nullptr, proc, 0);
        if (dlg != nullptr) ShowWindow(dlg, SW_SHOWNORMAL);
        pump();
        return dlg;
    }

private:
    QTimer watchdog_;
};

}  // namespace viewtest
