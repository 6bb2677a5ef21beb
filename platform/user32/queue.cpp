// The thread's message queue, key translation, accelerators, and the entry points by which a
// view reports a person's input.
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "user32/input.h"
#include "user32/internal.h"
#include "user32/wait.h"

namespace user32 {

namespace {

// Posted messages come before a person's input, as on Windows: the WM_CHAR that TranslateMessage
// posts for a key is taken before the next key.
struct Queue {
    std::deque<MSG> messages;
    std::deque<MSG> input;
    bool quitPosted = false;
    int quitCode = 0;
    unsigned modifiers = 0;
};

Queue& queue() {
    static Queue q;
    return q;
}

// Messages posted by other threads (a worker that is done) wait here, under a lock, until the
// window thread next looks at its queue; only the window thread touches the window table. A
// waiting window thread is woken; one that is not waiting finds them when it next looks.
struct Inbox {
    std::mutex lock;
    std::deque<MSG> messages;
    bool waiting = false;  // the window thread waits for input and may be woken
};

Inbox& inbox() {
    static Inbox i;
    return i;
}

// The thread that takes messages: the window thread. Before it has taken any, every poster is
// taken for it.
std::atomic<std::thread::id> g_windowThread{};

bool onWindowThread() {
    const std::thread::id owner = g_windowThread.load();
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void takeInbox() {
    std::deque<MSG> arrived;
    {
        std::lock_guard guard(inbox().lock);
        arrived.swap(inbox().messages);
    }
    // A message for a window that went meanwhile is dropped, as Windows drops it.
    for (const MSG& m : arrived)
        if (m.hwnd == nullptr || find(m.hwnd) != nullptr) queue().messages.push_back(m);
}

DWORD tickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Key messages carry, above the 32 bits that Windows defines for their lParam, the typed character
// (so that TranslateMessage can make WM_CHAR without a keyboard layout of its own) and the
// modifiers held when the key was struck (so that GetKeyState answers for the message being
// handled, however many keys wait behind it).
constexpr int kCharShift = 32;
constexpr unsigned long long kCharMask = 0x1FFFFFull << kCharShift;
constexpr int kModifierShift = 56;
constexpr unsigned long long kMarked = 1ull << 63;  // the modifier bits are present
constexpr LPARAM kAltBit = 1L << 29;

bool isKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_CHAR ||
           m == WM_SYSCHAR;
}

// The state of the keyboard moves on as each key message is taken from the queue.
void takeModifiers(const MSG& m) {
    const auto bits = static_cast<unsigned long long>(m.lParam);
    if (isKeyMessage(m.message) && (bits & kMarked)) setModifierState(static_cast<unsigned>((bits >> kModifierShift) & 7));
}

bool matchesFilter(const MSG& m, HWND hwnd, UINT low, UINT high) {
    if (hwnd != nullptr && m.hwnd != hwnd && topLevelOf(m.hwnd) != hwnd) return false;
    if (low == 0 && high == 0) return true;
    return m.message >= low && m.message <= high;
}

bool takeFrom(std::deque<MSG>& from, MSG* out, HWND hwnd, UINT low, UINT high, bool remove) {
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!matchesFilter(*it, hwnd, low, high)) continue;
        *out = *it;
        if (remove) {
            from.erase(it);
            takeModifiers(*out);
        }
        return true;
    }
    return false;
}

bool enabledForInput(HWND hwnd);

// A person's input goes to a window only if it takes input when the program comes to it: what
// was struck while a command ran is dropped once a modal dialog has disabled its window.
void dropInputForDisabledWindows() {
    auto& input = queue().input;
    std::erase_if(input, [](const MSG& m) { return !enabledForInput(m.hwnd); });
}

bool takeMessage(MSG* out, HWND hwnd, UINT low, UINT high, bool remove) {
    auto& q = queue();
    g_windowThread.store(std::this_thread::get_id());
    takeInbox();
    if (takeFrom(q.messages, out, hwnd, low, high, remove)) return true;
    dropInputForDisabledWindows();
    if (takeFrom(q.input, out, hwnd, low, high, remove)) return true;
    if (q.quitPosted && (low == 0 && high == 0 ? true : (WM_QUIT >= low && WM_QUIT <= high))) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        out->time = tickCount();
        if (remove) q.quitPosted = false;
        return true;
    }
    return false;
}

void postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = tickCount();
    queue().input.push_back(m);
}

bool enabledForInput(HWND hwnd) {
    for (Window* w = find(hwnd); w != nullptr; w = find(w->parent))
        if (!w->enabled) return false;
    return find(hwnd) != nullptr;
}

}  // namespace

void resetQueue() {
    auto& q = queue();
    q.messages.clear();
    q.input.clear();
    q.quitPosted = false;
    q.quitCode = 0;
    q.modifiers = 0;
    std::lock_guard guard(inbox().lock);
    inbox().messages.clear();
}

void setModifierState(unsigned modifiers) { queue().modifiers = modifiers; }

