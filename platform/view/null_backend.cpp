// The null backend: draws nothing, keeps the clipboard in memory, answers file dialogs and
// shortcut menus from a script, and serves tests and headless runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "testing.h"
#include "user32/model.h"
#include "user32/view.h"
#include "view/null_view.h"

namespace {

struct ScriptedAnswer {
    bool choose;
    std::wstring path;
};

std::deque<ScriptedAnswer>& script() {
    static std::deque<ScriptedAnswer> answers;
    return answers;
}

platform::testing::FileDialogSeen& seen() {
    static platform::testing::FileDialogSeen last;
    return last;
}

struct Menus {
    std::vector<view::Backend::MenuItem> last;
    int shown = 0;
    int next = 0;
};

Menus& menus() {
    static Menus m;
    return m;
}

std::vector<platform::testing::MessageBoxSeen>& boxes() {
    static std::vector<platform::testing::MessageBoxSeen> seenBoxes;
    return seenBoxes;
}

std::deque<int>& boxAnswers() {
    static std::deque<int> answers;
    return answers;
}

// The first button of a box of this type: what Enter gives on a box that keeps its default.
int firstButton(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO: return IDYES;
        case MB_RETRYCANCEL: return IDRETRY;
        default: return IDOK;
    }
}

std::function<void()>& idleHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<void()>& busyWaitHandler() {
    static std::function<void()> handler;
    return handler;
}

class NullBackend final : public view::Backend {
public:
    const char* name() const override { return "null"; }

    // The base units of "MS Shell Dlg" 8 pt on the desktop the program was designed on.
    void baseUnits(const std::wstring&, int, int, int& cx, int& cy) override {
        cx = 6;
        cy = 13;
    }

    void create(HWND) override {}
    void destroy(HWND) override {}
    void show(HWND, int) override {}
    void textChanged(HWND) override {}
    void checkChanged(HWND) override {}
    void enabledChanged(HWND) override {}
    void focusChanged(HWND) override {}

    // A shortcut menu is answered from the script, and what it offered is kept for the tests.
    int popupMenu(HWND, int, int, const std::vector<MenuItem>& items) override {
        auto& m = menus();
        m.last = items;
        m.shown += 1;
        const int choice = m.next;
        m.next = 0;
        for (const MenuItem& item : items)
            if (item.id == choice && item.enabled) return choice;
        return 0;
    }

    void waitForInput() override {
        if (idleHandler()) {
            idleHandler()();
            return;
        }
        pause();  // nobody is at a headless program: it waits as a real one would
    }

    void waitForInputFor(DWORD milliseconds) override {
        DWORD wait = milliseconds;
        if (busyWaitHandler()) {
            busyWaitHandler()();
            wait = std::min<DWORD>(wait, 10);  // what the handler posted is taken soon
        }
        std::unique_lock lock(wakeMutex_);
        wakeChanged_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return woken_; });
        woken_ = false;
    }

    void wake() override {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
        wakeChanged_.notify_all();
    }

    bool runFileDialog(const view::FileDialogRequest& request, std::wstring& chosen) override {
        auto& s = seen();
        s.save = request.save;
        s.owner = request.owner;
        s.proposedName = request.proposedName;
        s.initialFolder = request.initialFolder;
        s.filterName = request.filterName;
        s.filterPattern = request.filterPattern;
        s.flags = (request.fileMustExist ? OFN_FILEMUSTEXIST : 0) | (request.pathMustExist ? OFN_PATHMUSTEXIST : 0);
        s.count += 1;
        if (script().empty()) return false;
        ScriptedAnswer answer = script().front();
        script().pop_front();
        if (!answer.choose) return false;
        chosen = answer.path;
        return true;
    }

    int runMessageBox(const view::MessageBoxRequest& request) override {
        boxes().push_back({request.owner, request.text, request.caption, request.type});
        if (boxAnswers().empty()) return firstButton(request.type);
        const int answer = boxAnswers().front();
        boxAnswers().pop_front();
        return answer;
    }

private:
    std::mutex wakeMutex_;
    std::condition_variable wakeChanged_;
    bool woken_ = false;
};

}  // namespace

namespace view::null {
void chooseInNextMenu(int id) { menus().next = id; }
const std::vector<Backend::MenuItem>& lastMenu() { return menus().last; }
int menusShown() { return menus().shown; }
}  // namespace view::null

namespace view {
std::unique_ptr<Backend> makeNullBackend() { return std::make_unique<NullBackend>(); }
}  // namespace view

namespace platform::testing {

void scriptFileChoice(const std::wstring& path) { script().push_back({true, path}); }
void scriptFileCancel() { script().push_back({false, {}}); }
void clearFileScript() {
    script().clear();
    seen() = FileDialogSeen{};
}
const FileDialogSeen& lastFileDialog() { return seen(); }
void setIdleHandler(std::function<void()> handler) { idleHandler() = std::move(handler); }
void setBusyWaitHandler(std::function<void()> handler) { busyWaitHandler() = std::move(handler); }
const std::vector<MessageBoxSeen>& messageBoxes() { return boxes(); }
void scriptMessageBoxAnswer(int answer) { boxAnswers().push_back(answer); }
void clearMessageBoxes() {
    boxes().clear();
    boxAnswers().clear();
}

}  // namespace platform::testing
