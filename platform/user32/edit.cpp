// The EDIT class: a single-line edit control's text, caret and selection, its editing keys, the
// mouse, the clipboard, its one-step undo and its shortcut menu, all kept here in the model. The
// view draws what this holds and reports a person's input as messages.
#include <cwctype>

#include "user32/internal.h"

namespace user32 {

namespace {

constexpr DWORD kMultiLine = 0x0004;  // ES_MULTILINE

bool controlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool shiftDown() { return GetKeyState(VK_SHIFT) < 0; }

// Words end only at white space, as the default word breaks of Windows' edit control have it: a
// double click takes a whole path.
bool isBreak(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Ctrl+Left: the start of the word before the caret (or of the one it is in).
size_t previousWordStart(const std::wstring& t, size_t i) {
    while (i > 0 && isBreak(t[i - 1])) --i;
    while (i > 0 && !isBreak(t[i - 1])) --i;
    return i;
}

// Ctrl+Right: the start of the next word, past the white space after this one.
size_t nextWordStart(const std::wstring& t, size_t i) {
    while (i < t.size() && !isBreak(t[i])) ++i;
    while (i < t.size() && isBreak(t[i])) ++i;
    return i;
}

// What a double click at a position selects: the word there with the white space after it, or
// the run of white space the click fell in. At the end of the text, the last word.
void wordAt(const std::wstring& t, size_t i, size_t& from, size_t& to) {
    if (i >= t.size() && i > 0) i = t.size() - 1;
    from = to = i;
    if (t.empty()) return;
    if (isBreak(t[i])) {
        while (from > 0 && isBreak(t[from - 1])) --from;
        while (to < t.size() && isBreak(t[to])) ++to;
        return;
    }
    while (from > 0 && !isBreak(t[from - 1])) --from;
    while (to < t.size() && !isBreak(t[to])) ++to;
    while (to < t.size() && isBreak(t[to]) && t[to] != L'\r' && t[to] != L'\n') ++to;
}

bool readOnly(const Window& w) { return (w.style & ES_READONLY) != 0; }

void notifyParent(HWND hwnd, WORD code) {
    const Window* w = find(hwnd);
    if (w == nullptr || w->parent == nullptr) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(hwnd));
}

void select(HWND hwnd, size_t anchor, size_t caret) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    const size_t n = w->text.size();
    EditState& e = w->edit;
    e.typing = false;
    if (anchor > n) anchor = n;
    if (caret > n) caret = n;
    if (e.anchor == anchor && e.caret == caret) return;
    e.anchor = anchor;
    e.caret = caret;
    view::current().selectionChanged(hwnd);
}

// Moves the caret; with extend the selection grows or shrinks from its anchor, as with Shift.
void moveCaret(HWND hwnd, size_t to, bool extend) {
    Window* w = find(hwnd);
    if (w != nullptr) select(hwnd, extend ? w->edit.anchor : to, to);
}

void takeUndoStep(Window& w) {
    EditState& e = w.edit;
    e.undoText = w.text;
    e.undoAnchor = e.anchor;
    e.undoCaret = e.caret;
    e.canUndo = true;
}

void changed(HWND hwnd) {
    view::current().textChanged(hwnd);
    if (find(hwnd) != nullptr) view::current().selectionChanged(hwnd);
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

// Puts text in place of the selection, with the caret after it. A typed character joins the undo
// step of the characters typed just before it, as Windows undoes a typed run at once.
void replaceSelection(HWND hwnd, const std::wstring& text, bool undoable, bool typed) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    EditState& e = w->edit;
    const size_t from = e.selStart(), to = e.selEnd();
    if (from == to && text.empty()) return;
    if (undoable && !(typed && e.typing)) takeUndoStep(*w);
    if (!undoable) e.canUndo = false;
    w->text.replace(from, to - from, text);
    e.anchor = e.caret = from + text.size();
    e.typing = typed;
    changed(hwnd);
}

// What a person types or pastes goes in only as far as the edit's limit allows; what is cut off
// is told to the dialog with EN_MAXTEXT, as on Windows.
void enter(HWND hwnd, std::wstring text, bool typed) {
    const Window* w = find(hwnd);
    if (w == nullptr) return;
    const size_t kept = w->text.size() - (w->edit.selEnd() - w->edit.selStart());
    const size_t room = kept < w->edit.limit ? w->edit.limit - kept : 0;
    const bool cut = text.size() > room;
    if (cut) text.resize(room);
    if (!text.empty() || w->edit.selStart() != w->edit.selEnd()) replaceSelection(hwnd, text, true, typed);
    if (cut) notifyParent(hwnd, EN_MAXTEXT);
}

std::wstring selectedText(const Window& w) {
    return w.text.substr(w.edit.selStart(), w.edit.selEnd() - w.edit.selStart());
}

// A single-line edit keeps pasted text only up to its first line break.
std::wstring pastable(const Window& w, std::wstring text) {
    if (!(w.style & kMultiLine)) {
        const size_t cut = text.find_first_of(L"\r\n");
        if (cut != std::wstring::npos) text.resize(cut);
    }
    return text;
}

bool undo(HWND hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr || !w->edit.canUndo) return false;
    EditState& e = w->edit;
    // The step undone becomes the one that Undo takes back next, as on Windows.
    std::swap(w->text, e.undoText);
    std::swap(e.anchor, e.undoAnchor);
    std::swap(e.caret, e.undoCaret);
    e.typing = false;
    changed(hwnd);
    return true;
}

