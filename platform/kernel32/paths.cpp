// Path conversion and path-aware error codes for the kernel calls.
#include "kernel32/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "common/errors.h"
#include "common/utf8.h"

namespace kernel32 {

std::optional<std::string> hostPath(LPCWSTR path) {
    if (path == nullptr) return std::string();
    const std::wstring_view wide(path);
    std::string bytes = platform::narrow(wide);
    if (platform::widen(bytes) != wide) return std::nullopt;
    return bytes;
}

bool checkedPath(LPCWSTR path, std::string& out) {
    if (path == nullptr) return platform::fail(ERROR_INVALID_PARAMETER, false);
    auto bytes = hostPath(path);
    if (!bytes) return platform::fail(ERROR_INVALID_NAME, false);
    if (bytes->empty()) return platform::fail(ERROR_PATH_NOT_FOUND, false);
    out = std::move(*bytes);
    return true;
}

DWORD pathError(const std::string& path, int error) {
    if (error != ENOENT) return platform::errorFromErrno(error);
    std::string_view name(path);
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    const size_t slash = name.rfind('/');
    std::string folder;
    if (slash == std::string_view::npos) {
        folder = ".";
    } else if (slash == 0) {
        folder = "/";
    } else {
        folder = std::string(name.substr(0, slash));
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

}  // namespace kernel32
