// The window table and the window calls of user32: classes, creation, destruction, showing,
// enabling, focus, texts and message sending.
#include <algorithm>
#include <cassert>
#include <cwctype>
#include <map>

#include <unistd.h>

#include "common/seams.h"
#include "common/utf8.h"
#include "testing.h"
#include "user32/internal.h"

namespace user32 {

namespace {

// Keeps each window as a record in one table keyed by handle, and runs the window procedures by
// sending them messages. CreateWindowExW builds a record from a registered class, adds it to the
// table and only then sends WM_NCCREATE and WM_CREATE; DestroyWindow sends WM_DESTROY and
// WM_NCDESTROY before it erases anything. Changes to text, focus, visibility and enabling go into
// the record first and to view::current() after it, so the view finds the model up to date. A
// procedure runs inside SendMessageW and may destroy windows, so look a Window up again with find
// after a message.
struct WindowTable {
    // The table owns the records: erasing an entry frees its Window, and pointers that find gave
    // for it are dead from then on.
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;   // creation order
    uintptr_t nextHandle = 0x10010;  // handles are never reused within a run
    HWND focus = nullptr;
};

WindowTable& table() {
    static WindowTable t;
    return t;
}

struct WindowClass {
    std::wstring name;  // folded
    std::wstring shownName;  // as registered, for GetClassNameW
    UINT style;
    WNDPROC proc;
    HICON icon;
    HICON iconSmall;
    WORD menuId;
    Kind kind;
};

// The predefined classes come first, registered before any window is made, as the system's are.
std::vector<WindowClass>& classes() {
    // Only ever append here: a class's position is its atom less 0xC000, so removing or reordering
    // entries would make atoms already handed out name other classes.
    static std::vector<WindowClass> registered = [] {
        std::vector<WindowClass> system;
        // The names given here must be strings. For an atom outside 0x80 to 0x85, foldedClassName
        // calls classes(), which would enter this static again while it is still being
        // initialised.
        const auto add = [&](LPCWSTR name, WNDPROC proc, Kind kind) {
            system.push_back({foldedClassName(name), name, 0, proc, nullptr, nullptr, 0, kind});
        };
        add(L"Button", ButtonWndProc, Kind::Button);
        add(L"Edit", EditWndProc, Kind::Edit);
        add(L"Static", StaticWndProc, Kind::Static);
        add(PROGRESS_CLASSW, ProgressWndProc, Kind::Progress);
        return system;
    }();
    return registered;
}

// Takes a string or an atom, since both fold to the stored name. The result points into the
// vector, so it must not be kept across a RegisterClassExW, which may move the entries.
const WindowClass* findClass(LPCWSTR name) {
    if (name == nullptr) return nullptr;
    const std::wstring folded = foldedClassName(name);
    for (const auto& c : classes())
        if (c.name == folded) return &c;
    return nullptr;
}

// An HFONT is the address of a Font held here. The unique_ptr keeps that address fixed while the
// vector grows, and nothing is removed, so a handle stays good for the whole run.
std::vector<std::unique_ptr<Font>>& fonts() {
    static std::vector<std::unique_ptr<Font>> all;
    return all;
}

// For calls that must report a bad handle: find alone leaves the last error as it was.
Window* checked(HWND hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

bool isTopLevel(const Window& w) { return w.parent == nullptr; }

}  // namespace

Window* find(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    auto& windows = table().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// Climbs parent links only, never owner links, so a dialog owned by another window is its own top
// level. An unknown handle gives null.
HWND topLevelOf(HWND hwnd) {
    Window* w = find(hwnd);
    while (w != nullptr && w->parent != nullptr) w = find(w->parent);
    return w != nullptr ? w->handle : nullptr;
}

// Returns a copy, so a caller can destroy windows while it walks the list.
std::vector<HWND> topLevelWindows() { return table().topLevels; }

std::wstring foldedClassName(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) {
        // The atoms that dialog templates use for the predefined classes.
        static const wchar_t* const kAtoms[] = {L"BUTTON", L"EDIT", L"STATIC", L"LISTBOX", L"SCROLLBAR", L"COMBOBOX"};
        const auto atom = reinterpret_cast<ULONG_PTR>(name);
        // For example, 0x81 gives index 1, EDIT. The last three names have no predefined class
        // above, so findClass returns null for them unless the program registers one.
        if (atom >= 0x80 && atom <= 0x85) return kAtoms[atom - 0x80];
        // A registered class's own atom.
        const auto& all = classes();
        // The size check keeps an atom that was never handed out from reading past the end; it
        // falls through to the empty name.
        if (atom >= 0xC000 && atom - 0xC000 < all.size()) return all[atom - 0xC000].name;
        return {};
    }
    std::wstring folded(name);
    // Folding to upper case makes lookups ignore case: "edit" and "Edit" both become "EDIT".
    for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return folded;
}

// Equal face, size and weight give the same handle, so repeated requests add no fonts. The face is
// compared exactly, case included.
HFONT fontFor(const std::wstring& face, int pointSize, int weight) {
    for (const auto& f : fonts())
        if (f->face == face && f->pointSize == pointSize && f->weight == weight) return reinterpret_cast<HFONT>(f.get());
    fonts().push_back(std::make_unique<Font>(Font{face, pointSize, weight}));
    return reinterpret_cast<HFONT>(fonts().back().get());
}

// Compares the handle with the known fonts before anything is dereferenced, so a null or foreign
// handle gives null.
const Font* fontOf(HFONT font) {
    for (const auto& f : fonts())
        if (reinterpret_cast<HFONT>(f.get()) == font) return f.get();
    return nullptr;
}

// Takes ownership and assigns the handle. A parent, if set, must be in the table already, as it is
// dereferenced unchecked; CreateWindowExW checks it beforehand.
HWND addWindow(std::unique_ptr<Window> window) {
    auto& t = table();
    HWND handle = reinterpret_cast<HWND>(t.nextHandle);
    t.nextHandle += 4;
    window->handle = handle;
    // Read before the move below, which leaves the local pointer empty.
    const bool top = window->parent == nullptr;
    if (!top) find(window->parent)->children.push_back(handle);
    t.windows.emplace(handle, std::move(window));
    if (top) t.topLevels.push_back(handle);
    return handle;
}

// Returns the window that had the focus, or null. A null hwnd just takes the focus away.
HWND moveFocus(HWND hwnd, bool fromView) {
    auto& t = table();
    // A stored handle whose window has gone counts as no focus, so no WM_KILLFOCUS is sent to it.
    HWND old = find(t.focus) != nullptr ? t.focus : nullptr;
    if (hwnd == old) return old;
    // Stored before the messages go out, so a procedure that calls GetFocus while handling them
    // sees the new window.
    t.focus = hwnd;
    if (Window* w = find(hwnd)) {
        // The top-level window remembers which of its controls had the focus last; focus on the
        // top-level window itself leaves that memory alone.
        if (Window* top = find(topLevelOf(hwnd)); top != nullptr && top != w) top->focus = hwnd;
    }
    if (old != nullptr) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // Looked up again because the WM_KILLFOCUS handler may have destroyed the window that was to
    // get the focus.
    if (hwnd != nullptr && find(hwnd) != nullptr) {
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        // A move that began in the view is not reported back to it.
        if (!fromView) view::current().focusChanged(hwnd);
    }
    return old;
}

}  // namespace user32

using user32::Window;
using user32::find;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (platform::seams::fails("RegisterClassExW")) return 0;
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpfnWndProc == nullptr ||
        wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The comparison is folded and covers the predefined classes, so registering "BUTTON" is
    // refused too.
    if (user32::findClass(wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Only a numeric menu name is kept; a menu named by a string is recorded as 0.
    const WORD menu = (wc->lpszMenuName != nullptr && IS_INTRESOURCE(wc->lpszMenuName))
                          ? static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wc->lpszMenuName))
                          : 0;
    auto& all = user32::classes();
    all.push_back({user32::foldedClassName(wc->lpszClassName), wc->lpszClassName, wc->style, wc->lpfnWndProc,
                   wc->hIcon, wc->hIconSm, menu, user32::Kind::Frame});
    // The first class a program registers is the fifth entry, so it gets 0xC000 + 5 - 1 = 0xC004,
    // which foldedClassName maps back to all[4].
    return static_cast<ATOM>(0xC000 + all.size() - 1);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (platform::seams::fails("CreateWindowExW")) return nullptr;
    const user32::WindowClass* cls = user32::findClass(className);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent != nullptr && find(parent) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && parent == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a child window needs its parent
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->kind = cls->kind;
    w->className = cls->shownName;
    w->wndProc = cls->proc;
    // Visibility and enabling live in their own fields, and GetWindowLongPtrW puts the two bits
    // back. Keeping them here as well would let the two copies drift apart.
    w->style = style & ~(WS_VISIBLE | WS_DISABLED);
    w->exStyle = exStyle;
    w->parent = child ? parent : nullptr;
    // The owner is always a top-level window: if a control is passed as parent, the window that
    // holds it becomes the owner.
    w->owner = child ? nullptr : user32::topLevelOf(parent);
    // For a child window the menu argument carries the control's identifier, which GetDlgItem
    // searches for.
    w->id = child ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
    w->icon = cls->icon;
    w->menuId = cls->menuId;
    w->enabled = !(style & WS_DISABLED);
    w->visible = child && (style & WS_VISIBLE);  // a top-level window shows through ShowWindow below
    // An overlapped window with default placement gets a default size, as the desktop would give it.
    const int cx = width == CW_USEDEFAULT ? 640 : width;
    // The default width decides the height too, and x decides y in the same way. With x and width
    // both CW_USEDEFAULT the rectangle is {0, 0, 640, 480}, whatever y and height say.
    const int cy = width == CW_USEDEFAULT ? 480 : height;
    const int left = x == CW_USEDEFAULT ? 0 : x;
    const int top = x == CW_USEDEFAULT ? 0 : y;
    w->rect = {left, top, left + cx, top + cy};
    // The record must be in the table before the first message, since SendMessageW finds the
    // procedure through it.
    HWND hwnd = user32::addWindow(std::move(w));

