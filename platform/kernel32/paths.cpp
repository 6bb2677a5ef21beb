// Path conversion and path-aware error codes for the kernel calls.
#include "kernel32/paths.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/errors.h"
#include "common/folders.h"
#include "common/utf8.h"

namespace kernel32 {

// The text is narrowed, widened again and compared, since narrowing alone would not show that a
// character was lost.
std::optional<std::string> hostPath(LPCWSTR path) {
    if (path == nullptr) return std::string();
    const std::wstring_view wide(path);
    std::string bytes = platform::narrow(wide);
    if (platform::widen(bytes) != wide) return std::nullopt;
    return bytes;
}

// out is written only on success; on failure the caller's string keeps its value.
bool checkedPath(LPCWSTR path, std::string& out) {
    if (path == nullptr) return platform::fail(ERROR_INVALID_PARAMETER, false);
    auto bytes = hostPath(path);
    if (!bytes) return platform::fail(ERROR_INVALID_NAME, false);
    if (bytes->empty()) return platform::fail(ERROR_PATH_NOT_FOUND, false);
    out = std::move(*bytes);
    return true;
}

// The errno comes as an argument, so the stat below may overwrite errno itself.
DWORD pathError(const std::string& path, int error) {
    if (error != ENOENT) return platform::errorFromErrno(error);
    const std::string folder = platform::folderOf(path);
    struct stat info {};
    // stat follows links: a symbolic link to a folder counts as that folder.
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD createError(const std::string& path, int error) {
    const DWORD code = pathError(path, error);
    // A missing folder keeps ERROR_PATH_NOT_FOUND here.
    return code == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : code;
}

}  // namespace kernel32
