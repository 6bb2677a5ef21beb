// The built-in control classes: BUTTON (push buttons, group boxes, check boxes), STATIC and the
// common controls' progress bar. EDIT has a file of its own.
#include <cstdint>

#include "user32/input.h"
#include "user32/internal.h"

namespace user32 {

namespace {

// Window procedures for buttons, static controls and progress bars. Each procedure finds the
// Window behind its handle, keeps the control's state in that record and tells the current view
// when what it draws has to change. Messages a class does not treat itself go to DefWindowProcW. A
// button is pressed by BM_CLICK or by releasing the space bar, and both ways end in clickButton,
// which reports to the parent with WM_COMMAND. The progress messages meet in setRange and setPos,
// which keep the position inside the range.
DWORD buttonType(const Window& w) { return w.style & BS_TYPEMASK; }

// An automatic check box changes its state before the parent hears of the click, so a BN_CLICKED
// handler that asks for the state reads the new one. Group boxes and disabled buttons send
// nothing.
void clickButton(HWND hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr || !w->enabled || buttonType(*w) == BS_GROUPBOX) return;
    if (buttonType(*w) == BS_AUTOCHECKBOX)
        SendMessageW(hwnd, BM_SETCHECK, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    // BM_SETCHECK runs other code, which may destroy the button, so the record is looked up again
    // before its parent and id are read.
    if ((w = find(hwnd)) == nullptr) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// The button that saw the space bar go down, so that its release clicks it.
HWND g_spaceDownOn = nullptr;

}  // namespace

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
        case BM_CLICK:
            clickButton(hwnd);
            return 0;
        case BM_SETCHECK:
            // Setting the state it already has does not reach the view.
            if (w->check != static_cast<UINT>(wParam)) {
                w->check = static_cast<UINT>(wParam);
                view::current().checkChanged(hwnd);
            }
            return 0;
        case BM_GETCHECK:
            return w->check;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) g_spaceDownOn = hwnd;
            return 0;
        case WM_KEYUP:
            // A release counts only on the button that saw the press, so moving the focus with the
            // bar held down clicks neither button. The handle is cleared before the click because
            // the parent's handler can run for long or destroy the button.
            if (wParam == VK_SPACE && g_spaceDownOn == hwnd) {
                g_spaceDownOn = nullptr;
                clickButton(hwnd);
            }
            return 0;
        case WM_GETDLGCODE:
            return DLGC_BUTTON | (buttonType(*w) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const LRESULT made = DefWindowProcW(hwnd, message, wParam, lParam);
            Window* w = find(hwnd);
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (w == nullptr || cs == nullptr || (w->style & SS_TYPEMASK) != SS_BITMAP) return made;
            // A picture static names its bitmap as 0xFFFF and a number, and takes the bitmap's own
            // size, as on Windows.
            if (cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] == 0xFFFF)
                w->bitmapId = static_cast<WORD>(cs->lpszName[1]);
            int width, height;
            // The top left corner stays and only the size changes: a control at left 10 with a
            // bitmap 32 wide ends at 42. Without a known bitmap size the given rectangle stands.
            if (w->bitmapId != 0 && bitmapSize(w->bitmapId, width, height))
                w->rect = {w->rect.left, w->rect.top, w->rect.left + width, w->rect.top + height};
            return made;
        }
        case STM_SETIMAGE: {
            // An icon static shows the icon it is given; the control keeps its template size
            // (SS_REALSIZECONTROL), and the view centres the picture in it.
            Window* w = find(hwnd);
            if (w == nullptr || wParam != IMAGE_ICON || (w->style & SS_TYPEMASK) != SS_ICON) return 0;
            const HICON old = w->image;
            w->image = reinterpret_cast<HICON>(lParam);
            if (old != w->image) view::current().imageChanged(hwnd);
            // The previous icon goes back to the caller and is not destroyed here.
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE: {
            const Window* w = find(hwnd);
            return w != nullptr && wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(w->image) : 0;
        }
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

namespace {

// A position kept within the range, whichever way round the range was given.
int clampToRange(const ProgressState& p, int pos) {
    // A range given as 100 to 0 is sorted to 0 and 100, so a position of 120 becomes 100.
    const int low = p.low < p.high ? p.low : p.high, high = p.low < p.high ? p.high : p.low;
    return pos < low ? low : (pos > high ? high : pos);
}

// The old limits are packed before they are overwritten, 16 bits each, so a limit of 70000 comes
// back as 4464. The new limits must be stored before the position is clamped against them.
LRESULT setRange(HWND hwnd, Window& w, int low, int high) {
    const LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(w.progress.low), static_cast<WORD>(w.progress.high)));
    w.progress.low = low;
    w.progress.high = high;
    w.progress.pos = clampToRange(w.progress, w.progress.pos);
    view::current().progressChanged(hwnd);
    return old;
}

// The position arrives as 64 bits so that a sum of two ints cannot overflow. It is first cut to
// what an int holds, then to the range, and the result is the position before the call.
LRESULT setPos(HWND hwnd, Window& w, long long pos) {
    const int old = w.progress.pos;
    const long long bounded = pos < INT32_MIN ? INT32_MIN : (pos > INT32_MAX ? INT32_MAX : pos);
    w.progress.pos = clampToRange(w.progress, static_cast<int>(bounded));
    if (w.progress.pos != old) view::current().progressChanged(hwnd);
    return old;
}

}  // namespace

LRESULT CALLBACK ProgressWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    ProgressState& p = w->progress;
    switch (message) {
        case WM_CREATE:
            p = ProgressState{};
            return 0;
        case PBM_SETRANGE:
            return setRange(hwnd, *w, LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32:
            return setRange(hwnd, *w, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE:
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = {p.low, p.high};
            // A nonzero wParam asks for the low limit, zero for the high one; the structure is
            // optional.
            return wParam ? p.low : p.high;
        case PBM_SETPOS:
            return setPos(hwnd, *w, static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return setPos(hwnd, *w, static_cast<long long>(p.pos) + static_cast<int>(wParam));
        case PBM_GETPOS:
            return p.pos;
        case PBM_SETSTEP: {
            const int old = p.step;
            p.step = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            // Past the end of the range the bar starts again from its beginning.
            long long next = static_cast<long long>(p.pos) + p.step;
            const long long low = p.low < p.high ? p.low : p.high, high = p.low < p.high ? p.high : p.low;
            // With a range of 0 to 100, 95 plus a step of 10 gives 105 and wraps to 5, while 5
            // with a step of -10 gives -5 and wraps to 95. Adding the span makes a negative
            // remainder positive. Landing exactly on 100 does not wrap, and an empty range skips
            // this, which would divide by zero.
            if (high > low && (next > high || next < low)) next = low + ((next - low) % (high - low) + (high - low)) % (high - low);
            return setPos(hwnd, *w, next);
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace user32
