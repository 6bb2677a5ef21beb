// The built-in control classes: BUTTON (push buttons, group boxes, check boxes), EDIT and STATIC.
#include "user32/input.h"
#include "user32/internal.h"

namespace user32 {

namespace {

DWORD buttonType(const Window& w) { return w.style & BS_TYPEMASK; }

bool controlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool shiftDown() { return GetKeyState(VK_SHIFT) < 0; }

unsigned currentModifiers() {
    return (shiftDown() ? input::kShift : 0) | (controlDown() ? input::kControl : 0) |
           (GetKeyState(VK_MENU) < 0 ? input::kAlt : 0);
}

void clickButton(HWND hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr || !w->enabled || buttonType(*w) == BS_GROUPBOX) return;
    if (buttonType(*w) == BS_AUTOCHECKBOX)
        SendMessageW(hwnd, BM_SETCHECK, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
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

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    const bool readOnly = (w->style & ES_READONLY) != 0;
    switch (message) {
        case WM_CHAR: {
            const auto ch = static_cast<wchar_t>(wParam);
            if (!readOnly && ch >= 0x20 && ch != 0x7F) view::current().editChar(hwnd, ch);
            return 0;
        }
        case WM_KEYDOWN: {
            const UINT vk = static_cast<UINT>(wParam);
            bool apply = false;
            switch (vk) {
                case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
                    apply = true;  // moving and selecting work in a read-only field too
                    break;
                case VK_BACK: case VK_DELETE:
                    apply = !readOnly;
                    break;
                case 'A': case 'C':
                    apply = controlDown();
                    break;
                case 'V': case 'X': case 'Z':
                    apply = controlDown() && !readOnly;
                    break;
                default:
                    break;
            }
            if (apply) view::current().editKey(hwnd, vk, currentModifiers());
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_STATIC;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace user32
