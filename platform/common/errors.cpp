// errno to Windows error codes, in one table, so every call of the layer reports a failure alike.
#include "common/errors.h"

#include <cerrno>

namespace platform {

DWORD errorFromErrno(int error) {
    switch (error) {
    case 0: return ERROR_SUCCESS;
    // A missing name. Callers that know the path tell a missing file from a missing folder on
    // the way to it (ERROR_PATH_NOT_FOUND); errno alone cannot.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    // Rights. Opening a folder as a file is refused with access denied on Windows too.
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    // Windows reports a file that is busy being run or locked as a sharing violation.
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return kErrorNotSameDevice;
    case EBUSY:
    case EAGAIN: return ERROR_BUSY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // Space: a full disk and a used-up quota are the same to the person saving a file.
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    // A write past the size limit of the process or of the file system: the file is too large,
    // not the disk full (there may be plenty of room).
    case EFBIG:
    case EOVERFLOW: return ERROR_FILE_TOO_LARGE;
    case EIO: return ERROR_IO_DEVICE;
    case ENXIO:
    case ENODEV: return ERROR_NOT_READY;
    case ESTALE: return ERROR_FILE_INVALID;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOLCK: return ERROR_LOCK_VIOLATION;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    default: return kErrorGenFailure;
    }
}

DWORD errorFromThreadErrno(int error) {
    return error == EAGAIN ? kErrorMaxThreads : errorFromErrno(error);
}

}  // namespace platform
