// GetFullPathNameW: a name made absolute against the current folder. "." parts and repeated
// slashes go; ".." parts stay, since on Linux "link/.." is the parent of the link's target and
// taking it away by hand could name another file than the one the user meant.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/utf8.h"
#include "win32.h"

namespace {

std::wstring currentFolder(int& error) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return platform::widen(buffer.data());
        if (errno != ERANGE) {
            error = errno;
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring tidy(const std::wstring& path) {
    std::wstring out = L"/";
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == L'/') ++i;
        const size_t end = path.find(L'/', i);
        const std::wstring part = path.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
        i = end == std::wstring::npos ? path.size() : end;
        if (part.empty() || part == L".") continue;
        if (out.back() != L'/') out += L'/';
        out += part;
    }
    // A name that ended in a slash names a folder and keeps saying so.
    if (!path.empty() && (path.back() == L'/' || path.ends_with(L"/.")) && out.back() != L'/') out += L'/';
    return out;
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
    if (lpFilePart != nullptr) *lpFilePart = nullptr;
    if (lpFileName == nullptr || *lpFileName == L'\0') return platform::fail(ERROR_INVALID_NAME, 0);
    std::wstring name(lpFileName);
    if (name.front() != L'/') {
        int error = 0;
        const std::wstring folder = currentFolder(error);
        if (folder.empty()) return platform::failErrno(error, 0);
        name = folder + L"/" + name;
    }
    const std::wstring full = tidy(name);
    if (full.size() + 1 > nBufferLength || lpBuffer == nullptr) {
        // Too small: the size needed, terminator included.
        return static_cast<DWORD>(full.size() + 1);
    }
    full.copy(lpBuffer, full.size());
    lpBuffer[full.size()] = L'\0';
    if (lpFilePart != nullptr) {
        const size_t slash = full.rfind(L'/');
        *lpFilePart = slash + 1 < full.size() ? lpBuffer + slash + 1 : nullptr;
    }
    return static_cast<DWORD>(full.size());
}