void paste(HWND hwnd, const std::wstring& raw) {
    const Window* w = find(hwnd);
    if (w == nullptr || readOnly(*w)) return;
    enter(hwnd, pastable(*w, raw), false);
}

void showMenu(HWND hwnd, LPARAM where) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if ((w = find(hwnd)) == nullptr) return;
    const bool editable = !readOnly(*w);
    const bool any = w->edit.selStart() != w->edit.selEnd();
    const bool all = w->edit.selStart() == 0 && w->edit.selEnd() == w->text.size();
    const std::vector<view::Backend::MenuItem> items = {
        {L"&Undo", WM_UNDO, editable && w->edit.canUndo},
        {L"", 0, true},
        {L"Cu&t", WM_CUT, editable && any},
        {L"&Copy", WM_COPY, any},
        {L"&Paste", WM_PASTE, editable && IsClipboardFormatAvailable(CF_UNICODETEXT)},
        {L"&Delete", WM_CLEAR, editable && any},
        {L"", 0, true},
        {L"Select &All", EM_SETSEL, !all},
    };
    const int x = static_cast<short>(LOWORD(where)), y = static_cast<short>(HIWORD(where));
    const int chosen = view::current().popupMenu(hwnd, x, y, items);
    if (chosen == 0 || find(hwnd) == nullptr) return;
    if (chosen == EM_SETSEL)
        SendMessageW(hwnd, EM_SETSEL, 0, -1);
    else
        SendMessageW(hwnd, static_cast<UINT>(chosen), 0, 0);
}

size_t pointToChar(HWND hwnd, LPARAM point) {
    return view::current().charFromPoint(hwnd, static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)));
}

