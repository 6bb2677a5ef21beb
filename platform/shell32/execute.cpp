// ShellExecuteW for web addresses: the desktop's opener (xdg-open) is started with the address
// as its one argument, never through a shell. Its answer is waited for a moment: an opener that
// ends in failure by then (no browser, none that starts) makes the call fail; one that ends well,
// or still runs (a browser it waits for), is a success and is left to run on its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/programs.h"
#include "common/seams.h"
#include "common/utf8.h"

namespace {

constexpr const char* kOpener = "xdg-open";
constexpr INT_PTR kStarted = 42;  // any value above 32 means success
// How long the opener is given to say that it could not open the address.
constexpr int kAnswerWaitMs = 2000;
constexpr int kAnswerPollMs = 20;

// What the opener's side tells the caller through the report pipe.
enum class Report : int { ExecFailed, Exited, StillRunning };
struct Message {
    Report kind;
    int value;  // the errno of a failed exec or fork; the wait status of an opener that ended
};

void send(int fd, Report kind, int value) {
    const Message message{kind, value};
    ssize_t ignored = ::write(fd, &message, sizeof(message));
    (void)ignored;
}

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
    send(reportFd, Report::ExecFailed, errno);
    ::_exit(127);
}

// In the middle process, also between fork and exec rules: starts the opener and waits for it a
// moment, polling, so that only system calls are made. Then it ends, leaving an opener that
// still runs to init (or the session's reaper), never as our zombie.
[[noreturn]] void runMiddle(char* const argv[], int reportFd) {
    // An ignored SIGCHLD would take the opener's status away before we ask for it.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);
    const pid_t opened = ::fork();
    if (opened == 0) runOpener(argv[0], argv, reportFd);
    if (opened < 0) {
        send(reportFd, Report::ExecFailed, errno);
        ::_exit(0);
    }
    const struct timespec step {0, kAnswerPollMs * 1000000L};
    for (int waited = 0; waited < kAnswerWaitMs; waited += kAnswerPollMs) {
        int status = 0;
        const pid_t ended = ::waitpid(opened, &status, WNOHANG);
        if (ended == opened) {
            send(reportFd, Report::Exited, status);
            ::_exit(0);
        }
        if (ended < 0 && errno != EINTR) break;
        ::nanosleep(&step, nullptr);
    }
    send(reportFd, Report::StillRunning, 0);
    ::_exit(0);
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
    const auto opener = platform::findProgram(kOpener);
    if (!opener) return failed(platform::kErrorNoAssociation, SE_ERR_NOASSOC);

    // Everything the child needs is made before fork: after it, in a process that may have other
    // threads, nothing may allocate.
    std::string address = platform::narrow(lpFile);
    std::string program = *opener;
    char* argv[] = {program.data(), address.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return failed(platform::errorFromErrno(errno), SE_ERR_OOM);

    // Two forks: the middle process waits for the opener's answer and is reaped here, so the
    // opener, should it run on, belongs to init (or the session's reaper) and never lingers as
    // our zombie.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return failed(platform::errorFromErrno(error), SE_ERR_OOM);
    }
    if (middle == 0) {
        ::close(report[0]);
        runMiddle(argv, report[1]);
    }
    ::close(report[1]);

    // The pipe closes when the middle process ends: before that it says how the opener did,
    // after a failed exec's errno where there was one.
    Message messages[2] = {};
    size_t got = 0;
    while (got < sizeof(messages)) {
        const ssize_t n = ::read(report[0], reinterpret_cast<char*>(messages) + got, sizeof(messages) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }

    const size_t count = got / sizeof(Message);
    if (count == 0) return failed(platform::kErrorGenFailure, SE_ERR_NOASSOC);  // the middle process died
    if (messages[0].kind == Report::ExecFailed) return failed(platform::errorFromErrno(messages[0].value), SE_ERR_NOASSOC);
    const Message& last = messages[count - 1];
    if (last.kind == Report::Exited && !(WIFEXITED(last.value) && WEXITSTATUS(last.value) == 0)) {
        // xdg-open's own ways of failing (no tool for the address, a tool that failed) come to
        // the same for the caller: nothing opened it.
        return failed(platform::kErrorNoAssociation, SE_ERR_NOASSOC);
    }
    return result(kStarted);
}
