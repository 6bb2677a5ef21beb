// OpenPGP signatures checked by GnuPG's gpg, run as a child process (gpgv would do the checking,
// but it reports no validity: whether the person certified the key is what gpg's trust database
// knows).
//
// The person's GnuPG home is never handed to gpg: gpg writes in the home it is given (a keyring in
// an empty one, its trust database, lock files), so each check copies the person's public keyrings
// and trust database into a private temporary home (mode 0700) that is removed afterwards. gpg runs
// with --no-options, so nothing in the person's gpg.conf applies: no key server, no key fetched
// by WKD or imported from a signature, whatever it says (the options below say so again), and no
// other trust model than GnuPG's default. No agent and no dirmngr is started (--no-autostart,
// --disable-dirmngr): a check needs neither.
//
// gpg's answer is read from its status lines (--status-fd), never from its messages. A clear-
// signed text is given back as gpg writes it out (--decrypt): only those bytes were signed.
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/module.h"
#include "common/programs.h"
#include "common/utf8.h"
#include "kernel32/handles.h"
#include "openpgp.h"

extern char** environ;

namespace {

// The keyrings and trust database gpg reads, as they are named in a GnuPG home.
constexpr const char* kHomeFiles[] = {"pubring.kbx", "pubring.gpg", "trustdb.gpg"};
constexpr size_t kFeedChunk = 64 * 1024;
// A clear-signed text bigger than this is refused rather than held in memory (a compressed
// packet may unpack to far more than the signature's size).
constexpr size_t kSignedTextMax = 256u * 1024 * 1024;
// Status lines kept for parsing; gpg writes a few hundred bytes for each signature.
constexpr size_t kStatusMax = 4u * 1024 * 1024;
constexpr int kStatusFd = 3;  // the status lines' descriptor in gpg's process


// The person's GnuPG home: $GNUPGHOME, else ~/.gnupg. Empty when neither can be told.
std::string personHome() {
    const char* home = std::getenv("GNUPGHOME");
    if (home != nullptr && home[0] != '\0') return home;
    const char* user = std::getenv("HOME");
    if (user != nullptr && user[0] != '\0') return std::string(user) + "/.gnupg";
    return {};
}

// A private folder under $TMPDIR (else /tmp), removed with everything in it.
class TempHome {
public:
    TempHome() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base != nullptr && base[0] == '/') ? base : "/tmp";
        pattern += "/";
        pattern += platform::program().commandName;
        pattern += "-openpgp-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) {
            path_ = name.data();
        } else {
            error_ = errno;
        }
    }
    ~TempHome() {
        if (path_.empty()) return;
        // Deepest first, every entry whatever gpg left there; one that cannot go stops nothing.
        ::nftw(path_.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path), 0; }, 16,
               FTW_DEPTH | FTW_PHYS);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    std::string path_;
    int error_ = 0;
};

using Fd = kernel32::Descriptor;

// Writes all of bytes to a new file; 0 or an errno.
int writeNewFile(const std::string& path, const void* bytes, size_t size) {
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) return errno;
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(out.get(), at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Copies one of the person's files into the temporary home. An absent file is no error; one that
// exists but cannot be read is.
DWORD copyHomeFile(const std::string& from, const std::string& to) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        if (errno == ENOENT) return ERROR_SUCCESS;
        return platform::errorFromErrno(errno);
    }
    std::string bytes;
    char buffer[kFeedChunk];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            return platform::errorFromErrno(errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    const int error = writeNewFile(to, bytes.data(), bytes.size());
    return error == 0 ? ERROR_SUCCESS : platform::errorFromErrno(error);
}