    CREATESTRUCTW cs{param, instance, menu, parent, cy, cx, top, left, static_cast<LONG>(style), windowName,
                     className, exStyle};
    const auto create = reinterpret_cast<LPARAM>(&cs);
    // WM_NCCREATE refuses with zero and WM_CREATE with -1. The find between them stops WM_CREATE
    // from going to a window that destroyed itself in the first message.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, create) || find(hwnd) == nullptr ||
        SendMessageW(hwnd, WM_CREATE, 0, create) == -1) {
        if (find(hwnd) != nullptr) DestroyWindow(hwnd);
        // Set after DestroyWindow, whose messages could otherwise overwrite the error.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (find(hwnd) == nullptr) return nullptr;  // the procedure destroyed it while being created
    // A top-level window gets its view now; a control gets one when its window already has one
    // (a dialog's controls are drawn with their dialog, once all exist).
    view::current().create(hwnd);
    // The visible field was left false for a top-level window, so this call both sets it and tells
    // the view.
    if (!child && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr) return FALSE;
    if (w->destroying) return TRUE;  // a procedure asked again while its window goes
    w->destroying = true;
    auto& t = user32::table();
    const bool top = user32::isTopLevel(*w);

    // Walks a copy because each nested DestroyWindow erases from topLevels, and looks each handle
    // up because an earlier one may have taken it along.
    if (top) {
        // Owned windows go first, as they cannot outlive their owner.
        for (HWND other : std::vector<HWND>(t.topLevels))
            if (Window* o = find(other); o != nullptr && o->owner == hwnd) DestroyWindow(other);
    }

    // WM_DESTROY reaches the window before its children; the records go afterwards. A procedure
    // may do anything while it is told, so the records are looked up again after every message.
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    if ((w = find(hwnd)) == nullptr) return TRUE;
    // Copied because a procedure may change the window's own child list during the loop.
    const std::vector<HWND> children = w->children;
    for (HWND child : children) {
        // Marked first, so a DestroyWindow on this child from a procedure returns at once and its
        // record lasts until the common erase below.
        if (Window* c = find(child)) c->destroying = true;
        SendMessageW(child, WM_DESTROY, 0, 0);
    }
    // A control that goes on its own leaves its window's view; with its window, it goes with that.
    const Window* parent = find(w->parent);
    if (find(hwnd) != nullptr && (top || (parent != nullptr && !parent->destroying))) view::current().destroy(hwnd);

    std::vector<HWND> doomed = children;
    // The window goes last, so its children get WM_NCDESTROY before it does.
    doomed.push_back(hwnd);
    for (HWND h : doomed) {
        // The focus is dropped without a WM_KILLFOCUS.
        if (t.focus == h) t.focus = nullptr;
        SendMessageW(h, WM_NCDESTROY, 0, 0);
    }
    if ((w = find(hwnd)) != nullptr)
        if (Window* p = find(w->parent)) std::erase(p->children, hwnd);
    // Erased only after the last message, so SendMessageW can still find each procedure in the
    // loop above.
    for (HWND h : doomed) t.windows.erase(h);
    std::erase(t.topLevels, hwnd);
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr) return FALSE;
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    w->visible = cmdShow != SW_HIDE;
    w->showState = cmdShow == SW_SHOWDEFAULT ? SW_SHOWNORMAL : cmdShow;
    view::current().show(hwnd, w->showState);
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
    // Nothing is waiting to be painted: the view draws the model as it changes.
    return find(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd) { return find(hwnd) != nullptr ? TRUE : FALSE; }

