// The time to the verdict in a large folder: a file beside SHA256SUMS among NAMES other names
// (100,000 by default), analysed headless; prints how long the pass took and how long after it the
// lists' verdict came, which is to be within a second.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner.h"

int main(int argc, char** argv)
{
    const long names = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    char folder[] = "/tmp/quintarrow-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string base = folder;
    for (long i = 0; i < names; i++) {
        const int fd = ::open((base + "/name-" + std::to_string(i) + ".bin").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const std::string sample = base + "/sample.bin";
    if (FILE* f = std::fopen(sample.c_str(), "wb")) {
        std::fputs("abc", f);
        std::fclose(f);
    }
    if (FILE* f = std::fopen((base + "/SHA256SUMS").c_str(), "wb")) {
        std::fputs("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  sample.bin\n", f);
        std::fclose(f);
    }

    HWND dialog = bench::startHeadless();
    if (dialog == nullptr)
        return 1;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bench::analyse(dialog, bench::wide(sample));
    const auto passed = Clock::now();
    bench::waitForVerdict();
    const auto verdict = Clock::now();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("names: %ld\npass: %.1f ms\nverdict after the pass: %.1f ms\nline: %s\n", names + 3, ms(passed - start),
                ms(verdict - passed), bench::narrow(bench::itemText(dialog, IDC_VERDICT)).c_str());

    for (long i = 0; i < names; i++)
        ::unlink((base + "/name-" + std::to_string(i) + ".bin").c_str());
    ::unlink(sample.c_str());
    ::unlink((base + "/SHA256SUMS").c_str());
    ::rmdir(folder);
    return 0;
}
