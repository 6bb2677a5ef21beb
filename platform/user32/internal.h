// What the parts of the window model share among themselves (not seen by backends or the program).
#pragma once

#include <memory>
#include <string>

#include "user32/model.h"
#include "user32/view.h"

namespace user32 {

// Adds a record to the window table and gives it its handle.
HWND addWindow(std::unique_ptr<Window> window);

// Moves the keyboard focus; fromView is true when the view already shows it there.
HWND moveFocus(HWND hwnd, bool fromView);

// The shift, control and alt state of the last key event, for GetKeyState.
void setModifierState(unsigned modifiers);

// Window procedures of the built-in classes.
LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ProgressWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A class name as CreateWindowExW compares it: a predefined class's atom (0x80 to 0x85, as
// dialog templates give them) becomes its name, and case is folded. The one place names fold.
std::wstring foldedClassName(LPCWSTR name);

// The font record for a face, size and weight; the same values give the same handle.
HFONT fontFor(const std::wstring& face, int pointSize, int weight);

// Resources of the module.
const res::Dialog* findDialogTemplate(HINSTANCE instance, LPCWSTR name);
bool bitmapSize(WORD id, int& width, int& height);

// Text through the clipboard, as a control reads and writes it (open, read or empty and set,
// close); false when the clipboard is busy or holds no text.
bool readClipboardText(HWND owner, std::wstring& text);
bool writeClipboardText(HWND owner, const std::wstring& text);

// The window thread waits for input (GetMessageW, MsgWaitForMultipleObjects): a message that
// another thread posts meanwhile wakes it.
void setWaitingForInput(bool waiting);

// Empties the queue and forgets a posted quit.
void resetQueue();

// Rounds a * b / c to the nearest, as MulDiv does for the positive values used here.
inline int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

}  // namespace user32