// A control counts as visible only if every parent above it is visible as well; owners are not
// looked at. The last find makes an unknown handle give FALSE, as the loop is then never entered.
BOOL IsWindowVisible(HWND hwnd) {
    for (Window* w = find(hwnd); w != nullptr; w = find(w->parent))
        if (!w->visible) return FALSE;
    return find(hwnd) != nullptr ? TRUE : FALSE;
}

// Looks at the window's own flag only: a control in a disabled dialog still counts as enabled.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = find(hwnd);
    return w != nullptr && w->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr) return FALSE;
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    const bool now = enable != FALSE;
    // WM_ENABLE is sent only on a real change, and the window is looked up afterwards because its
    // procedure may have destroyed it.
    if (w->enabled != now) {
        w->enabled = now;
        SendMessageW(hwnd, WM_ENABLE, now ? TRUE : FALSE, 0);
        if (find(hwnd) != nullptr) view::current().enabledChanged(hwnd);
    }
    return wasDisabled;
}

HWND GetParent(HWND hwnd) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr) return nullptr;
    // A control gives its parent, a top-level window its owner, or null if it has none.
    return w->parent != nullptr ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr || cmd != GW_OWNER) return nullptr;
    return w->owner;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = user32::checked(hwnd);
    return w != nullptr && w->parent != nullptr ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = user32::checked(dialog);
    if (d == nullptr) return nullptr;
    // Searches direct children in the order they were created, so the first of two with the same
    // identifier wins.
    for (HWND child : d->children)
        if (Window* c = find(child); c != nullptr && c->id == id) return child;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

