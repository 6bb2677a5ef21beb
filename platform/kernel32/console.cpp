// The console of a program started from a terminal or a script: AttachConsole, GetStdHandle and
// WriteConsoleW over the process's standard descriptors. On Linux standard output is the console.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

#include "common/errors.h"
#include "common/utf8.h"
#include "kernel32/handles.h"
#include "win32.h"

namespace {

std::mutex g_consoleMutex;
bool g_attached = false;
HANDLE g_standard[3] = {nullptr, nullptr, nullptr};

// Whoever started us has a console for us when our output reaches a terminal, when we have a
// controlling terminal (a shell whose output was redirected), or when our output or our errors go
// into a pipe or a file (a script reading them). A desktop launcher gives none of these as a rule: its output
// goes to the journal's socket or to /dev/null, where nobody would read a help text.
bool parentHasConsole() {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat info {};
        if (::isatty(fd) || (::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode))))
            return true;
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    ::close(tty);
    return true;
}

int descriptorOf(DWORD which) {
    switch (which) {
        case STD_INPUT_HANDLE: return STDIN_FILENO;
        case STD_OUTPUT_HANDLE: return STDOUT_FILENO;
        case STD_ERROR_HANDLE: return STDERR_FILENO;
        default: return -1;
    }
}

bool isStandardHandle(HANDLE h) {
    std::lock_guard lock(g_consoleMutex);
    for (HANDLE s : g_standard)
        if (s != nullptr && s == h) return true;
    return false;
}

}  // namespace

BOOL AttachConsole(DWORD dwProcessId) {
    if (dwProcessId != ATTACH_PARENT_PROCESS) return platform::fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard lock(g_consoleMutex);
    if (g_attached) return platform::fail(ERROR_ACCESS_DENIED, FALSE);
    if (!parentHasConsole()) return platform::fail(ERROR_INVALID_HANDLE, FALSE);
    g_attached = true;
    return TRUE;
}

// Each standard descriptor gets one handle, over a copy of it, so that closing the handle leaves
// the process's own descriptor open. A descriptor that is closed has no handle (null), as a
// program that was given none has on Windows.
HANDLE GetStdHandle(DWORD nStdHandle) {
    const int fd = descriptorOf(nStdHandle);
    if (fd < 0) return platform::fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
    std::lock_guard lock(g_consoleMutex);
    HANDLE& slot = g_standard[fd];
    if (slot != nullptr && kernel32::findHandle(slot)) return slot;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) {
        slot = nullptr;
        return nullptr;
    }
    auto file = std::make_shared<kernel32::OpenFile>();
    file->fd = kernel32::Descriptor(copy);
    file->canRead = fd == STDIN_FILENO;
    file->canWrite = fd != STDIN_FILENO;
    slot = kernel32::addHandle(std::move(file));
    return slot;
}

BOOL WriteConsoleW(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                   LPDWORD lpNumberOfCharsWritten, LPVOID /*lpReserved*/) {
    if (lpNumberOfCharsWritten != nullptr) *lpNumberOfCharsWritten = 0;
    if (lpBuffer == nullptr && nNumberOfCharsToWrite != 0) return platform::fail(ERROR_INVALID_PARAMETER, FALSE);
    const auto file = isStandardHandle(hConsoleOutput) ? kernel32::findHandle(hConsoleOutput) : nullptr;
    if (!file || !file->canWrite) return platform::fail(ERROR_INVALID_HANDLE, FALSE);
    const std::string bytes =
        platform::narrow(std::wstring_view(static_cast<const WCHAR*>(lpBuffer), nNumberOfCharsToWrite));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(file->fd.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return platform::failErrno(put < 0 ? errno : EIO, FALSE);
        done += static_cast<size_t>(put);
    }
    if (lpNumberOfCharsWritten != nullptr) *lpNumberOfCharsWritten = nNumberOfCharsToWrite;
    return TRUE;
}

// Narrow text is UTF-8 on this platform.
UINT GetACP(void) { return CP_UTF8; }

// UTF-8 only: the text that goes to a console redirected to a file or a pipe.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar) {
    if (CodePage != CP_UTF8 || lpWideCharStr == nullptr || cbMultiByte < 0 || cchWideChar < -1 ||
        lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)
        return platform::fail(ERROR_INVALID_PARAMETER, 0);
    if (dwFlags != 0) return platform::fail(ERROR_INVALID_FLAGS, 0);
    const size_t length = cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    const std::string bytes = platform::narrow(std::wstring_view(lpWideCharStr, length));
    if (bytes.size() > 0x7FFFFFFF) return platform::fail(ERROR_INSUFFICIENT_BUFFER, 0);
    if (cbMultiByte == 0) return static_cast<int>(bytes.size());
    if (lpMultiByteStr == nullptr || bytes.size() > static_cast<size_t>(cbMultiByte))
        return platform::fail(ERROR_INSUFFICIENT_BUFFER, 0);
    std::memcpy(lpMultiByteStr, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

// UTF-8 only, the inverse: bytes that are not UTF-8 come out as the escaped bytes that the
// layer's names use (U+DC80..U+DCFF), so that no text is lost on the way.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
    if (CodePage != CP_UTF8 || lpMultiByteStr == nullptr || cchWideChar < 0 || cbMultiByte < -1)
        return platform::fail(ERROR_INVALID_PARAMETER, 0);
    if (dwFlags != 0) return platform::fail(ERROR_INVALID_FLAGS, 0);
    const size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const std::wstring text = platform::widen(std::string_view(lpMultiByteStr, length));
    if (text.size() > 0x7FFFFFFF) return platform::fail(ERROR_INSUFFICIENT_BUFFER, 0);
    if (cchWideChar == 0) return static_cast<int>(text.size());
    if (lpWideCharStr == nullptr || text.size() > static_cast<size_t>(cchWideChar))
        return platform::fail(ERROR_INSUFFICIENT_BUFFER, 0);
    std::wmemcpy(lpWideCharStr, text.data(), text.size());
    return static_cast<int>(text.size());
}