void keyDown(HWND hwnd, UINT vk) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    const EditState& e = w->edit;
    const std::wstring& t = w->text;
    const bool ctrl = controlDown(), shift = shiftDown();
    switch (vk) {
        case VK_LEFT:
            if (ctrl)
                moveCaret(hwnd, previousWordStart(t, e.caret), shift);
            else if (!shift && e.anchor != e.caret)
                moveCaret(hwnd, e.selStart(), false);
            else
                moveCaret(hwnd, e.caret > 0 ? e.caret - 1 : 0, shift);
            break;
        case VK_RIGHT:
            if (ctrl)
                moveCaret(hwnd, nextWordStart(t, e.caret), shift);
            else if (!shift && e.anchor != e.caret)
                moveCaret(hwnd, e.selEnd(), false);
            else
                moveCaret(hwnd, e.caret < t.size() ? e.caret + 1 : t.size(), shift);
            break;
        case VK_HOME:
            moveCaret(hwnd, 0, shift);
            break;
        case VK_END:
            moveCaret(hwnd, t.size(), shift);
            break;
        case VK_DELETE:
            if (shift && !ctrl) {
                SendMessageW(hwnd, WM_CUT, 0, 0);
            } else if (!readOnly(*w)) {
                if (e.anchor == e.caret && e.caret < t.size()) select(hwnd, e.caret, e.caret + 1);
                replaceSelection(hwnd, L"", true, false);
            }
            break;
        case VK_BACK:
            if (!readOnly(*w)) {
                if (e.anchor == e.caret && e.caret > 0) select(hwnd, e.caret - 1, e.caret);
                replaceSelection(hwnd, L"", true, false);
            }
            break;
        case VK_INSERT:
            if (ctrl && !shift) SendMessageW(hwnd, WM_COPY, 0, 0);
            if (shift && !ctrl) SendMessageW(hwnd, WM_PASTE, 0, 0);
            break;
        case VK_APPS:
            showMenu(hwnd, MAKELPARAM(0xFFFF, 0xFFFF));
            break;
        case VK_F10:
            if (shift && !ctrl) showMenu(hwnd, MAKELPARAM(0xFFFF, 0xFFFF));
            break;
        default:
            if (!ctrl || shift) break;
            switch (vk) {
                case 'A': select(hwnd, 0, t.size()); break;
                case 'C': SendMessageW(hwnd, WM_COPY, 0, 0); break;
                case 'V': SendMessageW(hwnd, WM_PASTE, 0, 0); break;
                case 'X': SendMessageW(hwnd, WM_CUT, 0, 0); break;
                case 'Z': SendMessageW(hwnd, WM_UNDO, 0, 0); break;
                default: break;
            }
            break;
    }
}

void typed(HWND hwnd, wchar_t ch) {
    const Window* w = find(hwnd);
    // Tab, Enter, Esc, Backspace and the Ctrl letters come as keys: no control character is text.
    if (w == nullptr || readOnly(*w) || ch < 0x20 || ch == 0x7F) return;
    enter(hwnd, std::wstring(1, ch), true);
}

void buttonDown(HWND hwnd, WPARAM keys, LPARAM point) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    Window* w = find(hwnd);
    if (w == nullptr) return;
    const size_t at = pointToChar(hwnd, point);
    if (keys & MK_SHIFT)
        moveCaret(hwnd, at, true);
    else
        select(hwnd, at, at);
    if ((w = find(hwnd)) == nullptr) return;
    w->edit.selecting = true;
    w->edit.selectingWords = false;
    w->edit.selectFrom = w->edit.anchor;
}

void doubleClick(HWND hwnd, LPARAM point) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    size_t from, to;
    wordAt(w->text, pointToChar(hwnd, point), from, to);
    select(hwnd, from, to);
    if ((w = find(hwnd)) == nullptr) return;
    w->edit.selecting = true;
    w->edit.selectingWords = true;
    w->edit.wordFrom = from;
    w->edit.wordTo = to;
}

// A drag after a double click grows the selection by whole words, as on Windows.
void drag(HWND hwnd, LPARAM point) {
    Window* w = find(hwnd);
    if (w == nullptr || !w->edit.selecting) return;
    const size_t at = pointToChar(hwnd, point);
    const EditState& e = w->edit;
    if (!e.selectingWords) {
        select(hwnd, e.selectFrom, at);
        return;
    }
    size_t from, to;
    wordAt(w->text, at, from, to);
    if (at < e.wordFrom)
        select(hwnd, e.wordTo, from);
    else
        select(hwnd, e.wordFrom, to > e.wordTo ? to : e.wordTo);
}

