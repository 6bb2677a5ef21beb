// Small helpers for the tests of the window-free services: running a check in a child process
// (as root or as the unprivileged user nobody), and the shared temporary folders.
#pragma once

#include <functional>
#include <string>

#include "files.h"

namespace ktest {

using qtest::readFile;
using qtest::TempDir;
using qtest::wide;

// Runs check in a forked child and gives its exit code (0 to 255), or 1000 + the signal number
// when the child was killed by one.
int inChild(const std::function<int()>& check);

// As inChild, with the child running as the user and group nobody (65534).
int asNobody(const std::function<int()>& check);

}  // namespace ktest
