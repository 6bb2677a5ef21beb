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
#include <system_error>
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
std::optional<std::string> fileHead(const std::string& path) {
    if (platform::seams::fails("SHGetFileInfoW.read")) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> head;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.emplace(static_cast<size_t>(kSniffBytes), '\0');
        size_t done = 0;
        while (done < head->size()) {
            const ssize_t got = ::read(fd, head->data() + done, head->size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        head->resize(done);
    }
    ::close(fd);
    return head;
}

// What the look at the file found, handed from its thread to the caller's.
struct Look {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    int error = 0;  // errno of a failed stat
    mode_t mode = 0;
    std::optional<std::string> head;  // the first bytes, where they were asked for and could be read
};

// The look at the file (its status, and its first bytes when wantHead) on a thread of its own,
// which touches nothing but the system and its share of the result.
void startLook(const std::shared_ptr<Look>& look, const std::string& path, bool wantHead) {
    std::thread([look, path, wantHead] {
        struct stat info {};
        const int error = ::stat(path.c_str(), &info) == 0 ? 0 : errno;
        // Anything but a regular file is told from its status alone: opening a FIFO or a device
        // could wait for ever or act on the device.
        std::optional<std::string> head;
        if (error == 0 && wantHead && S_ISREG(info.st_mode)) head = fileHead(path);
        std::lock_guard<std::mutex> guard(look->lock);
        look->error = error;
        look->mode = info.st_mode;
        look->head = std::move(head);
        look->done = true;
        look->finished.notify_all();
    }).detach();
}

// Waits for the look at most kLookWait. A thread still stuck when we stop waiting harms nothing.
// None when the file did not answer.
std::shared_ptr<Look> lookAtFile(const std::string& path, bool wantHead) {
    auto look = std::make_shared<Look>();
    // A thread the system will not give (a limit of threads or of memory) makes no look: the
    // type is then the one the name gives, as for a file that does not answer.
    try {
        startLook(look, path, wantHead);
    } catch (const std::exception&) {
        return nullptr;
    }
    std::unique_lock<std::mutex> guard(look->lock);
    if (!look->finished.wait_for(guard, kLookWait, [&] { return look->done; })) return nullptr;
    return look;
}

// The MIME type of what the name leads to, from the status and, where the name does not say it
// all, the first bytes. A file we may not read is named by its name alone (an unread file is not
// an empty one).
QMimeType typeOf(const QMimeDatabase& types, const QString& name, const Look& look) {
    const mode_t mode = look.mode;
    if (S_ISDIR(mode)) return types.mimeTypeForName(QStringLiteral("inode/directory"));
    if (S_ISFIFO(mode)) return types.mimeTypeForName(QStringLiteral("inode/fifo"));
    if (S_ISSOCK(mode)) return types.mimeTypeForName(QStringLiteral("inode/socket"));
    if (S_ISCHR(mode)) return types.mimeTypeForName(QStringLiteral("inode/chardevice"));
    if (S_ISBLK(mode)) return types.mimeTypeForName(QStringLiteral("inode/blockdevice"));
    if (!look.head) return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return types.mimeTypeForFileNameAndData(name, QByteArray::fromStdString(*look.head));
}

QString typeByName(const QMimeDatabase& types, const QString& name, bool folder) {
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
    const QMimeDatabase types;
    QString typeName;
    if ((uFlags & SHGFI_USEFILEATTRIBUTES) != 0) {
        // Asked not to touch the file: the name and the given attributes are all there is.
        if (wantType) typeName = typeByName(types, name, (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } else {
        // A name that says it all needs no look inside; otherwise the content decides with it.
        const bool nameDecides = wantType && types.mimeTypesForFileName(name).size() == 1;
        if (const auto look = lookAtFile(path, wantType && !nameDecides)) {
            if (look->error != 0) return platform::failErrno(look->error, DWORD_PTR{0});
            if (wantType) {
                const QMimeType type = typeOf(types, name, *look);
                if (type.isValid()) typeName = type.comment();
            }
        } else if (wantType) {
            typeName = typeByName(types, name, false);  // the file did not answer in time
        }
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
