// The view's boundary, owned by the window model: the small table that a view fills to draw the
// model's windows and bring a person's input back. Two views implement it: Qt for people, null for
// tests and headless runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win32.h"

namespace view {

struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;          // the model's owner window: disabled while the dialog runs
    std::wstring title;            // empty for the platform's default title
    std::wstring proposedName;     // empty for none
    std::wstring initialFolder;    // where the chooser opens; empty for the platform's choice
    std::wstring filterName;       // e.g. "All"
    std::wstring filterPattern;    // e.g. "*.*" ("*.*" and "*" match every name, with or without a dot)
    bool fileMustExist = false;
    bool pathMustExist = false;

    // The must-exist rules as every chooser applies them. A save chooser that only took existing
    // files could never make a new one, so for it both rules come down to the folder.
    bool existingFileOnly() const { return !save && fileMustExist; }
    bool folderMustExist() const { return pathMustExist || (save && fileMustExist); }
};

// The most clipboard text a backend hands over (bytes of UTF-8, or characters): more is given up
// on rather than transferred whole. And the longest a backend may hold the window thread while it
// asks another program for the clipboard's text, after which there is no text.
constexpr size_t kClipboardTextLimit = 64 * 1024;
constexpr int kClipboardWaitMs = 250;

struct MessageBoxRequest {
    HWND owner = nullptr;          // the model's owner window: disabled while the box is up
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;             // MB_ buttons and icon
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // The pixel size of a dialog unit's base: the average character width and the character
    // height of the dialog font.
    virtual void baseUnits(const std::wstring& face, int pointSize, int weight, int& cx, int& cy) = 0;

    // A top-level window and all its controls now exist in the model (or a control was made in a
    // window that exists already).
    virtual void create(HWND topLevel) = 0;
    // The window (or a control on its own) is about to leave the model.
    virtual void destroy(HWND topLevel) = 0;
    // ShowWindow on a window, SW_HIDE included.
    virtual void show(HWND topLevel, int cmdShow) = 0;

    // Model state that changed and is to be drawn anew.
    virtual void textChanged(HWND hwnd) = 0;
    virtual void checkChanged(HWND hwnd) = 0;
    virtual void enabledChanged(HWND hwnd) = 0;
    virtual void focusChanged(HWND hwnd) = 0;

    // Drawing and measuring an edit control's text, and the desktop services that its procedure
    // asks for. Each has a default that serves a backend with no display of its own.
    //
    // The edit's caret or selection moved (its text is reported by textChanged).
    virtual void selectionChanged(HWND) {}
    // A progress bar's range or position changed.
    virtual void progressChanged(HWND) {}
    // An SS_ICON static's picture changed (STM_SETIMAGE).
    virtual void imageChanged(HWND) {}
    // The program raised an accessibility event for a window (NotifyWinEvent).
    virtual void objectEvent(DWORD /*event*/, HWND) {}
    // The character position nearest a point in an edit's client area, as EM_CHARFROMPOS gives
    // it. By default every character is as wide as the dialog font's average.
    virtual size_t charFromPoint(HWND edit, int x, int y);
    // Shows a shortcut menu at a screen point (-1, -1: where the window's caret is) and returns the
    // identifier of the item chosen, or 0 when the menu was dismissed.
    struct MenuItem {
        std::wstring text;  // with '&' before the access key; empty for a separator
        int id = 0;
        bool enabled = true;
    };
    virtual int popupMenu(HWND owner, int x, int y, const std::vector<MenuItem>& items);
    // The desktop's clipboard text, and the X11 primary selection (what was last selected, which a
    // middle click pastes). By default both are kept in memory.
    virtual bool clipboardText(std::wstring& text);
    virtual void setClipboardText(const std::wstring& text);
    virtual bool primarySelection(std::wstring& text);
    virtual void setPrimarySelection(const std::wstring& text);
    // The desktop's clipboard still holds what this process last put there (nobody took it since);
    // answered without asking another program. By default the clipboard is this process's alone.
    virtual bool ownsClipboard() { return hasClipboard_; }

private:
    std::wstring clipboard_;  // the defaults' clipboard and primary selection
    bool hasClipboard_ = false;
    std::wstring primary_;

public:
    // Blocks until a person's input may have reached the queue.
    virtual void waitForInput() = 0;

    // Runs a modal file dialog; true with the full path chosen, false on cancel.
    virtual bool runFileDialog(const FileDialogRequest& request, std::wstring& chosen) = 0;

    // Runs a modal message box; gives the identifier of the button pressed (IDOK, IDCANCEL ...).
    virtual int runMessageBox(const MessageBoxRequest& request) = 0;

    // Blocks until a person's input may have reached the queue, wake() is called or the time is
    // up, whichever comes first. (A backend without it returns at once, and its waits spin.)
    virtual void waitForInputFor(DWORD /*milliseconds*/) {}
    // Ends a wait of the window thread from any other thread.
    virtual void wake() {}
    // The program shows the wait cursor over its windows, or the usual cursor again.
    virtual void busyCursor(bool /*busy*/) {}
};

// The backend in use. install() takes the first one; a test may install a fresh null backend.
void install(std::unique_ptr<Backend> backend);
Backend& current();

std::unique_ptr<Backend> makeNullBackend();
std::unique_ptr<Backend> makeQtBackend(int& argc, char** argv);

}  // namespace view
