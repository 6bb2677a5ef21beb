// Opening, reading, writing and closing files: CreateFileW and the calls on its handles.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>

#include "common/errors.h"
#include "common/folders.h"
#include "common/seams.h"
#include "common/utf8.h"
#include "kernel32/filetime.h"
#include "kernel32/handles.h"
#include "kernel32/threads.h"
#include "kernel32/paths.h"
#include "kernel32/sharing.h"

using platform::fail;
using platform::failErrno;

namespace {

// One read(2) or write(2) moves at most this much; Linux stops a little short of 2 GiB anyway.
constexpr size_t kMaxTransfer = size_t{1} << 30;

constexpr int kCreateAttempts = 3;

struct Opened {
    kernel32::Descriptor fd;
    bool created = false;
    int error = 0;
};

// Reading asks not to touch the access time, which only the owner (or a privileged user) may
// ask; anyone else opens without it.
int openFile(const std::string& path, int flags, bool keepAccessTime) {
    if (keepAccessTime) {
        const int fd = ::open(path.c_str(), flags | O_NOATIME, 0666);
        if (fd >= 0 || errno != EPERM) return fd;
    }
    return ::open(path.c_str(), flags, 0666);
}

// O_NONBLOCK: should the name turn out not to be a regular file after all, the open returns at
// once instead of waiting for the other end of a FIFO or for a device.
Opened openForDisposition(const std::string& path, int access, DWORD disposition, bool keepAccessTime) {
    const int base = access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    Opened result;
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        result.fd = kernel32::Descriptor(openFile(path, base, keepAccessTime));
        if (!result.fd) result.error = errno;
        return result;
    }
    if (disposition == CREATE_NEW) {
        result.fd = kernel32::Descriptor(openFile(path, base | O_CREAT | O_EXCL | O_NOFOLLOW, keepAccessTime));
        result.created = static_cast<bool>(result.fd);
        if (!result.fd) result.error = errno;
        return result;
    }
    // CREATE_ALWAYS and OPEN_ALWAYS: create the file when it is missing, else open it, and know
    // which of the two happened. A name that is a dangling symbolic link is not created through.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        result.fd = kernel32::Descriptor(openFile(path, base | O_CREAT | O_EXCL, keepAccessTime));
        if (result.fd) {
            result.created = true;
            return result;
        }
        if (errno != EEXIST) {
            result.error = errno;
            return result;
        }
        result.fd = kernel32::Descriptor(openFile(path, base, keepAccessTime));
        if (result.fd) return result;
        if (errno != ENOENT) {
            result.error = errno;
            return result;
        }
    }
    result.error = ELOOP;  // reported as a name that cannot be resolved
    return result;
}

// A new temporary file is made without a name in its folder, and takes its name only once it is
// closed: a program killed while writing it leaves nothing behind. Where the file system cannot
// make unnamed files, none is made and the caller creates it by its name.
Opened openUnnamed(const std::string& path, int access) {
    Opened result;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        result.error = EEXIST;
        return result;
    }
    if (errno != ENOENT) {
        result.error = errno;
        return result;
    }
    const int fd = ::open(platform::folderOf(path).c_str(), O_TMPFILE | access | O_CLOEXEC, 0666);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.fd = kernel32::Descriptor(fd);
    result.created = true;
    return result;
}

bool unnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives an unnamed file its name: through /proc, which needs no privilege (AT_EMPTY_PATH does).
int linkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

bool validDisposition(DWORD disposition) {
    switch (disposition) {
    case CREATE_NEW:
    case CREATE_ALWAYS:
    case OPEN_EXISTING:
    case OPEN_ALWAYS:
    case TRUNCATE_EXISTING: return true;
    default: return false;
    }
}

