// Small helpers for the tests of the window-free services: temporary folders, files, and
// running a check in a child process (as root or as the unprivileged user nobody).
#pragma once

#include <functional>
#include <string>

namespace ktest {

// A temporary folder that the user nobody may enter, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
std::wstring wide(const std::string& path);

// Runs check in a forked child and gives its exit code (0 to 255), or 1000 + the signal number
// when the child was killed by one.
int inChild(const std::function<int()>& check);

// As inChild, with the child running as the user and group nobody (65534).
int asNobody(const std::function<int()>& check);

}  // namespace ktest
