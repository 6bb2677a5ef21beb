// Runs the Select pass once, headless, on the file named on the command line and prints each field,
// one a line as its name, a tab and its text: what compare.sh times against the digest tools.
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
    for (const auto& [name, text] : bench::fields(dialog))
        std::printf("%s\t%s\n", name.c_str(), bench::narrow(text).c_str());
    return 0;
}
