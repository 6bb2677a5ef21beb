// The window model: every window, dialog and control is a record here, and HWND is a handle to it.
// The model is the truth and runs without a display; a view backend only draws what it holds.
#pragma once

#include <string>
#include <vector>

#include "user32/resfile.h"
#include "win32.h"

namespace user32 {

// The program's module: the instance handle that wWinMain gets and the resources loaded from it.
HINSTANCE moduleInstance();

// The resource behind an HICON that LoadIconW gave for one of the module's icon groups (a whole
// .ico file), or null for a system icon.
const res::Blob* iconBlob(HICON icon);

// The module's bitmap resource with this number (a whole .bmp file), or null.
const res::Blob* bitmapBlob(WORD id);

enum class Kind { Frame, Dialog, Button, Edit, Static, Progress };

// What an EDIT control keeps besides its text: the selection, which runs from the anchor to the
// caret (the caret is where the selection grows or shrinks), and the one step that Undo takes back.
struct EditState {
    size_t anchor = 0;
    size_t caret = 0;
    bool canUndo = false;
    std::wstring undoText;       // the text before the last edit
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
    bool typing = false;         // the last edit was typed at the caret: more typing joins its undo step
    bool selecting = false;      // the left button went down in the control and is not up yet
    size_t selectFrom = 0;       // where that drag began
    bool selectingWords = false; // the drag began with a double click and grows by words
    size_t wordFrom = 0, wordTo = 0;
    size_t limit = 32767;        // how much text a person may enter: Windows' default for an edit

    size_t selStart() const { return anchor < caret ? anchor : caret; }
    size_t selEnd() const { return anchor < caret ? caret : anchor; }
};

// A progress bar's range and position.
struct ProgressState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

struct Window {
    HWND handle = nullptr;
    Kind kind = Kind::Frame;
    std::wstring className;
    WNDPROC wndProc = nullptr;  // the class's procedure (a dialog's is the layer's default dialog procedure)
    DLGPROC dlgProc = nullptr;  // dialogs only
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    UINT check = BST_UNCHECKED;
    bool enabled = true;
    bool visible = false;
    int showState = SW_HIDE;     // the last ShowWindow command that made it visible or hid it
    HWND parent = nullptr;       // a control's dialog
    HWND owner = nullptr;        // a top-level window's owner
    std::vector<HWND> children;  // in template order: Z and tab order
    RECT rect{};                 // pixels: a control's place in its dialog; a top-level's client size
    HICON icon = nullptr;        // a top-level's icon (from its class), or null
    WORD bitmapId = 0;           // an SS_BITMAP static's picture
    HICON image = nullptr;       // an SS_ICON static's picture, set by STM_SETIMAGE
    HFONT font = nullptr;        // WM_SETFONT's font (a dialog's own font for a dialog)
    EditState edit;              // EDIT controls only
    ProgressState progress;      // progress bars only
    WORD menuId = 0;             // a frame's class menu
    int baseUnitX = 0;           // a dialog's font base units, in pixels
    int baseUnitY = 0;
    std::wstring fontFace;       // a dialog's font
    int fontPointSize = 0;
    int fontWeight = 0;          // 0 for the font's default
    HWND focus = nullptr;        // a dialog's control that has (or last had) the focus
    bool destroying = false;     // DestroyWindow is under way
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

// The record behind a handle, or null for a handle that names no window (destroyed, or never made).
Window* find(HWND hwnd);

// The top-level window (dialog or frame) that holds hwnd, or hwnd itself when it is top-level.
HWND topLevelOf(HWND hwnd);

// Every live top-level window, in creation order.
std::vector<HWND> topLevelWindows();

// A font that WM_SETFONT hands to a control: the dialog template's face, size and weight.
struct Font {
    std::wstring face;
    int pointSize = 0;
    int weight = 0;
};
const Font* fontOf(HFONT font);

}  // namespace user32
