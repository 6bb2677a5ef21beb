// ShellExecuteW for web addresses: the desktop's opener (xdg-open) is started with the address
// as its one argument, never through a shell, and left to run on its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/seams.h"
#include "common/utf8.h"

namespace {

constexpr const char* kOpener = "xdg-open";
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
constexpr INT_PTR kStarted = 42;  // any value above 32 means success

HINSTANCE result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

HINSTANCE failed(DWORD error, INT_PTR code) {
    SetLastError(error);
    return result(code);
}

// Only web addresses are handed on. Anything else given to the opener would be opened as a file
// or read as one of its options ("--help"), which is not what a caller asking for a web page
// meant.
bool webAddress(std::wstring_view text) {
    auto startsWith = [&](std::wstring_view prefix) {
        if (text.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith(L"https://") || startsWith(L"http://");
}

// The opener's full name from PATH. Empty and relative entries are skipped: they would make
// the current folder decide what runs.
std::optional<std::string> findOpener() {
    const char* variable = std::getenv("PATH");
    const std::string_view search = variable != nullptr ? variable : kDefaultSearchPath;
    size_t start = 0;
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string_view::npos) end = search.size();
        const std::string_view folder = search.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate(folder);
        candidate += '/';
        candidate += kOpener;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// In the opener's process, between fork and exec: only async-signal-safe calls. The opener gets
// the signal dispositions a fresh process has (the layer ignores SIGXFSZ, and ignored signals
// would stay ignored across exec), an empty signal mask, /dev/null as its input and none of our
// other descriptors.
[[noreturn]] void runOpener(const char* opener, char* const argv[], int reportFd) {
    ::setsid();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal : {SIGXFSZ, SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const int input = ::open("/dev/null", O_RDONLY);
    if (input >= 0 && input != STDIN_FILENO) {
        ::dup2(input, STDIN_FILENO);
        ::close(input);
    }
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // the report pipe is close-on-exec already
    ::execv(opener, argv);
    const int error = errno;
    ssize_t ignored = ::write(reportFd, &error, sizeof(error));
    (void)ignored;
    ::_exit(127);
}

}  // namespace

HINSTANCE ShellExecuteW(HWND /*hwnd*/, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR /*lpParameters*/,
                        LPCWSTR /*lpDirectory*/, INT /*nShowCmd*/) {
    if (platform::seams::fails("ShellExecuteW")) {
        const DWORD error = GetLastError();
        return result(error > 0 && error <= 32 ? static_cast<INT_PTR>(error) : SE_ERR_NOASSOC);
    }
    if (lpFile == nullptr || lpFile[0] == L'\0') return failed(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
    if (lpOperation != nullptr && ::wcscasecmp(lpOperation, L"open") != 0) {  // verbs ignore case
        return failed(platform::kErrorNoAssociation, SE_ERR_NOASSOC);
    }
    if (!webAddress(lpFile)) return failed(platform::kErrorNoAssociation, SE_ERR_NOASSOC);
    const auto opener = findOpener();
    if (!opener) return failed(ERROR_FILE_NOT_FOUND, SE_ERR_NOASSOC);

    // Everything the child needs is made before fork: after it, in a process that may have other
    // threads, nothing may allocate.
    std::string address = platform::narrow(lpFile);
    std::string program = *opener;
    char* argv[] = {program.data(), address.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return failed(platform::errorFromErrno(errno), SE_ERR_OOM);

    // Two forks: the middle process ends at once and is reaped here, so the opener belongs to
    // init (or the session's reaper) and never lingers as our zombie, while we do not wait for it.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return failed(platform::errorFromErrno(error), SE_ERR_OOM);
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t opened = ::fork();
        if (opened == 0) runOpener(argv[0], argv, report[1]);
        int error = opened < 0 ? errno : 0;
        if (opened < 0) {
            ssize_t ignored = ::write(report[1], &error, sizeof(error));
            (void)ignored;
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }

    // The pipe closes without a word when exec succeeds; a failed exec or fork writes its errno.
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof(error));
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof(error))) return failed(platform::errorFromErrno(error), SE_ERR_NOASSOC);
    return result(kStarted);
}