// A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
// signal ignored the write fails with EFBIG instead, which WriteFile reports. A handler that
// someone else installed is left alone.
void ignoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
        return true;
    }();
    (void)done;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
    // A test may pick one file's open by its name ("CreateFileW:/tmp/x/SHA256SUMS").
    if (platform::seams::fails("CreateFileW", lpFileName != nullptr ? platform::narrow(lpFileName).c_str() : ""))
        return INVALID_HANDLE_VALUE;
    std::string path;
    if (!kernel32::checkedPath(lpFileName, path)) return INVALID_HANDLE_VALUE;

    const bool canRead = (dwDesiredAccess & GENERIC_READ) != 0;
    const bool canWrite = (dwDesiredAccess & GENERIC_WRITE) != 0;
    const bool truncates = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    if ((!canRead && !canWrite) || !validDisposition(dwCreationDisposition) || (truncates && !canWrite)) {
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }

    // Only regular files are opened. Looking before opening keeps us from opening a device at
    // all (for some, opening alone does something); the check after the open closes the gap
    // in which the name could have changed.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0) {
        if (!S_ISREG(before.st_mode)) return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    } else if (errno != ENOENT) {
        return fail(kernel32::pathError(path, errno), INVALID_HANDLE_VALUE);
    }

    const int access = canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY;
    const bool unnamed = dwCreationDisposition == CREATE_NEW && canWrite &&
                         (dwFlagsAndAttributes & FILE_ATTRIBUTE_TEMPORARY) != 0;
    Opened opened;
    if (unnamed) opened = openUnnamed(path, access);
    const bool named = !unnamed || (!opened.fd && unnamedUnsupported(opened.error));
    if (named) opened = openForDisposition(path, access, dwCreationDisposition, !canWrite);
    if (!opened.fd) {
        if (opened.error == EEXIST) return fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
        const bool creates = dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != TRUNCATE_EXISTING;
        return fail(creates ? kernel32::createError(path, opened.error) : kernel32::pathError(path, opened.error),
                    INVALID_HANDLE_VALUE);
    }
    const int fd = opened.fd.get();

    struct stat info {};
    if (::fstat(fd, &info) != 0) return failErrno(errno, INVALID_HANDLE_VALUE);
    if (!S_ISREG(info.st_mode)) return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failErrno(errno, INVALID_HANDLE_VALUE);

    if (kernel32::claimShare(fd, canRead, canWrite, dwShareMode) == kernel32::ShareClaim::Violation) {
        return fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    // Cut only once the share check has passed: a writer turned away must not empty a file that
    // someone else is reading.
    if (truncates && !opened.created && ::ftruncate(fd, 0) != 0) return failErrno(errno, INVALID_HANDLE_VALUE);

    auto file = std::make_shared<kernel32::OpenFile>();
    file->fd = std::move(opened.fd);
    file->canRead = canRead;
    file->canWrite = canWrite;
    if (!named) file->pendingName = path;
    HANDLE handle = kernel32::addHandle(std::move(file));
    if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS) {
        SetLastError(opened.created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    }
    return handle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
    if (platform::seams::fails("ReadFile")) return FALSE;
    platform::seams::delayRead();
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead != 0)) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (!file->canRead) return fail(ERROR_ACCESS_DENIED, FALSE);

    // read(2) may deliver less than asked; keep going until the request is met or the file ends.
    auto* out = static_cast<unsigned char*>(lpBuffer);
    const DWORD wanted = platform::seams::readLimit(nNumberOfBytesToRead);
    size_t done = 0;
    while (done < wanted) {
        const size_t chunk = platform::seams::throttleRead(std::min<size_t>(wanted - done, kMaxTransfer));
        const ssize_t got = ::read(file->fd.get(), out + done, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = static_cast<DWORD>(done);
            return failErrno(error, FALSE);
        }
        if (got == 0) break;
        platform::seams::readDelivered(static_cast<size_t>(got));
        done += static_cast<size_t>(got);
    }
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = static_cast<DWORD>(done);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
    ignoreFileSizeSignal();
    if (platform::seams::fails("WriteFile")) return FALSE;
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite != 0)) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (!file->canWrite) return fail(ERROR_ACCESS_DENIED, FALSE);

    const auto* in = static_cast<const unsigned char*>(lpBuffer);
    size_t done = 0;
    DWORD error = ERROR_SUCCESS;
    while (done < nNumberOfBytesToWrite) {
        const size_t chunk = std::min<size_t>(nNumberOfBytesToWrite - done, kMaxTransfer);
        const ssize_t put = ::write(file->fd.get(), in + done, chunk);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = platform::errorFromErrno(errno);
            break;
        }
        if (put == 0) {  // no progress and no reason given: do not spin
            error = ERROR_WRITE_FAULT;
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
    if (error != ERROR_SUCCESS) return fail(error, FALSE);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    if (platform::seams::fails("FlushFileBuffers")) return FALSE;
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (!file->canWrite) return fail(ERROR_ACCESS_DENIED, FALSE);
    while (::fsync(file->fd.get()) != 0) {
        if (errno != EINTR) return failErrno(errno, FALSE);
    }
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    if (platform::seams::fails("GetFileSizeEx")) return FALSE;
    if (lpFileSize == nullptr) return fail(ERROR_INVALID_PARAMETER, FALSE);
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    struct stat info {};
    if (::fstat(file->fd.get(), &info) != 0) return failErrno(errno, FALSE);
    lpFileSize->QuadPart = static_cast<LONGLONG>(info.st_size);
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
    if (platform::seams::fails("SetFilePointerEx")) return FALSE;
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    int whence = SEEK_SET;
    if (dwMoveMethod == FILE_CURRENT)
        whence = SEEK_CUR;
    else if (dwMoveMethod == FILE_END)
        whence = SEEK_END;
    else if (dwMoveMethod != FILE_BEGIN)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    const off_t at = ::lseek(file->fd.get(), static_cast<off_t>(liDistanceToMove.QuadPart), whence);
    if (at < 0) return failErrno(errno == EINVAL ? EINVAL : errno, FALSE);
    if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = static_cast<LONGLONG>(at);
    return TRUE;
}