// The X11 primary selection: a middle click pastes what was last selected where it clicks.
void pastePrimary(HWND hwnd, LPARAM point) {
    const Window* w = find(hwnd);
    if (w == nullptr || readOnly(*w)) return;
    std::wstring text;
    if (!view::current().primarySelection(text)) return;
    text = pastable(*w, text);
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (find(hwnd) == nullptr || text.empty()) return;
    const size_t at = pointToChar(hwnd, point);
    select(hwnd, at, at);
    enter(hwnd, text, false);
}

}  // namespace

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    EditState& e = w->edit;
    switch (message) {
        case WM_CREATE:
            e = EditState{};
            return 0;
        case WM_SETTEXT: {
            // New text shows from its start, with nothing to undo.
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text != nullptr ? text : L"";
            const size_t limit = e.limit;
            e = EditState{};
            e.limit = limit;
            changed(hwnd);
            return TRUE;
        }
        case WM_CHAR:
        case WM_IME_CHAR:
            typed(hwnd, static_cast<wchar_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            keyDown(hwnd, static_cast<UINT>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            buttonDown(hwnd, wParam, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            doubleClick(hwnd, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (wParam & MK_LBUTTON) drag(hwnd, lParam);
            return 0;
        case WM_LBUTTONUP:
            if (e.selecting) {
                e.selecting = false;
                view::current().selectionChanged(hwnd);  // the drag's selection is now whole
            }
            return 0;
        case WM_MBUTTONUP:
            pastePrimary(hwnd, lParam);
            return 0;
        case WM_CONTEXTMENU:
            showMenu(hwnd, lParam);
            return 0;
        case WM_SETFOCUS:
            view::current().selectionChanged(hwnd);
            notifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            e.selecting = false;
            notifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case EM_GETSEL: {
            const auto from = static_cast<DWORD>(e.selStart()), to = static_cast<DWORD>(e.selEnd());
            if (auto* p = reinterpret_cast<DWORD*>(wParam)) *p = from;
            if (auto* p = reinterpret_cast<DWORD*>(lParam)) *p = to;
            return from > 0xFFFF || to > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(from, to));
        }
        case EM_SETSEL: {
            const auto from = static_cast<INT_PTR>(wParam);
            const auto to = static_cast<INT_PTR>(lParam);
            const size_t n = w->text.size();
            if (from == -1) {
                select(hwnd, e.caret, e.caret);  // -1 takes the selection away and leaves the caret
            } else {
                const size_t f = from < 0 ? n : static_cast<size_t>(from);
                const size_t t = to < 0 ? n : static_cast<size_t>(to);
                select(hwnd, f, t);  // the caret goes to the end given, whichever way round
            }
            return 0;
        }
        case EM_REPLACESEL: {
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            replaceSelection(hwnd, text != nullptr ? text : L"", wParam != 0, false);
            return 0;
        }
        case EM_LIMITTEXT:
            // 0 asks for as much as a single-line edit can hold.
            e.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(e.limit);
        case EM_CANUNDO:
            return e.canUndo ? TRUE : FALSE;
        case EM_UNDO:
        case WM_UNDO:
            return !readOnly(*w) && undo(hwnd) ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            e.canUndo = false;
            e.undoText.clear();
            return 0;
        case EM_SETREADONLY:
            w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~static_cast<DWORD>(ES_READONLY));
            return TRUE;
        case EM_CHARFROMPOS:
            return static_cast<LRESULT>(pointToChar(hwnd, lParam) & 0xFFFF);
        case WM_COPY:
            if (e.anchor != e.caret) writeClipboardText(hwnd, selectedText(*w));
            return 0;
        case WM_CUT:
            if (readOnly(*w) || e.anchor == e.caret) return 0;
            if (writeClipboardText(hwnd, selectedText(*w))) replaceSelection(hwnd, L"", true, false);
            return 0;
        case WM_CLEAR:
            if (!readOnly(*w)) replaceSelection(hwnd, L"", true, false);
            return 0;
        case WM_PASTE: {
            std::wstring text;
            if (!readOnly(*w) && readClipboardText(hwnd, text)) paste(hwnd, text);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace user32
