// Runs the Select pass once, headless, on the file named on the command line and prints the path
// field and the nine results, one a line: what compare.sh times against the digest tools.
#include <cstdio>

#include "runner.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    HWND dialog = bench::startHeadless();
    if (dialog == nullptr)
        return 1;
    bench::analyse(dialog, bench::wide(argv[1]));
    for (const std::wstring& text : bench::fields(dialog))
        std::printf("%s\n", bench::narrow(text).c_str());
    return 0;
}
