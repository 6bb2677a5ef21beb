// Running a piece of a test in a child process: as another user, under a resource limit, or
// where a fault could make it wait for ever.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace qtest {

struct ChildResult {
    int exitCode = -1;   // the child's exit code, or -1 when it did not exit by itself
    int signal = 0;      // the signal that ended it, if one did
    std::string output;  // what it wrote to its output pipe
};

// Forks; the child runs body with the write end of a pipe, then exits with body's result.
// A child that takes longer than the alarm is killed by it (so a wait for ever shows as a
// failure, not a hung test).
ChildResult runInChild(const std::function<int(int outputFd)>& body, unsigned alarmSeconds = 20);

// Drops to the user and group nobody (65534) in a child; false when that was refused.
bool becomeNobody();

// Writes a whole string to a descriptor.
void writeAll(int fd, const std::string& text);

// The names in a folder (not recursive).
std::set<std::string> namesIn(const std::string& folder);

}  // namespace qtest
