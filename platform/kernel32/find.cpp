// FindFirstFileW, FindNextFileW and FindClose: a folder's entries through readdir, each with what
// stat says of the file its name leads to (a link's target; the link itself when that is gone).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/errors.h"
#include "common/seams.h"
#include "common/utf8.h"
#include "kernel32/filetime.h"
#include "kernel32/paths.h"

using platform::fail;

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

using Folder = std::unique_ptr<DIR, FolderCloser>;

// Search handles have a table of their own, counted from far above the file handles' values so
// that one is never taken for the other.
class SearchTable {
public:
    HANDLE add(Folder folder) {
        std::lock_guard lock(mutex_);
        const uintptr_t value = next_;
        next_ += 4;
        searches_.emplace(value, std::make_shared<Folder>(std::move(folder)));
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<Folder> find(HANDLE handle) {
        std::lock_guard lock(mutex_);
        const auto it = searches_.find(reinterpret_cast<uintptr_t>(handle));
        return it == searches_.end() ? nullptr : it->second;
    }

    bool remove(HANDLE handle) {
        std::lock_guard lock(mutex_);
        return searches_.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
    }

private:
    std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<Folder>> searches_;
    uintptr_t next_ = uintptr_t{0x40000000};
};

SearchTable& table() {
    static auto* instance = new SearchTable;  // never destroyed, as the file handles' table
    return *instance;
}

// The next entry but "." and "..", described; false at the end (ERROR_NO_MORE_FILES) or on a
// read that failed.
bool nextEntry(DIR* folder, WIN32_FIND_DATAW* data) {
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            if (errno != 0) return platform::failErrno(errno, false);
            return fail(ERROR_NO_MORE_FILES, false);
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const std::wstring name = platform::widen(entry->d_name);
        if (name.size() >= MAX_PATH) continue;  // no room for it in the entry: Windows has none such

        struct stat info {};
        const int at = ::dirfd(folder);
        if (::fstatat(at, entry->d_name, &info, 0) != 0 && ::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        std::memset(data, 0, sizeof(*data));
        DWORD attributes = 0;
        if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
        if (entry->d_name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
        data->dwFileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
        data->ftCreationTime = kernel32::fileTimeFromUnix(info.st_ctim.tv_sec, static_cast<uint32_t>(info.st_ctim.tv_nsec));
        data->ftLastAccessTime = kernel32::fileTimeFromUnix(info.st_atim.tv_sec, static_cast<uint32_t>(info.st_atim.tv_nsec));
        data->ftLastWriteTime = kernel32::fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
        const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        platform::copyTruncated(name, data->cFileName, MAX_PATH);
        return true;
    }
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (platform::seams::fails("FindFirstFileW", lpFileName != nullptr ? platform::narrow(lpFileName).c_str() : ""))
        return INVALID_HANDLE_VALUE;
    if (lpFileName == nullptr || lpFindFileData == nullptr) return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // Only "FOLDER/*": the program lists whole folders and matches names itself.
    const size_t length = std::wcslen(lpFileName);
    if (length < 2 || lpFileName[length - 1] != L'*' || lpFileName[length - 2] != L'/')
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const std::wstring folderName(lpFileName, length - 1);
    std::string path;
    if (!kernel32::checkedPath(folderName.c_str(), path)) return INVALID_HANDLE_VALUE;

    Folder folder(::opendir(path.c_str()));
    // The folder is the path part of the pattern: one that is missing is a path not found.
    if (!folder) return fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : kernel32::pathError(path, errno), INVALID_HANDLE_VALUE);
    if (!nextEntry(folder.get(), lpFindFileData)) {
        // An empty folder has no first file, as Windows says of one without even "." in it.
        if (GetLastError() == ERROR_NO_MORE_FILES) SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return table().add(std::move(folder));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    if (platform::seams::fails("FindNextFileW")) return FALSE;
    const auto folder = table().find(hFindFile);
    if (!folder || lpFindFileData == nullptr) return fail(ERROR_INVALID_HANDLE, FALSE);
    return nextEntry(folder->get(), lpFindFileData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!table().remove(hFindFile)) return fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}