HWND SetFocus(HWND hwnd) {
    if (hwnd != nullptr && user32::checked(hwnd) == nullptr) return nullptr;
    return user32::moveFocus(hwnd, false);
}

HWND GetFocus(void) {
    HWND f = user32::table().focus;
    return find(f) != nullptr ? f : nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG_PTR>((w->style & ~(WS_VISIBLE | WS_DISABLED)) | (w->visible ? WS_VISIBLE : 0) |
                                         (w->enabled ? 0 : WS_DISABLED));
        case GWL_ID:
            return w->id;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (user32::checked(hwnd) == nullptr) return FALSE;
    // Goes through the procedure rather than to the record, so a control class can act on its new
    // text; DefWindowProcW stores it otherwise.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    // Cleared before the checks, so the caller has an empty string even when the handle is bad.
    if (buffer != nullptr && maxCount > 0) buffer[0] = L'\0';
    if (user32::checked(hwnd) == nullptr || buffer == nullptr || maxCount <= 0) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (user32::checked(hwnd) == nullptr) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr || maxCount <= 0) return 0;
    // Gives the name as registered, not as the creator spelled it: a control made as "EDIT"
    // reports "Edit".
    return static_cast<int>(platform::copyTruncated(w->className, buffer, static_cast<size_t>(maxCount)));
}

