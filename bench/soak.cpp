// The soak run: a thousand passes over a 1 MiB file in one process must end with the memory and
// the open descriptors they started with.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runner.h"

namespace {

long openDescriptors()
{
    long count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr)
            count++;
        closedir(fds);
    }
    return count;
}

// Resident memory in KiB.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::string bytes(1u << 20, '\0');
    unsigned seed = 1;
    for (char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = (char)(seed >> 16);
    }
    bench::SampleFile file(bytes);
    HWND dialog = bench::startHeadless();
    if (dialog == nullptr || file.path().empty())
        return 1;
    const std::wstring path = bench::wide(file.path());

    // The first passes warm the allocator and the digest library; the count starts after them.
    for (int i = 0; i < 10; i++)
        bench::analyse(dialog, path);
    const std::wstring expected = bench::itemText(dialog, IDC_SHA256);
    const long descriptorsBefore = openDescriptors();
    const long memoryBefore = residentKiB();
    for (int i = 0; i < passes; i++) {
        bench::analyse(dialog, path);
        if (bench::itemText(dialog, IDC_SHA256) != expected) {
            std::fprintf(stderr, "pass %d gave another SHA-256\n", i);
            return 1;
        }
    }
    const long descriptorsAfter = openDescriptors();
    const long memoryAfter = residentKiB();
    std::printf("%d passes over 1 MiB: descriptors %ld -> %ld, resident memory %ld -> %ld KiB\n", passes,
                descriptorsBefore, descriptorsAfter, memoryBefore, memoryAfter);
    // Memory may move by what the allocator keeps in its caches; a leak of even a few bytes a
    // pass grows past this.
    if (descriptorsAfter != descriptorsBefore || memoryAfter > memoryBefore + 2048) {
        std::fprintf(stderr, "the passes kept descriptors or memory\n");
        return 1;
    }
    return 0;
}
