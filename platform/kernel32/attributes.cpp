// GetFileAttributesExW: what stat and the inode flags say about a name, as Windows attributes;
// SetFileAttributesW for the one of them that Linux keeps in the file itself.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/errors.h"
#include "common/seams.h"
#include "kernel32/descriptor.h"
#include "kernel32/filetime.h"
#include "kernel32/paths.h"

using platform::fail;

namespace {

// Dot files are what a Linux desktop hides; "." and ".." name folders, not hidden ones.
bool hiddenName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return base.size() > 1 && base[0] == '.' && base != "..";
}

// The user cannot write it: no write permission for us (checked with our effective ids, as the
// open would be), or a read-only file system.
bool readOnly(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0; }

// The inode flags, read with an ioctl that wants a descriptor opened for reading (an O_PATH one
// will not do). Only files and folders are opened, never a FIFO or device, and O_NONBLOCK keeps
// even a name swapped for one in the meantime from waiting; the inode is checked to be the one
// that statx described.
unsigned inodeFlags(const std::string& path, const struct statx& info) {
    if (!S_ISREG(info.stx_mode) && !S_ISDIR(info.stx_mode)) return 0;
    kernel32::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return 0;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != info.stx_ino ||
        major(opened.st_dev) != info.stx_dev_major || minor(opened.st_dev) != info.stx_dev_minor) {
        return 0;
    }
    int flags = 0;
    if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return 0;
    return static_cast<unsigned>(flags);
}

FILETIME fromStatx(const struct statx_timestamp& time) {
    return kernel32::fileTimeFromUnix(time.tv_sec, time.tv_nsec);
}

}  // namespace

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    if (platform::seams::fails("GetFileAttributesExW")) return FALSE;
    if (fInfoLevelId != GetFileExInfoStandard || lpFileInformation == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    std::string path;
    if (!kernel32::checkedPath(lpFileName, path)) return FALSE;

    // Symbolic links are followed: the attributes are those of the file the name leads to.
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return fail(kernel32::pathError(path, errno), FALSE);
    }

    DWORD attributes = 0;
    if (readOnly(path)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (hiddenName(path)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISDIR(info.stx_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;

    // Compression and encryption are inode flags. statx reports them without opening the file
    // where the file system says it can; elsewhere ask the inode itself.
    const uint64_t wanted = STATX_ATTR_COMPRESSED | STATX_ATTR_ENCRYPTED;
    unsigned flags = 0;
    if ((info.stx_attributes_mask & wanted) != wanted) flags = inodeFlags(path, info);
    if ((info.stx_attributes & STATX_ATTR_COMPRESSED) != 0 || (flags & FS_COMPR_FL) != 0) {
        attributes |= FILE_ATTRIBUTE_COMPRESSED;
    }
    if ((info.stx_attributes & STATX_ATTR_ENCRYPTED) != 0 || (flags & FS_ENCRYPT_FL) != 0) {
        attributes |= FILE_ATTRIBUTE_ENCRYPTED;
    }
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;

    WIN32_FILE_ATTRIBUTE_DATA data;
    std::memset(&data, 0, sizeof(data));
    data.dwFileAttributes = attributes;
    // The creation time is the birth time where the file system keeps one. Elsewhere it is the
    // last status change: that is when a copied or unpacked file came to be here, as Windows
    // counts creation, while the write time may come from anywhere (an archive, touch -d).
    data.ftCreationTime = fromStatx((info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime);
    data.ftLastAccessTime = fromStatx(info.stx_atime);
    data.ftLastWriteTime = fromStatx(info.stx_mtime);
    const uint64_t size = S_ISREG(info.stx_mode) ? info.stx_size : 0;
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::memcpy(lpFileInformation, &data, sizeof(data));
    return TRUE;
}

// Only read-only has a place in a Linux file (its write bits); hidden is a matter of the name, and
// archive, temporary, not-indexed and normal are hints that Linux has no use for. Without
// read-only the mode is left as it is: which write bits the file should get back is not ours to
// guess.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    if (platform::seams::fails("SetFileAttributesW")) return FALSE;
    std::string path;
    if (!kernel32::checkedPath(lpFileName, path)) return FALSE;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return fail(kernel32::pathError(path, errno), FALSE);
    if ((dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        ::chmod(path.c_str(), info.st_mode & 07777 & ~static_cast<mode_t>(0222)) != 0) {
        return platform::failErrno(errno, FALSE);
    }
    return TRUE;
}
