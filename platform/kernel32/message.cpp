// FormatMessageW for the system's own error texts: what the C library says of the errno behind a
// code, and a sentence of our own for the codes that have no errno (sharing, CryptoAPI, windows)
// or whose errno's words would mislead (a missing folder is no "Not a directory.").
#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.h"
#include "common/utf8.h"
#include "win32.h"

namespace {

// The errno that the layer maps to a code, where there is one: its text is the system's own.
int errnoOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND: return ENOENT;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case platform::kErrorNotSameDevice: return EXDEV;
        case ERROR_BUSY: return EBUSY;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILE_TOO_LARGE: return EFBIG;
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT: return EIO;
        case ERROR_FILE_INVALID: return ESTALE;
        case ERROR_BROKEN_PIPE: return EPIPE;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_CALL_NOT_IMPLEMENTED: return ENOSYS;
        case ERROR_NOT_SUPPORTED: return EOPNOTSUPP;
        default: return 0;
    }
}

// Codes without an errno, or with one whose text says something else, in the words a person needs.
const char* ownText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return "The operation completed successfully.";
        // Also a file used as a folder on the way (ENOTDIR): either way the path leads nowhere.
        case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
        case ERROR_WRITE_PROTECT: return "The media is write protected.";
        case ERROR_NOT_READY: return "The device is not ready.";
        case platform::kErrorMaxThreads: return "No more threads can be created in the system.";
        case ERROR_SHARING_VIOLATION: return "The file is being used by another process.";
        case ERROR_LOCK_VIOLATION: return "Another process has locked a portion of the file.";
        case ERROR_DIRECTORY: return "The name is a folder, not a file.";
        case ERROR_INVALID_NAME: return "The file name is not valid.";
        case ERROR_CANT_ACCESS_FILE: return "The file cannot be accessed.";
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT: return "The replacement file could not be moved into place.";
        case platform::kErrorGenFailure: return "The device does not work as it should.";
        case platform::kErrorNoAssociation: return "No program is set up to open this.";
        case NTE_NO_MEMORY: return "There is not enough memory for the computation.";
        case NTE_BAD_ALGID:
        case NTE_BAD_TYPE:
        case NTE_PROV_TYPE_NOT_DEF:
        case NTE_BAD_PROV_TYPE: return "The cryptographic service does not provide this algorithm.";
        case NTE_FAIL:
        case NTE_BAD_HASH_STATE:
        case NTE_BAD_DATA:
        case NTE_BAD_LEN: return "The cryptographic service failed.";
        default: return nullptr;
    }
}

std::wstring systemText(DWORD code) {
    if (const int e = errnoOf(code); e != 0) {
        std::string text = std::strerror(e);
        if (!text.empty() && text.back() != '.') text += '.';
        return platform::widen(text);
    }
    if (const char* text = ownText(code)) return platform::widen(text);
    return {};
}

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                     LPWSTR lpBuffer, DWORD nSize, va_list* /*Arguments*/) {
    if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr)
        return platform::fail(ERROR_INVALID_PARAMETER, DWORD{0});
    std::wstring text = systemText(dwMessageId);
    if (text.empty()) return platform::fail(ERROR_RESOURCE_NAME_NOT_FOUND, DWORD{0});
    // Without a width limit a system text ends its line as Windows' do; with one it is one line.
    if ((dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0) text += L"\r\n";
    if (text.size() + 1 > nSize) return platform::fail(ERROR_INSUFFICIENT_BUFFER, DWORD{0});
    wmemcpy(lpBuffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
