// Removing, renaming and replacing files: DeleteFileW, MoveFileExW and ReplaceFileW over unlink(2)
// and rename(2), ReplaceFileW carrying the old file's owner, mode and extended attributes over.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/folders.h"
#include "common/seams.h"
#include "kernel32/descriptor.h"
#include "kernel32/paths.h"

using platform::fail;

namespace {

constexpr DWORD kKnownMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// rename(2), or the fault a test queued for it.
int renameFile(const std::string& from, const std::string& to) {
    if (const int error = platform::seams::systemFault("rename")) {
        errno = error;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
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
    return renameFile(from, to) == 0;
}

// The names of a file's extended attributes; none where the file system keeps none.
bool attributeNames(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t got = ::listxattr(path.c_str(), list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (got < 0) return false;
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            const std::string name(list.c_str() + at);
            if (!name.empty()) names.push_back(name);
            at += name.size() + 1;
        }
        return true;
    }
}

// Gives the replacement exactly the extended attributes of the replaced file (user attributes,
// ACLs, security labels), as rsync -X does: false where one cannot be read, set or removed.
bool copyAttributes(const std::string& from, const std::string& to) {
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!attributeNames(from, wanted) || !attributeNames(to, present)) return false;
    const std::set<std::string> keep(wanted.begin(), wanted.end());
    for (const std::string& name : present) {
        if (keep.count(name) == 0 && ::removexattr(to.c_str(), name.c_str()) != 0 && errno != ENODATA) return false;
    }
    for (const std::string& name : wanted) {
        std::string value;
        ssize_t size;
        for (;;) {
            size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) break;
            value.resize(static_cast<size_t>(size));
            size = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
            if (size >= 0 || errno != ERANGE) break;
        }
        if (size < 0) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        value.resize(static_cast<size_t>(size));
        if (::setxattr(to.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// The replacement could not take the replaced file's place with all that it keeps; both files
// are as they were (the caller may write the replaced file in place instead).
BOOL cannotReplace() { return fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT, FALSE); }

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
        if (renameFile(from, to) != 0) return fail(kernel32::pathError(to, errno), FALSE);
    } else if (!renameWithoutReplacing(from, to)) {
        return fail(kernel32::pathError(to, errno), FALSE);
    }

    if ((dwFlags & MOVEFILE_WRITE_THROUGH) != 0) {
        // The new name is on the disk once the folder that holds it is.
        // A file system that cannot sync a folder (EINVAL) has nothing more to write.
        kernel32::Descriptor folder(::open(platform::folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    struct stat twin {};
    if (::lstat(replacement.c_str(), &twin) != 0) return fail(kernel32::pathError(replacement, errno), FALSE);
    if (!S_ISREG(twin.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);

    // What a rename would lose: the sharing with another name of the same file (that name would
    // keep the old content), and a place on another file system than the replacement's.
    if (old.st_nlink > 1 || old.st_dev != twin.st_dev) return cannotReplace();
    // The new content takes the old file's place with its rights: owner and group, extended
    // attributes (ACLs and security labels with them), then the mode, since a change of owner
    // clears the set-id bits. Whatever of these cannot be given, the old file keeps only if it
    // is written in place.
    if ((old.st_uid != twin.st_uid || old.st_gid != twin.st_gid) &&
        ::chown(replacement.c_str(), old.st_uid, old.st_gid) != 0) {
        if (errno == EPERM) return cannotReplace();
        return platform::failErrno(errno, FALSE);
    }
    if (!copyAttributes(replaced, replacement)) return cannotReplace();
    if (::chmod(replacement.c_str(), old.st_mode & 07777) != 0) return platform::failErrno(errno, FALSE);
    if (renameFile(replacement, replaced) != 0) {
        // Another file system after all, or a file that is a mount point of its own (a bind mount).
        if (errno == EXDEV || errno == EBUSY) return cannotReplace();
        return fail(kernel32::pathError(replaced, errno), FALSE);
    }
    return TRUE;
}
