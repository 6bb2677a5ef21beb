// The view's platform boundary: the small table that a backend fills to draw the model's windows
// and bring a person's input back. Two backends: Qt for people, null for tests and headless runs.
#pragma once

#include <memory>
#include <string>

#include "win32.h"

namespace view {

struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;          // the model's owner window: disabled while the dialog runs
    std::wstring title;            // empty for the platform's default title
    std::wstring proposedName;     // empty for none
    std::wstring filterName;       // e.g. "All"
    std::wstring filterPattern;    // e.g. "*.*" ("*.*" and "*" match every name, with or without a dot)
    bool fileMustExist = false;
    bool pathMustExist = false;
};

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

    // A top-level window and all its controls now exist in the model.
    virtual void create(HWND topLevel) = 0;
    // The window is about to leave the model.
    virtual void destroy(HWND topLevel) = 0;
    // ShowWindow on a top-level window, SW_HIDE included.
    virtual void show(HWND topLevel, int cmdShow) = 0;

    // Model state that changed and is to be drawn anew.
    virtual void textChanged(HWND hwnd) = 0;
    virtual void checkChanged(HWND hwnd) = 0;
    virtual void enabledChanged(HWND hwnd) = 0;
    virtual void focusChanged(HWND hwnd) = 0;

    // An edit control applies a key that edits or moves in its text (arrows, Home, End, Backspace,
    // Delete, Ctrl+A/C/V/X/Z, with Shift for selection) or types a character. The backend edits
    // its own widget and reports the new text with user32::input::textEdited.
    virtual void editKey(HWND edit, UINT vk, unsigned modifiers) = 0;
    virtual void editChar(HWND edit, wchar_t ch) = 0;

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
