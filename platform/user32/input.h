// The model's entry points for a person's input. A view backend reports input only through these,
// never by calling a window or dialog procedure itself; each becomes a message in the thread's queue
// (focusIn excepted, which moves the focus where the view already shows it).
#pragma once

#include <string>

#include "win32.h"

namespace user32::input {

// Modifier bits for key().
constexpr unsigned kShift = 1;
constexpr unsigned kControl = 2;
constexpr unsigned kAlt = 4;

// A mouse click on a button (posted as BM_CLICK to it). Ignored for a disabled window.
void click(HWND control);

// A key going down or up in a top-level window: it is addressed to the control that has the
// focus there (or to the window itself), as WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP
// with Alt. ch is the character the key types, or 0; TranslateMessage turns it into WM_CHAR or
// WM_SYSCHAR.
void key(HWND topLevel, UINT vk, unsigned modifiers, wchar_t ch, bool down);

// The close box (or the window manager's close request) of a top-level window.
void closeRequest(HWND topLevel);

// A mouse button or move over a control: WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
// WM_MBUTTONDOWN, WM_MBUTTONUP or WM_MOUSEMOVE at a point of its client area, with the MK_ state
// of the buttons and of Shift and Ctrl. Ignored for a disabled window.
void mouse(HWND control, UINT message, int x, int y, WPARAM keys);

// A request for a window's shortcut menu at a screen point, or at (-1, -1) for the keyboard's.
void contextMenu(HWND control, int screenX, int screenY);

// Text that an input method composed, for the window with the focus: one WM_IME_CHAR a character.
void composed(HWND control, const std::wstring& text);

// A top-level window became the active window of the desktop: WM_ACTIVATE with WA_ACTIVE.
void activated(HWND topLevel);

// The view moved the keyboard focus to this control (for instance by a mouse click into it).
void focusIn(HWND control);

}  // namespace user32::input
