// The clipboard of user32, over the view's clipboard (the desktop's under Qt, one in memory on the
// null view), and the movable memory blocks that clipboard data travels in. Text is the one
// format the program and its edit controls trade: CF_UNICODETEXT.
#include <cstring>
#include <map>
#include <memory>

#include "user32/internal.h"

namespace user32 {

namespace {

struct Block {
    std::unique_ptr<BYTE[]> bytes;
    SIZE_T size = 0;
    unsigned locks = 0;
};

// Every live block by its handle. The handle is the block's own address, as a fixed block's is
// on Windows; a program that locks a movable block before use (as it must) cannot tell.
std::map<HGLOBAL, Block>& blocks() {
    static std::map<HGLOBAL, Block> all;
    return all;
}

Block* blockOf(HGLOBAL handle) {
    auto it = blocks().find(handle);
    return it == blocks().end() ? nullptr : &it->second;
}

struct Clipboard {
    bool open = false;
    HWND openedBy = nullptr;
    bool emptied = false;        // EmptyClipboard since it was opened, and nothing set yet
    HWND owner = nullptr;        // the window that last emptied it, as GetClipboardOwner gives it
    HGLOBAL given = nullptr;     // what SetClipboardData handed over: the clipboard's to free
    HGLOBAL fetched = nullptr;   // what GetClipboardData last made: the clipboard's to free
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

void release(HGLOBAL& handle) {
    if (handle != nullptr) blocks().erase(handle);
    handle = nullptr;
}

bool requireOpen() {
    if (clipboard().open) return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

// The text of a CF_UNICODETEXT block: up to its first terminator, or the whole block.
std::wstring textOf(const Block& b) {
    const size_t count = b.size / sizeof(WCHAR);
    const auto* chars = reinterpret_cast<const WCHAR*>(b.bytes.get());
    size_t n = 0;
    while (n < count && chars[n] != L'\0') ++n;
    return std::wstring(chars, n);
}

}  // namespace

bool readClipboardText(HWND owner, std::wstring& text) {
    if (!OpenClipboard(owner)) return false;
    bool got = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(WCHAR)));
            got = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return got;
}

bool writeClipboardText(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return false;
    bool done = false;
    if (EmptyClipboard()) {
        const SIZE_T bytes = (text.size() + 1) * sizeof(WCHAR);
        if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (auto* chars = static_cast<WCHAR*>(GlobalLock(data))) {
                std::memcpy(chars, text.c_str(), bytes);
                GlobalUnlock(data);
                done = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
            }
            if (!done) GlobalFree(data);
        }
    }
    CloseClipboard();
    return done;
}

}  // namespace user32

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    user32::Block b;
    // A block of no bytes still has an address of its own.
    b.bytes.reset(new (std::nothrow) BYTE[bytes > 0 ? bytes : 1]);
    if (!b.bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT) std::memset(b.bytes.get(), 0, bytes > 0 ? bytes : 1);
    b.size = bytes;
    auto handle = static_cast<HGLOBAL>(b.bytes.get());
    user32::blocks().emplace(handle, std::move(b));
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
    user32::Block* b = user32::blockOf(handle);
    if (b == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++b->locks;
    return b->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    user32::Block* b = user32::blockOf(handle);
    if (b == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks > 0) --b->locks;
    if (b->locks == 0) SetLastError(ERROR_SUCCESS);
    return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (user32::blockOf(handle) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    user32::blocks().erase(handle);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    user32::Block* b = user32::blockOf(handle);
    if (b == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

BOOL OpenClipboard(HWND owner) {
    auto& c = user32::clipboard();
    if (owner != nullptr && user32::find(owner) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (c.open && c.openedBy != owner) {
        SetLastError(ERROR_ACCESS_DENIED);  // another window has it open
        return FALSE;
    }
    c.open = true;
    c.openedBy = owner;
    c.emptied = false;
    return TRUE;
}

BOOL CloseClipboard(void) {
    if (!user32::requireOpen()) return FALSE;
    auto& c = user32::clipboard();
    // Emptied and given nothing: the desktop's clipboard is left empty too.
    if (c.emptied) view::current().setClipboardText(L"");
    c.open = false;
    c.openedBy = nullptr;
    c.emptied = false;
    return TRUE;
}

BOOL EmptyClipboard(void) {
    if (!user32::requireOpen()) return FALSE;
    auto& c = user32::clipboard();
    user32::release(c.given);
    user32::release(c.fetched);
    c.emptied = true;
    c.owner = c.openedBy;
    return TRUE;
}

// The window that emptied the clipboard last, as long as what it put there is still the desktop's
// clipboard: once another program copies something, the clipboard is not this process's (that
// program's window has no handle here, and null says so).
HWND GetClipboardOwner(void) {
    auto& c = user32::clipboard();
    if (c.owner == nullptr || user32::find(c.owner) == nullptr || !view::current().ownsClipboard()) return nullptr;
    return c.owner;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!user32::requireOpen()) return nullptr;
    // Delayed rendering (no data yet) and other formats are not kept here.
    if (format != CF_UNICODETEXT || data == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    const user32::Block* b = user32::blockOf(data);
    if (b == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& c = user32::clipboard();
    view::current().setClipboardText(user32::textOf(*b));
    if (c.given != data) user32::release(c.given);
    c.given = data;
    c.emptied = false;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!user32::requireOpen()) return nullptr;
    auto& c = user32::clipboard();
    std::wstring text;
    // Text beyond the limit is given up on, as the view gives it up on the way.
    if (format != CF_UNICODETEXT || c.emptied || !view::current().clipboardText(text) ||
        text.size() > view::kClipboardTextLimit) {
        SetLastError(ERROR_SUCCESS);
        return nullptr;
    }
    user32::release(c.fetched);
    const SIZE_T bytes = (text.size() + 1) * sizeof(WCHAR);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (data == nullptr) return nullptr;
    std::memcpy(user32::blockOf(data)->bytes.get(), text.c_str(), bytes);
    c.fetched = data;
    return data;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    std::wstring text;
    return format == CF_UNICODETEXT && view::current().clipboardText(text) ? TRUE : FALSE;
}