void setWaitingForInput(bool waiting) {
    std::lock_guard guard(inbox().lock);
    inbox().waiting = waiting;
}

}  // namespace user32

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = user32::tickCount();
    if (!user32::onWindowThread()) {
        std::lock_guard guard(user32::inbox().lock);
        user32::inbox().messages.push_back(m);
        if (user32::inbox().waiting) view::current().wake();
        return TRUE;
    }
    if (hwnd != nullptr && user32::find(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    user32::queue().messages.push_back(m);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto& q = user32::queue();
    q.quitPosted = true;
    q.quitCode = exitCode;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT low, UINT high) {
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    user32::setWaitingForInput(true);
    while (!user32::takeMessage(msg, hwnd, low, high, true)) view::current().waitForInput();
    user32::setWaitingForInput(false);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT removeFlags) {
    if (msg == nullptr) return FALSE;
    return user32::takeMessage(msg, hwnd, low, high, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const auto bits = static_cast<unsigned long long>(msg->lParam);
    const auto ch = static_cast<wchar_t>((bits & user32::kCharMask) >> user32::kCharShift);
    if (ch == 0) return FALSE;
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    PostMessageW(msg->hwnd, charMessage, static_cast<WPARAM>(ch), static_cast<LPARAM>(bits & ~user32::kCharMask));
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

short GetKeyState(int vk) {
    const unsigned mods = user32::queue().modifiers;
    bool down = false;
    switch (vk) {
        case VK_SHIFT: down = mods & user32::input::kShift; break;
        case VK_CONTROL: down = mods & user32::input::kControl; break;
        case VK_MENU: down = mods & user32::input::kAlt; break;
        default: break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL accel, LPMSG msg) {
    if (hwnd == nullptr || accel == nullptr || msg == nullptr) return 0;
    const auto* table = reinterpret_cast<const res::AccelTable*>(accel);
    if (!res::programResources().gaveAccelerators(table)) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const UINT m = msg->message;
    const bool alt = (msg->lParam & user32::kAltBit) != 0;
    for (size_t i = 0; i < table->count; ++i) {
        const ACCEL& a = table->entries[i];
        bool hit = false;
        if (a.fVirt & FVIRTKEY) {
            if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && msg->wParam == a.key) {
                const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
                hit = shift == ((a.fVirt & FSHIFT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) &&
                      alt == ((a.fVirt & FALT) != 0);
            }
        } else if ((m == WM_CHAR || m == WM_SYSCHAR) && msg->wParam == a.key) {
            // A character accelerator: with FALT it takes the character typed with Alt held.
            hit = ((a.fVirt & FALT) != 0) == (m == WM_SYSCHAR);
        }
        if (hit) {
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

namespace user32::input {

void click(HWND control) {
    if (enabledForInput(control)) postInput(control, BM_CLICK, 0, 0);
}

void key(HWND topLevel, UINT vk, unsigned modifiers, wchar_t ch, bool down) {
    Window* top = find(topLevel);
    if (top != nullptr && !top->enabled && down && vk == VK_F4 && (modifiers & kAlt) && busyCursorShown()) {
        // Alt+F4 on a window disabled by the program's own work is a close request all the same.
        PostMessageW(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (top == nullptr || !top->enabled) return;
    HWND target = topLevel;
    if (Window* f = find(top->focus); f != nullptr && f->parent == topLevel && enabledForInput(top->focus))
        target = top->focus;
    const bool alt = modifiers & kAlt;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1;
    if (alt) lParam |= kAltBit;
    if (!down) lParam |= (1L << 30) | (1L << 31);
    auto bits = static_cast<unsigned long long>(lParam) | kMarked |
                (static_cast<unsigned long long>(modifiers & 7) << kModifierShift);
    if (down && ch != 0) bits |= (static_cast<unsigned long long>(ch) << kCharShift) & kCharMask;
    postInput(target, message, vk, static_cast<LPARAM>(bits));
}

void closeRequest(HWND topLevel) {
    if (enabledForInput(topLevel)) postInput(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
    // A window that the program disabled while it works, under the wait cursor, still hears that
    // the person (or the session) wants it closed: the busy command sees it and stops.
    else if (find(topLevel) != nullptr && busyCursorShown()) PostMessageW(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void activated(HWND topLevel) {
    // Windows sends WM_ACTIVATE; here it comes through the queue, so that the window's procedure
    // runs from the program's own loop, never from inside the view's event handling. A disabled
    // window is not activated (its modal dialog is, in its place).
    if (enabledForInput(topLevel)) PostMessageW(topLevel, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
}

void mouse(HWND control, UINT message, int x, int y, WPARAM keys) {
    if (enabledForInput(control))
        postInput(control, message, keys, MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
}

void contextMenu(HWND control, int screenX, int screenY) {
    if (enabledForInput(control))
        postInput(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
                  MAKELPARAM(static_cast<WORD>(static_cast<short>(screenX)), static_cast<WORD>(static_cast<short>(screenY))));
}

void composed(HWND control, const std::wstring& text) {
    if (!enabledForInput(control)) return;
    for (wchar_t ch : text) postInput(control, WM_IME_CHAR, static_cast<WPARAM>(ch), 1);
}

void focusIn(HWND control) {
    if (find(control) != nullptr) moveFocus(control, true);
}

}  // namespace user32::input
