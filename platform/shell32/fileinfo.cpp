// SHGetFileInfoW: a file's type name as the Linux desktop's file managers show it, from
// shared-mime-info through QMimeDatabase, and its display name. Whatever looks at the file itself
// (its status, its first bytes) runs on a thread of its own that the caller waits for a moment
// only: a read that never returns (/proc/kmsg, a hung network or FUSE mount) leaves the type to
// the name and the window thread free.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/errors.h"
#include "common/seams.h"
#include "common/utf8.h"

using platform::fail;

namespace {

// Enough of the start of a file for the content rules of shared-mime-info (the deepest usual
// one, ISO 9660's, looks at 32 KiB in).
constexpr qint64 kSniffBytes = 64 * 1024;

// How long the caller waits for a look at the file before it settles for the type its name gives.
constexpr std::chrono::milliseconds kLookWait{1500};

std::wstring_view baseName(std::wstring_view path) {
    while (path.size() > 1 && path.back() == L'/') path.remove_suffix(1);
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

QString qtText(std::wstring_view text) { return QString::fromStdString(platform::narrow(text)); }

// The first bytes of a regular file, read without waiting on anything that is not one and,
// where we may ask for it, without changing the file's access time. None when it cannot be read.
std::optional<QByteArray> fileHead(const std::string& path) {
    if (platform::seams::fails("SHGetFileInfoW.read")) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> head;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.emplace();
        head->resize(kSniffBytes);
        qint64 done = 0;
        while (done < kSniffBytes) {
            const ssize_t got = ::read(fd, head->data() + done, static_cast<size_t>(kSniffBytes - done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += got;
        }
        head->truncate(done);
    }
    ::close(fd);
    return head;
}

// The MIME type of what the name leads to. Anything but a regular file is told from stat alone:
// opening a FIFO or a device could wait for ever or act on the device.
QMimeType typeOf(const QMimeDatabase& types, const std::string& path, const QString& name, mode_t mode) {
    if (S_ISDIR(mode)) return types.mimeTypeForName(QStringLiteral("inode/directory"));
    if (S_ISFIFO(mode)) return types.mimeTypeForName(QStringLiteral("inode/fifo"));
    if (S_ISSOCK(mode)) return types.mimeTypeForName(QStringLiteral("inode/socket"));
    if (S_ISCHR(mode)) return types.mimeTypeForName(QStringLiteral("inode/chardevice"));
    if (S_ISBLK(mode)) return types.mimeTypeForName(QStringLiteral("inode/blockdevice"));
    // A name that says it all needs no look inside; otherwise the content decides with it. A
    // file we may not read is named by its name alone (an unread file is not an empty one).
    const QList<QMimeType> byName = types.mimeTypesForFileName(name);
    if (byName.size() == 1) return byName.first();
    const auto head = fileHead(path);
    if (!head) return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return types.mimeTypeForFileNameAndData(name, *head);
}


// What the look at the file found, handed from its thread to the caller's.
struct Look {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    int error = 0;     // errno of a failed stat
    QString typeName;  // empty when no type was asked for or none is known
};

// Looks at the file on a thread of its own and waits for it at most kLookWait. The thread owns
// its share of the result, so one that is still stuck when we stop waiting harms nothing.
std::shared_ptr<Look> lookAtFile(const std::string& path, const QString& name, bool wantType) {
    auto look = std::make_shared<Look>();
    std::thread([look, path, name, wantType] {
        struct stat info {};
        int error = 0;
        QString typeName;
        if (::stat(path.c_str(), &info) != 0) {
            error = errno;
        } else if (wantType) {
            const QMimeDatabase types;
            const QMimeType type = typeOf(types, path, name, info.st_mode);
            if (type.isValid()) typeName = type.comment();
        }
        std::lock_guard<std::mutex> guard(look->lock);
        look->error = error;
        look->typeName = typeName;
        look->done = true;
        look->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(look->lock);
    if (!look->finished.wait_for(guard, kLookWait, [&] { return look->done; })) return nullptr;
    return look;
}

QString typeByName(const QString& name, bool folder) {
    const QMimeDatabase types;
    const QMimeType type = folder ? types.mimeTypeForName(QStringLiteral("inode/directory"))
                                  : types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.comment() : QString();
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags) {
    if (platform::seams::fails("SHGetFileInfoW")) return 0;
    if (psfi == nullptr || cbFileInfo < sizeof(SHFILEINFOW)) return fail(ERROR_INVALID_PARAMETER, DWORD_PTR{0});
    std::memset(psfi, 0, sizeof(SHFILEINFOW));
    if (pszPath == nullptr || pszPath[0] == L'\0') return fail(ERROR_FILE_NOT_FOUND, DWORD_PTR{0});

    const std::wstring_view wide(pszPath);
    const std::string path = platform::narrow(wide);
    // A name whose text has no byte form would come out with '?' in it and name another file.
    if (platform::widen(path) != wide) return fail(ERROR_INVALID_NAME, DWORD_PTR{0});
    const QString name = qtText(baseName(wide));
    const bool wantType = (uFlags & SHGFI_TYPENAME) != 0;
    QString typeName;
    if ((uFlags & SHGFI_USEFILEATTRIBUTES) != 0) {
        // Asked not to touch the file: the name and the given attributes are all there is.
        if (wantType) typeName = typeByName(name, (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } else if (const auto look = lookAtFile(path, name, wantType)) {
        if (look->error != 0) return platform::failErrno(look->error, DWORD_PTR{0});
        typeName = look->typeName;
    } else if (wantType) {
        typeName = typeByName(name, false);  // the file did not answer in time
    }

    if (wantType && !typeName.isEmpty()) {
        const std::wstring text = platform::widen(typeName.toStdString());
        platform::copyTruncated(text, psfi->szTypeName, sizeof(psfi->szTypeName) / sizeof(WCHAR));
    }
    if ((uFlags & SHGFI_DISPLAYNAME) != 0) {
        platform::copyTruncated(baseName(wide), psfi->szDisplayName, sizeof(psfi->szDisplayName) / sizeof(WCHAR));
    }
    return 1;
}
