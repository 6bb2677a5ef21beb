// Removing, renaming and replacing files: DeleteFileW, MoveFileExW and ReplaceFileW over unlink(2)
// and rename(2).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/errors.h"
#include "common/seams.h"
#include "kernel32/descriptor.h"
#include "kernel32/paths.h"

using platform::fail;

namespace {

constexpr DWORD kKnownMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// The folder that holds a name, for making a rename durable.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse to replace by itself: look first, then rename. Another
    // process could slip a file in between, which is the best that can be done there.
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

BOOL DeleteFileW(LPCWSTR lpFileName) {
    if (platform::seams::fails("DeleteFileW")) return FALSE;
    std::string path;
    if (!kernel32::checkedPath(lpFileName, path)) return FALSE;
    // A folder is not a file, as on Windows; a symbolic link is removed itself, never its target.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fail(kernel32::pathError(path, errno), FALSE);
    if (S_ISDIR(info.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);
    if (::unlink(path.c_str()) != 0) return fail(kernel32::pathError(path, errno), FALSE);
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (platform::seams::fails("MoveFileExW")) return FALSE;
    if ((dwFlags & ~kKnownMoveFlags) != 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string from;
    std::string to;
    if (!kernel32::checkedPath(lpExistingFileName, from) || !kernel32::checkedPath(lpNewFileName, to)) return FALSE;

    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return fail(kernel32::pathError(from, errno), FALSE);

    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) != 0) {
        // Only a file or a symbolic link is replaced, and a link is replaced itself, never the
        // file it points to (rename(2) does not follow it). A folder, FIFO, socket or device
        // standing at the new name is left alone.
        struct stat target {};
        if (::lstat(to.c_str(), &target) == 0) {
            if (!S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);
        } else if (errno != ENOENT) {
            return fail(kernel32::pathError(to, errno), FALSE);
        }
        if (::rename(from.c_str(), to.c_str()) != 0) return fail(kernel32::pathError(to, errno), FALSE);
    } else if (!renameWithoutReplacing(from, to)) {
        return fail(kernel32::pathError(to, errno), FALSE);
    }

    if ((dwFlags & MOVEFILE_WRITE_THROUGH) != 0) {
        // The new name is on the disk once the folder that holds it is.
        // A file system that cannot sync a folder (EINVAL) has nothing more to write.
        kernel32::Descriptor folder(::open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder) return platform::failErrno(errno, FALSE);
        if (::fsync(folder.get()) != 0 && errno != EINVAL) return platform::failErrno(errno, FALSE);
    }
    return TRUE;
}

BOOL ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                  DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved) {
    if (platform::seams::fails("ReplaceFileW")) return FALSE;
    // No backup copy and no flags: the program replaces a file whole and keeps nothing of the old one.
    if (lpBackupFileName != nullptr || dwReplaceFlags != 0 || lpExclude != nullptr || lpReserved != nullptr)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string replaced;
    std::string replacement;
    if (!kernel32::checkedPath(lpReplacedFileName, replaced) || !kernel32::checkedPath(lpReplacementFileName, replacement))
        return FALSE;

    struct stat old {};
    if (::lstat(replaced.c_str(), &old) != 0) return fail(kernel32::pathError(replaced, errno), FALSE);
    if (S_ISLNK(old.st_mode)) {
        // A symbolic link names the file whose content is replaced; the link itself stays.
        char* resolved = ::realpath(replaced.c_str(), nullptr);
        if (resolved == nullptr) return fail(kernel32::pathError(replaced, errno), FALSE);
        replaced = resolved;
        ::free(resolved);
        if (::stat(replaced.c_str(), &old) != 0) return fail(kernel32::pathError(replaced, errno), FALSE);
    }
    // A folder, FIFO, socket or device is never replaced.
    if (!S_ISREG(old.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);
    // The new content takes the old file's place with its rights: its mode, and its owner and group
    // where we may give them (as the file's owner we keep our own).
    if (::chmod(replacement.c_str(), old.st_mode & 07777) != 0) return platform::failErrno(errno, FALSE);
    if (::chown(replacement.c_str(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return platform::failErrno(errno, FALSE);
    // A file on another file system than the replacement cannot take its place in one step (EXDEV).
    if (::rename(replacement.c_str(), replaced.c_str()) != 0) return fail(kernel32::pathError(replaced, errno), FALSE);
    return TRUE;
}