// The times of an open file: the last write is the content's change (mtime), as
// GetFileAttributesExW gives it of the file's name; fstat knows no birth time, so the creation
// time is the last change of the file's status.
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
    if (platform::seams::fails("GetFileTime")) return FALSE;
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    struct stat info {};
    if (::fstat(file->fd.get(), &info) != 0) return failErrno(errno, FALSE);
    if (lpCreationTime != nullptr)
        *lpCreationTime = kernel32::fileTimeFromUnix(info.st_ctim.tv_sec, static_cast<uint32_t>(info.st_ctim.tv_nsec));
    if (lpLastAccessTime != nullptr)
        *lpLastAccessTime = kernel32::fileTimeFromUnix(info.st_atim.tv_sec, static_cast<uint32_t>(info.st_atim.tv_nsec));
    if (lpLastWriteTime != nullptr)
        *lpLastWriteTime = kernel32::fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    if (platform::seams::fails("GetFileSize")) return INVALID_FILE_SIZE;
    const auto file = kernel32::findHandle(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
    struct stat info {};
    if (::fstat(file->fd.get(), &info) != 0) return failErrno(errno, INVALID_FILE_SIZE);
    const auto size = static_cast<uint64_t>(info.st_size);
    if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    const auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    // A true size whose low part is all ones: the caller tells it from a failure by the last error.
    if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL CloseHandle(HANDLE hObject) {
    if (kernel32::closeSyncObject(hObject)) return TRUE;  // an event or a thread
    // A close that is made to fail still closes: the caller could do nothing else with the
    // handle, and keeping it would only leak the descriptor.
    auto file = kernel32::removeHandle(hObject);
    if (platform::seams::fails("CloseHandle")) return FALSE;
    if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
    // When this is the last user, close here so that a write-back error of a network file system
    // is reported, not lost.
    if (file.use_count() == 1) {
        const int linked = file->pendingName.empty() ? 0 : linkUnnamed(file->fd.get(), file->pendingName);
        const int error = file->fd.close();
        if (linked == EEXIST) return fail(ERROR_FILE_EXISTS, FALSE);
        if (linked != 0) return fail(kernel32::pathError(file->pendingName, linked), FALSE);
        if (error != 0 && error != EINTR) return failErrno(error, FALSE);
    }
    return TRUE;
}
