// Runs the Select pass once, headless, on the file named on the command line and prints each field,
// one a line as its name, a tab and its text: what compare.sh times against the digest tools. A
// second argument sets the ring's piece size in KiB, to weigh other sizes against the default.
#include <cstdio>
#include <cstdlib>

#include "runner.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FILE [PIECE_KIB]\n", argv[0]);
        return 2;
    }
    if (argc == 3)
        SetPassPieceSize((DWORD)std::strtoul(argv[2], nullptr, 10) << 10);
    HWND dialog = bench::startHeadless();
    if (dialog == nullptr)
        return 1;
    bench::analyse(dialog, bench::wide(argv[1]));
    for (const auto& [name, text] : bench::fields(dialog))
        std::printf("%s\t%s\n", name.c_str(), bench::narrow(text).c_str());
    return 0;
}
