// Child processes for the tests that need another user, a resource limit or a guard against waiting.
#include "child.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace qtest {

// Runs a piece of a test in a forked child and reports how it ended and what it wrote to a pipe.
// The parent reads until the write end is closed and only then reaps the child, so long output
// cannot leave the two waiting for each other. If the pipe or the fork fails, the result keeps its
// defaults. The other functions help such a body drop its rights, send text back and list a
// folder.
ChildResult runInChild(const std::function<int(int outputFd)>& body, unsigned alarmSeconds)
{
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        alarm(alarmSeconds);
        const int code = body(fds[1]);
        close(fds[1]);
        // Leaves without returning into the test runner or running its exit handlers.
        _exit(code);
    }
    close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

bool becomeNobody()
{
    const gid_t nobodyGroup = 65534;
    const uid_t nobodyUser = 65534;
    // Supplementary groups go first, while root may still change them; for another user a refusal
    // here is ignored.
    if (setgroups(0, nullptr) != 0 && geteuid() == 0) return false;
    // Group before user: after setuid the process would no longer have the right to change its
    // group.
    return setgid(nobodyGroup) == 0 && setuid(nobodyUser) == 0;
}

void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace qtest