// The model has no borders or title bar, so the client area is the whole window moved to the
// origin: {10, 20, 110, 70} gives {0, 0, 100, 50}.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = w->rect;
    return TRUE;
}

// Calls the procedure directly, without the queue, and returns its answer. A window that has gone
// gives 0, which a caller can't tell from a procedure's own 0.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = user32::checked(hwnd);
    if (w == nullptr) return 0;
    return w->wndProc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
        case WM_NCCREATE: {
            // The window takes its text from the creation data; a resource ordinal (0xFFFF and a
            // number, as an SS_BITMAP static's template gives it) is no text.
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            LPCWSTR name = cs != nullptr ? cs->lpszName : nullptr;
            w->text = name != nullptr && !IS_INTRESOURCE(name) && name[0] != 0xFFFF ? name : L"";
            return TRUE;
        }
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->font);
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text != nullptr ? text : L"";
            view::current().textChanged(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            return static_cast<LRESULT>(
                platform::copyTruncated(w->text, reinterpret_cast<LPWSTR>(lParam), static_cast<size_t>(wParam)));
        case WM_GETTEXTLENGTH:
            // Counts characters without the terminator, so a buffer for the whole text needs one
            // more.
            return static_cast<LRESULT>(w->text.size());
        // Bit 29 of lParam is set while Alt is held. The command is posted, not sent, so the key's
        // handler returns before the window starts to close.
        case WM_SYSKEYDOWN:
            // Alt+F4 asks the top-level window to close, as the desktop's own shortcut does.
            if (wParam == VK_F4 && (lParam & (1L << 29)))
                PostMessageW(user32::topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are the system's own and are masked off: 0xF063
            // still counts as SC_CLOSE, 0xF060. Sending WM_CLOSE lets a procedure handle it and
            // keep the window.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        // This 0 also answers WM_CREATE, where only -1 would stop the creation.
        default:
            return 0;
    }
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    if (user32::checked(hwnd) == nullptr || paint == nullptr) return nullptr;
    *paint = PAINTSTRUCT{};
    // The view paints for itself; the program draws nothing, so any non-null context will do.
    static int context;
    // Only the address serves as the handle; each window gets the same one.
    paint->hdc = reinterpret_cast<HDC>(&context);
    GetClientRect(hwnd, &paint->rcPaint);
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return find(hwnd) != nullptr ? TRUE : FALSE; }

// Destroys the newest top-level window first until none is left; classes, fonts and the handle
// counter stay. Call it outside window procedures: DestroyWindow returns at once for a window
// already going, and the list would not shrink.
void platform::testing::resetWindows() {
    auto& t = user32::table();
    while (!t.topLevels.empty()) DestroyWindow(t.topLevels.back());
    t.focus = nullptr;
    user32::resetQueue();
}

// Every window belongs to this process and to its one window thread, which is the thread that
// touches windows (a worker never does).
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (user32::find(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId != nullptr) *processId = GetCurrentProcessId();
    return static_cast<DWORD>(::gettid());
}

void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
    (void)idObject;
    (void)idChild;
    if (user32::find(hwnd) != nullptr) view::current().objectEvent(event, hwnd);
}
