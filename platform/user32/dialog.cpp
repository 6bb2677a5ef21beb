// Dialogs made from templates: creation, the modal loop, the dialog keys, the default dialog
// procedure and the calls that address a dialog's controls.
#include <cstring>
#include <cwctype>

#include "common/seams.h"
#include "common/utf8.h"
#include "user32/internal.h"

namespace user32 {

namespace {

// Builds dialogs from resource templates, runs modal ones and handles their keyboard. createDialog
// registers the dialog's Window, creates its controls, sends WM_INITDIALOG and then sets the
// focus; DialogBoxParamW adds a message loop that lasts until EndDialog marks the Window as ended.
// IsDialogMessageW turns Tab, Enter and Esc into focus moves and WM_COMMAND messages. Template
// coordinates count quarters of the horizontal base unit and eighths of the vertical one. Dialog
// and control procedures may destroy windows, so handles are looked up again after calls that can
// run them.
RECT mapRect(short x, short y, short cx, short cy, int bx, int by) {
    const int left = mulDiv(x, bx, 4), top = mulDiv(y, by, 8);
    return {left, top, left + mulDiv(cx, bx, 4), top + mulDiv(cy, by, 8)};
}

bool isTabStop(HWND hwnd) {
    Window* w = find(hwnd);
    return w != nullptr && (w->style & WS_TABSTOP) && w->enabled && w->visible;
}

// Takes the children in list order, and gives null when none can take the focus.
HWND firstTabStop(const Window& dialog) {
    for (HWND child : dialog.children)
        if (isTabStop(child)) return child;
    return nullptr;
}

// The next (or previous) enabled, visible tab stop after the focused control, wrapping round.
HWND nextTabStop(const Window& dialog, HWND from, bool backwards) {
    const auto& c = dialog.children;
    const size_t n = c.size();
    if (n == 0) return nullptr;
    // A start of n means that the focus is on none of the children; the search then begins at the
    // first child, or at the last when going backwards.
    size_t start = n;
    for (size_t i = 0; i < n; ++i)
        if (c[i] == from) start = i;
    // The last step comes back to the starting control, so a lone tab stop finds itself. Going
    // backwards from 0 among 4 children, (0 + 4 - 1) % 4 gives 3; adding n first keeps the
    // unsigned value from falling below zero.
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (start == n)
            i = backwards ? n - step : step - 1;
        else
            i = backwards ? (start + n - step) % n : (start + step) % n;
        if (isTabStop(c[i])) return c[i];
    }
    return nullptr;
}

// Check boxes and group boxes are buttons too but do not count here, so Enter on a focused check
// box presses the default button.
bool isPushButton(const Window* w) {
    if (w == nullptr || w->kind != Kind::Button) return false;
    const DWORD type = w->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The identifier that Enter presses: the focused push button, else the default push button,
// else IDOK.
int defaultCommand(const Window& dialog) {
    if (Window* f = find(dialog.focus); f != nullptr && f->parent == dialog.handle && isPushButton(f)) return f->id;
    for (HWND child : dialog.children)
        if (Window* c = find(child); c != nullptr && c->kind == Kind::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return c->id;
    // This is returned even if the dialog has no such control; pressCommand still sends the
    // command.
    return IDOK;
}

// The dialog manager's way into a control: an edit that takes a selection gets all its text
// selected, as when Tab reaches it.
void focusControl(HWND control) {
    SetFocus(control);
    // Moving the focus runs handlers that may destroy the control, so it must be found again
    // before it is asked anything. The range 0 to -1 selects the whole text.
    if (find(control) != nullptr && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(control, EM_SETSEL, 0, -1);
}

// Only a control that exists and is disabled stops the command. Esc therefore sends IDCANCEL in a
// dialog without a cancel button, with a null control handle.
void pressCommand(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr && !IsWindowEnabled(control)) return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Each control of the template is a window of its class, made as CreateWindowExW makes any
// window, and told the dialog's font. A control that cannot be made fails the whole dialog.
bool createControls(HWND dlg, const res::Dialog& t, HINSTANCE instance, HFONT font) {
    const Window* d = find(dlg);
    // The base units are copied before the loop, since creating a control runs code that may
    // destroy the dialog and leave d dangling.
    const int bx = d->baseUnitX, by = d->baseUnitY;
    for (size_t i = 0; i < t.controlCount; ++i) {
        const res::Control& rc = t.controls[i];
        const RECT r = mapRect(rc.x, rc.y, rc.cx, rc.cy, bx, by);
        // A caption that names a resource (a picture static's bitmap) reaches the control as
        // 0xFFFF and the number, as the template holds it.
        const wchar_t ordinal[] = {0xFFFF, static_cast<wchar_t>(rc.textOrdinal), 0};
        LPCWSTR text = rc.textOrdinal != 0 ? ordinal : (rc.text != nullptr ? rc.text : L"");
        HWND c = CreateWindowExW(rc.exStyle, rc.className, text, rc.style | WS_CHILD, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, dlg,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(rc.id)), instance, nullptr);
        // On failure the controls already made are left in place; createDialog destroys the
        // dialog.
        if (c == nullptr || find(dlg) == nullptr) return false;
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}

// Gives null when the template is not found, the owner is not valid, a control cannot be made, or
// the dialog is destroyed while it is being set up.
HWND createDialog(HINSTANCE instance, LPCWSTR name, HWND ownerArg, DLGPROC proc, LPARAM param, bool modal) {
    const res::Dialog* t = findDialogTemplate(instance, name);
    if (t == nullptr) return nullptr;
    HWND owner = nullptr;
    if (ownerArg != nullptr) {
        // The caller may pass a control as owner; its top-level window is used instead.
        owner = topLevelOf(ownerArg);
        if (owner == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }

    auto d = std::make_unique<Window>();
    d->kind = Kind::Dialog;
    d->className = L"#32770";
    d->wndProc = DialogWndProc;
    d->dlgProc = proc;
    // WS_VISIBLE is held back here and acted on at the end, so that WM_INITDIALOG can fill the
    // controls before the dialog is shown.
    d->style = t->style & ~WS_VISIBLE;
    d->exStyle = t->exStyle;
    d->text = t->caption != nullptr ? t->caption : L"";
    d->owner = owner;
    d->modal = modal;
    d->fontFace = t->fontName != nullptr ? t->fontName : L"";
    d->fontPointSize = t->pointSize;
    d->fontWeight = t->weight;
    d->font = fontFor(d->fontFace, d->fontPointSize, d->fontWeight);
    d->enabled = !(t->style & WS_DISABLED);
    // The base units have to be known before the dialog's own rectangle and its controls'
    // rectangles can be worked out.
    view::current().baseUnits(d->fontFace, t->pointSize, t->weight, d->baseUnitX, d->baseUnitY);
    d->rect = mapRect(t->x, t->y, t->cx, t->cy, d->baseUnitX, d->baseUnitY);
    // The font is copied out because the next line gives the Window away and leaves d null.
    const HFONT font = d->font;
    HWND dlg = addWindow(std::move(d));

    if (!createControls(dlg, *t, instance, font)) {
        // The error of the failed control is kept over the clean-up, as DestroyWindow may set
        // another.
        const DWORD error = GetLastError();
        if (find(dlg) != nullptr) DestroyWindow(dlg);
        SetLastError(error);
        return nullptr;
    }

    view::current().create(dlg);
    Window* w = find(dlg);
    HWND first = firstTabStop(*w);
    // A nonzero answer to WM_INITDIALOG asks for the focus to go to the first tab stop; zero means
    // that the procedure has dealt with the focus itself.
    if (proc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && find(dlg) != nullptr && first != nullptr)
        focusControl(first);
    if (find(dlg) == nullptr) return nullptr;
    if (t->style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

}  // namespace

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    // The dialog procedure sees each message first. Any nonzero answer ends the handling, and the
    // sender gets TRUE rather than the value itself.
    if (w->dlgProc != nullptr && w->dlgProc(hwnd, message, wParam, lParam)) return TRUE;
    switch (message) {
        case WM_CLOSE:
            // A dialog that does not handle its close request gets the cancel command instead.
            if (find(hwnd) != nullptr) pressCommand(hwnd, IDCANCEL);
            return 0;
        case WM_SETFOCUS:
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace user32

using user32::find;
using user32::Window;

// Makes a modeless dialog: the call returns at once, and the caller's message loop has to pass
// messages to IsDialogMessageW for the dialog keys to work.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    if (platform::seams::fails("CreateDialogParamW")) return nullptr;
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return user32::createDialog(instance, name, owner, proc, param, false);
}

// Does not return until the dialog has ended. Failure to create it gives -1, so a dialog that ends
// with -1 looks the same to the caller.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND ownerArg, DLGPROC proc, LPARAM param) {
    if (platform::seams::fails("DialogBoxParamW")) return -1;
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HWND dlg = user32::createDialog(instance, name, ownerArg, proc, param, true);
    if (dlg == nullptr) return -1;
    Window* w = find(dlg);
    HWND owner = w->owner;
    // An owner that was already disabled, for instance by another modal dialog, is left alone here
    // and is not enabled afterwards.
    const bool reenableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (reenableOwner) EnableWindow(owner, FALSE);
    // EndDialog may have been called during WM_INITDIALOG; then the loop below does not run at
    // all.
    if (!w->ended) ShowWindow(dlg, SW_SHOWNORMAL);

    bool quit = false;
    int quitCode = 0;
    MSG msg;
    while ((w = find(dlg)) != nullptr && !w->ended) {
        // GetMessageW gives 0 for WM_QUIT, which ends this loop; the code is kept so that the quit
        // can be posted again once the dialog is gone.
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (!IsDialogMessageW(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    w = find(dlg);
    // A dialog destroyed without EndDialog has no stored result left, so it counts as cancelled.
    const INT_PTR result = w != nullptr ? w->result : IDCANCEL;
    // The owner comes back before the dialog goes, so that it is the window left to take input.
    if (reenableOwner && find(owner) != nullptr) EnableWindow(owner, TRUE);
    if (w != nullptr) DestroyWindow(dlg);
    // The owner takes the input back, with the keyboard focus where it had it.
    if (Window* o = find(owner); o != nullptr && find(o->focus) != nullptr && GetFocus() == nullptr) SetFocus(o->focus);
    if (quit) PostQuitMessage(quitCode);  // the quit belongs to the outer loop
    return result;
}

// Only stores the result and hides the dialog. The loop in DialogBoxParamW sees the mark and
// destroys the window; a modeless dialog stays hidden until its owner code destroys it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = find(dialog);
    if (w == nullptr || w->kind != user32::Kind::Dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->ended = true;
    w->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// TRUE means that the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. Messages for windows outside this dialog give FALSE.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    Window* d = find(dialog);
    if (d == nullptr || msg == nullptr || msg->hwnd == nullptr) return FALSE;
    if (msg->hwnd != dialog && user32::topLevelOf(msg->hwnd) != dialog) return FALSE;

    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
            case VK_TAB: {
                // GetKeyState sets the top bit while the key is down, which makes the value
                // negative.
                const bool back = GetKeyState(VK_SHIFT) < 0;
                if (HWND next = user32::nextTabStop(*d, d->focus, back)) user32::focusControl(next);
                return TRUE;
            }
            case VK_RETURN:
                user32::pressCommand(dialog, user32::defaultCommand(*d));
                return TRUE;
            case VK_ESCAPE:
                user32::pressCommand(dialog, IDCANCEL);
                return TRUE;
            default:
                break;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
    // The buffer is emptied first, so a missing control leaves an empty string and not old
    // contents.
    if (buffer != nullptr && maxCount > 0) buffer[0] = L'\0';
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return 0;
    return static_cast<UINT>(GetWindowTextW(control, buffer, maxCount));
}

// maxCount is in bytes and includes the terminator. With maxCount 4 and the text "abé", 3 bytes
// remain for text; é needs two, so the buffer gets "ab" and the result is 2.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    Window* w = find(control);
    if (w == nullptr) return 0;
    // Narrow text is UTF-8 here; a cut at the byte limit never splits a character.
    const std::string text = platform::narrowPrefix(w->text, static_cast<size_t>(maxCount) - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<UINT>(text.size());
}

// The state goes through BM_SETCHECK, so the view hears of a change but the dialog gets no
// WM_COMMAND. TRUE says only that the control exists.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing control gives 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    Window* d = find(dialog);
    if (d == nullptr || d->kind != user32::Kind::Dialog || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Each edge is converted on its own, in place. With base units of 8 and 16, the rectangle 4,
    // 8, 54, 22 becomes 8, 16, 108, 44.
    rect->left = user32::mulDiv(rect->left, d->baseUnitX, 4);
    rect->right = user32::mulDiv(rect->right, d->baseUnitX, 4);
    rect->top = user32::mulDiv(rect->top, d->baseUnitY, 8);
    rect->bottom = user32::mulDiv(rect->bottom, d->baseUnitY, 8);
    return TRUE;
}