// A descriptor moved to 10 or above (close-on-exec), so that placing the child's 0 to 3 never
// overwrites another of them.
int highFd(int fd) {
    if (fd < 0 || fd >= 10) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

bool makePipe(Fd& readEnd, Fd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd = Fd(highFd(ends[0]));
    writeEnd = Fd(highFd(ends[1]));
    return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

long long nowMs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// SIGPIPE blocked on this thread while gpg's input is written (a gpg that stopped reading gives
// EPIPE then, not the end of the process); one that came meanwhile is taken away afterwards.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
    }
    ~SigpipeBlocked() {
        if (!wasPending_) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const struct timespec none {0, 0};
            while (::sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t previous_{};
    bool wasPending_ = false;
};

// What a run of gpg gave.
struct Run {
    std::string status;
    std::string output;
};

struct Feed {
    HANDLE handle = nullptr;  // NULL: nothing to feed
    int fd = -1;              // the handle's descriptor, polled before each read
    OPENPGP_PROGRESS progress = nullptr;
    void* context = nullptr;
};

// Runs gpg with args, feeding it the data (on its input) and collecting its status lines and its
// output. The limit counts from the last time the data moved (read from the file or taken by gpg):
// a check whose data keeps coming, however slowly, is not given up; one whose gpg stops taking
// it, or takes longer than the limit once it has all of it, is, and gpg's process group is killed
// and reaped.
//
// The data is read only once its descriptor polls readable, which a regular file always does: a
// read that blocks (a hung network mount) holds this thread in ReadFile until it returns, and the
// limit is seen only then.
DWORD runGpg(const std::string& gpg, const std::string& home, const std::vector<std::string>& args, const Feed& feed,
             bool wantOutput, DWORD timeoutMs, Run& run) {
    Fd inRead, inWrite, outRead, outWrite, statusRead, statusWrite;
    if (!makePipe(statusRead, statusWrite)) return platform::errorFromErrno(errno);
    if (feed.handle != nullptr && !makePipe(inRead, inWrite)) return platform::errorFromErrno(errno);
    if (wantOutput && !makePipe(outRead, outWrite)) return platform::errorFromErrno(errno);

    std::vector<std::string> argvText;
    argvText.push_back(gpg);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string envHome = "GNUPGHOME=" + home;
    std::string envLocale = "LC_ALL=C";
    std::string envPath = std::string("PATH=") + platform::kDefaultSearchPath;
    char* envp[] = {envHome.data(), envLocale.data(), envPath.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inRead.get() >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (outWrite.get() >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, statusWrite.get(), kStatusFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kStatusFd + 1);

    // A process group of its own, to be ended whole; the signal dispositions and mask of a fresh
    // process (ignored signals would stay ignored across exec).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signals);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, gpg.c_str(), &actions, &attributes, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return spawned == ENOENT || spawned == EACCES ? ERROR_NOT_SUPPORTED : platform::errorFromErrno(spawned);
    inRead.reset();
    outWrite.reset();
    statusWrite.reset();
    if (inWrite.get() >= 0) setNonBlocking(inWrite.get());
    if (outRead.get() >= 0) setNonBlocking(outRead.get());
    setNonBlocking(statusRead.get());
    // gpg's end shows in poll where the kernel has pidfds; else it is waited for once its pipes close.
    Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    SigpipeBlocked sigpipe;
    std::vector<char> buffer(kFeedChunk);
    size_t bufferStart = 0, bufferEnd = 0;
    bool dataDone = feed.handle == nullptr;
    bool exited = false;
    int exitStatus = 0;
    ULONGLONG fed = 0;
    DWORD error = ERROR_SUCCESS;
    long long deadline = nowMs() + timeoutMs;

    while (statusRead.get() >= 0 || outRead.get() >= 0 || inWrite.get() >= 0 || (ended.get() >= 0 && !exited)) {
        pollfd fds[5];
        int count = 0;
        int statusAt = -1, outAt = -1, inAt = -1, dataAt = -1, endedAt = -1;
        if (statusRead.get() >= 0) fds[statusAt = count++] = {statusRead.get(), POLLIN, 0};
        if (outRead.get() >= 0) fds[outAt = count++] = {outRead.get(), POLLIN, 0};
        if (inWrite.get() >= 0 && bufferEnd > bufferStart) fds[inAt = count++] = {inWrite.get(), POLLOUT, 0};
        if (inWrite.get() >= 0 && bufferEnd == bufferStart && !dataDone) fds[dataAt = count++] = {feed.fd, POLLIN, 0};
        if (ended.get() >= 0 && !exited) fds[endedAt = count++] = {ended.get(), POLLIN, 0};

        const long long left = deadline - nowMs();
        if (left <= 0) {
            error = ERROR_TIMEOUT;
            break;
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            error = platform::errorFromErrno(errno);
            break;
        }
        if (ready == 0) continue;

        auto drain = [&](Fd& fd, std::string& into, size_t limit, bool refuseMore) {
            char chunk[16384];
            for (;;) {
                const ssize_t n = ::read(fd.get(), chunk, sizeof(chunk));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    if (errno != EAGAIN) fd.reset();
                    return true;
                }
                if (n == 0) {
                    fd.reset();
                    return true;
                }
                if (into.size() + static_cast<size_t>(n) > limit) {
                    if (refuseMore) return false;
                    continue;  // more than is kept: read on, so gpg is not held up
                }
                into.append(chunk, static_cast<size_t>(n));
            }
        };
        if (statusAt >= 0 && fds[statusAt].revents != 0) drain(statusRead, run.status, kStatusMax, false);
        if (outAt >= 0 && fds[outAt].revents != 0 && !drain(outRead, run.output, kSignedTextMax, true)) {
            error = ERROR_FILE_TOO_LARGE;
            break;
        }
        if (dataAt >= 0 && fds[dataAt].revents != 0) {
            DWORD got = 0;
            if (!ReadFile(feed.handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
                error = GetLastError();
                break;
            }
            bufferStart = 0;
            bufferEnd = got;
            deadline = nowMs() + timeoutMs;  // a slow medium is no verifier that hangs
            if (got == 0) {
                dataDone = true;
                inWrite.reset();  // the end of the data
            }
        }
        if (inAt >= 0 && fds[inAt].revents != 0) {
            const ssize_t n = ::write(inWrite.get(), buffer.data() + bufferStart, bufferEnd - bufferStart);
            if (n > 0) {
                bufferStart += static_cast<size_t>(n);
                fed += static_cast<ULONGLONG>(n);
                deadline = nowMs() + timeoutMs;
                if (feed.progress != nullptr) feed.progress(feed.context, fed);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // gpg reads no more (it has found the signature unusable, or it ended): the
                // rest of the data changes nothing.
                inWrite.reset();
                dataDone = true;
            }
        }
        if (endedAt >= 0 && fds[endedAt].revents != 0) {
            // ECHILD: a process that ignores SIGCHLD has its children reaped for it.
            const pid_t waited = ::waitpid(pid, &exitStatus, WNOHANG);
            if (waited == pid || (waited < 0 && errno == ECHILD)) exited = true;
            // Whatever its pipes still hold was written before it ended; a descendant holding them
            // open would not write status lines of this check.
            if (exited) {
                if (statusRead.get() >= 0) drain(statusRead, run.status, kStatusMax, false);
                if (outRead.get() >= 0 && !drain(outRead, run.output, kSignedTextMax, true)) {
                    error = ERROR_FILE_TOO_LARGE;
                    break;
                }
                statusRead.reset();
                outRead.reset();
                inWrite.reset();
            }
        }
    }

    if (!exited) {
        if (error != ERROR_SUCCESS) ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &exitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    if (error != ERROR_SUCCESS) return error;
    // gpg ends by itself with 0 (good), 1 (a bad signature) or 2 (anything else); ended by a
    // signal, nothing it said can be relied on.
    if (!WIFEXITED(exitStatus)) return platform::kErrorGenFailure;
    return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Status lines

std::vector<std::string_view> fields(std::string_view text, size_t most) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < text.size() && out.size() + 1 < most) {
        const size_t space = text.find(' ', at);
        if (space == std::string_view::npos) break;
        out.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    if (at <= text.size() && !text.substr(at).empty()) out.push_back(text.substr(at));
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A user id as a status line gives it (%XX for the bytes that would break the line).
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "Name (comment) <address>" -> "Name"; a user id that is only an address stays whole.
std::string nameOfUserId(const std::string& uid) {
    size_t cut = uid.size();
    for (const char* mark : {" (", " <"}) cut = std::min(cut, uid.find(mark));
    if (cut == std::string::npos) cut = uid.size();
    std::string name = uid.substr(0, cut);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? uid : name;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool isHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
}

struct Signature {
    DWORD status = 0;
    DWORD validity = OPENPGP_VALIDITY_UNKNOWN;
    std::string fingerprint;
    std::string keyId;
    std::string signer;
};

struct Parsed {
    std::vector<Signature> signatures;
    bool plaintext = false;  // gpg wrote out signed data (a clear-signed or an inline-signed message)
};

Parsed parseStatus(std::string_view text) {
    Parsed parsed;
    std::string considered;  // the fingerprint of the key gpg last looked up
    bool open = false;       // a NEWSIG not yet followed by its verdict
    auto current = [&]() -> Signature& {
        if (!open && (parsed.signatures.empty() || parsed.signatures.back().status != 0)) parsed.signatures.emplace_back();
        open = false;
        return parsed.signatures.back();
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        constexpr std::string_view kPrefix = "[GNUPG:] ";
        if (line.substr(0, kPrefix.size()) != kPrefix) continue;
        line.remove_prefix(kPrefix.size());
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t space = line.find(' ');
        const std::string_view keyword = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);

        if (keyword == "NEWSIG") {
            parsed.signatures.emplace_back();
            open = true;
            considered.clear();
        } else if (keyword == "KEY_CONSIDERED") {
            const auto f = fields(rest, 2);
            if (!f.empty() && isHex(f[0])) considered = upper(f[0]);
        } else if (keyword == "GOODSIG" || keyword == "BADSIG" || keyword == "EXPSIG" || keyword == "EXPKEYSIG" ||
                   keyword == "REVKEYSIG") {
            const auto f = fields(rest, 2);
            Signature& s = current();
            s.status = keyword == "GOODSIG"     ? OPENPGP_GOOD
                       : keyword == "BADSIG"    ? OPENPGP_BAD
                       : keyword == "EXPSIG"    ? OPENPGP_EXPIRED
                       : keyword == "EXPKEYSIG" ? OPENPGP_EXPIRED_KEY
                                                : OPENPGP_REVOKED_KEY;
            if (!f.empty() && isHex(f[0])) s.keyId = upper(f[0]);
            if (f.size() > 1) s.signer = nameOfUserId(unescape(f[1]));
            if (!considered.empty()) s.fingerprint = considered;
        } else if (keyword == "ERRSIG") {
            // keyid pkalgo hashalgo class time rc [fingerprint]
            const auto f = fields(rest, 7);
            Signature& s = current();
            s.status = f.size() > 5 && f[5] == "9" ? OPENPGP_NO_KEY : OPENPGP_UNCHECKABLE;
            if (!f.empty() && isHex(f[0]) && f[0] != "0000000000000000") s.keyId = upper(f[0]);
            if (f.size() > 6 && isHex(f[6])) s.fingerprint = upper(f[6]);
        } else if (keyword == "VALIDSIG") {
            // The last field is the primary key's fingerprint (the first is the signing key's,
            // which may be a subkey's).
            const auto f = fields(rest, 10);
            if (!parsed.signatures.empty() && !f.empty()) {
                std::string_view primary = f.size() >= 10 ? f[9] : f[0];
                if (isHex(primary)) parsed.signatures.back().fingerprint = upper(primary);
            }
        } else if (keyword.substr(0, 6) == "TRUST_") {
            if (!parsed.signatures.empty()) {
                Signature& s = parsed.signatures.back();
                if (keyword == "TRUST_NEVER") s.validity = OPENPGP_VALIDITY_NEVER;
                else if (keyword == "TRUST_MARGINAL") s.validity = OPENPGP_VALIDITY_MARGINAL;
                else if (keyword == "TRUST_FULLY") s.validity = OPENPGP_VALIDITY_FULL;
                else if (keyword == "TRUST_ULTIMATE") s.validity = OPENPGP_VALIDITY_ULTIMATE;
                else s.validity = OPENPGP_VALIDITY_UNKNOWN;
            }
        } else if (keyword == "PLAINTEXT") {
            parsed.plaintext = true;
        }
    }
    // A NEWSIG with no verdict after it (gpg stopped short): nothing was checked of it.
    std::erase_if(parsed.signatures, [](const Signature& s) { return s.status == 0; });
    for (Signature& s : parsed.signatures) {
        // A v4 key's id ends its fingerprint; a v5 key's (64 digits) begins it.
        if (s.fingerprint.size() == 64) s.keyId = s.fingerprint.substr(0, 16);
        else if (s.fingerprint.size() >= 16) s.keyId = s.fingerprint.substr(s.fingerprint.size() - 16);
        if (s.status == OPENPGP_BAD || s.status == OPENPGP_NO_KEY || s.status == OPENPGP_UNCHECKABLE) {
            s.validity = OPENPGP_VALIDITY_UNKNOWN;
        }
        if (s.status == OPENPGP_NO_KEY || s.status == OPENPGP_UNCHECKABLE) s.signer.clear();
    }
    return parsed;
}

void copyField(const std::string& text, WCHAR* field, size_t capacity) {
    platform::copyTruncated(platform::widen(text), field, capacity);
}

}  // namespace

BOOL OpenPgpChecksAvailable(void) { return platform::findProgram("gpg") ? TRUE : FALSE; }

DWORD CheckOpenPgpSignature(const BYTE* signature, SIZE_T signatureSize, HANDLE data, OPENPGP_PROGRESS progress,
                            void* context, DWORD timeoutMs, OPENPGP_CHECK* result) {
    if (result == nullptr || (signature == nullptr && signatureSize != 0)) return ERROR_INVALID_PARAMETER;
    *result = OPENPGP_CHECK{};
    const auto gpg = platform::findProgram("gpg");
    if (!gpg) return ERROR_NOT_SUPPORTED;
    if (signatureSize == 0) return ERROR_INVALID_DATA;

    Feed feed;
    std::shared_ptr<kernel32::OpenFile> file;
    if (data != nullptr) {
        file = kernel32::findHandle(data);
        if (!file) return ERROR_INVALID_HANDLE;
        if (!file->canRead) return ERROR_ACCESS_DENIED;
        feed = Feed{data, file->fd.get(), progress, context};
    }

    TempHome temp;
    if (temp.path().empty()) return platform::errorFromErrno(temp.error());
    const std::string person = personHome();
    if (!person.empty()) {
        for (const char* name : kHomeFiles) {
            const DWORD error = copyHomeFile(person + "/" + name, temp.path() + "/" + name);
            if (error != ERROR_SUCCESS) return error;
        }
    }
    const std::string signaturePath = temp.path() + "/signature";
    if (const int error = writeNewFile(signaturePath, signature, signatureSize); error != 0) {
        return platform::errorFromErrno(error);
    }

    std::vector<std::string> args = {
        "--homedir", temp.path(), "--batch", "--no-tty", "--no-options", "--no-greeting", "--no-permission-warning",
        "--status-fd", std::to_string(kStatusFd), "--no-auto-key-retrieve", "--no-auto-key-import", "--disable-dirmngr",
        "--no-autostart", "--lock-never", "--no-random-seed-file", "--no-auto-check-trustdb", "--no-sig-cache",
    };
    if (data != nullptr) {
        args.insert(args.end(), {"--verify", "--", signaturePath, "-"});
    } else {
        args.insert(args.end(),
                    {"--max-output", std::to_string(kSignedTextMax + 1), "--output", "-", "--decrypt", "--", signaturePath});
    }

    Run run;
    const DWORD error = runGpg(*gpg, temp.path(), args, feed, data == nullptr, timeoutMs, run);
    if (error != ERROR_SUCCESS) return error;

    const Parsed parsed = parseStatus(run.status);
    if (parsed.signatures.empty()) return ERROR_INVALID_DATA;
    // A signature that carries its own data is no detached signature of this data; a detached
    // one given as a clear-signed text is checked over nothing, and has no signed text.
    if (parsed.plaintext != (data == nullptr)) return ERROR_INVALID_DATA;

    result->total = static_cast<int>(std::min<size_t>(parsed.signatures.size(), 0x7fffffff));
    result->count = static_cast<int>(std::min<size_t>(parsed.signatures.size(), OPENPGP_SIGNATURES_MAX));
    for (int i = 0; i < result->count; ++i) {
        const Signature& from = parsed.signatures[static_cast<size_t>(i)];
        OPENPGP_SIGNATURE& to = result->signatures[i];
        to.status = from.status;
        to.validity = from.validity;
        copyField(from.fingerprint, to.fingerprint, OPENPGP_FINGERPRINT_SIZE);
        copyField(from.keyId, to.keyId, OPENPGP_KEY_ID_SIZE);
        copyField(from.signer, to.signer, OPENPGP_SIGNER_SIZE);
    }
    if (data == nullptr) {
        // Given whatever the signatures' statuses: the caller counts the text as signed only
        // where one of them is good.
        auto* text = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, run.output.empty() ? 1 : run.output.size()));
        if (text == nullptr) {
            *result = OPENPGP_CHECK{};
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        std::memcpy(text, run.output.data(), run.output.size());
        result->signedText = text;
        result->signedSize = run.output.size();
    }
    return ERROR_SUCCESS;
}

void FreeOpenPgpCheck(OPENPGP_CHECK* result) {
    if (result == nullptr) return;
    if (result->signedText != nullptr) HeapFree(GetProcessHeap(), 0, result->signedText);
    *result = OPENPGP_CHECK{};
}
