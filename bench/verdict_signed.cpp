// What a signature beside a file costs: a pass over a file of MIB MiB (1024 by default) alone,
// beside a SHA256SUMS with its detached signature, and beside a signature of the file itself
// (NAME.sig, checked over the file's bytes, which are read once more), in turn ROUNDS times (5 by
// default), headless. Prints the median time of each pass and of the verdict after it. The keys are
// made by the tests' key script (KEYS_SCRIPT, or the one in the source tree) in a folder of its own,
// and GNUPGHOME is set to the person's home it makes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runner.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool writeRandom(const std::string& path, long mib)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::mt19937_64 bits(1702);
    std::vector<unsigned long long> block((1 << 20) / sizeof(unsigned long long));
    for (long i = 0; i < mib; i++) {
        for (auto& word : block)
            word = bits();
        std::fwrite(block.data(), sizeof(block[0]), block.size(), f);
    }
    return std::fclose(f) == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const long mib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const char* script = std::getenv("KEYS_SCRIPT") != nullptr ? std::getenv("KEYS_SCRIPT") : QUINTARROW_OPENPGP_KEYS;
    char top[] = "/tmp/quintarrow-bench-XXXXXX";
    if (mkdtemp(top) == nullptr)
        return 1;
    const std::string base = top;
    const std::string keys = base + "/keys";
    const char* names[] = {"alone", "list", "own"};
    // Three folders: the file alone, beside SHA256SUMS and SHA256SUMS.gpg, beside file.bin.sig.
    for (const char* name : names)
        mkdir((base + "/" + name).c_str(), 0700);
    const std::string file = base + "/alone/file.bin";
    if (!writeRandom(file, mib) || !run("sh " + quoted(script) + " make " + quoted(keys) + " >/dev/null 2>&1") ||
        !run("ln " + quoted(file) + " " + quoted(base + "/list/file.bin")) ||
        !run("ln " + quoted(file) + " " + quoted(base + "/own/file.bin")) ||
        !run("cd " + quoted(base + "/list") + " && sha256sum file.bin >SHA256SUMS") ||
        !run("sh " + quoted(script) + " sign " + quoted(keys) + " signer gpg " + quoted(base + "/list/SHA256SUMS") + " " +
             quoted(base + "/list/SHA256SUMS.gpg") + " >/dev/null 2>&1") ||
        !run("sh " + quoted(script) + " sign " + quoted(keys) + " signer sig " + quoted(base + "/own/file.bin") + " " +
             quoted(base + "/own/file.bin.sig") + " >/dev/null 2>&1")) {
        std::fprintf(stderr, "verdict_signed: the files or the keys could not be made in %s\n", top);
        return 1;
    }
    setenv("GNUPGHOME", (keys + "/person").c_str(), 1);

    HWND dialog = bench::startHeadless();
    if (dialog == nullptr)
        return 1;
    std::vector<double> pass[3], verdict[3];
    std::string lines[3];
    for (int round = 0; round < rounds; round++) {
        for (int v = 0; v < 3; v++) {
            const auto start = Clock::now();
            bench::analyse(dialog, bench::wide(base + "/" + names[v] + "/file.bin"));
            const auto passed = Clock::now();
            bench::waitForVerdict();
            pass[v].push_back(ms(passed - start));
            verdict[v].push_back(ms(Clock::now() - passed));
            lines[v] = bench::narrow(bench::itemText(dialog, IDC_VERDICT));
        }
    }
    std::printf("file: %ld MiB; rounds: %d (medians)\n", mib, rounds);
    std::printf("%-44s %10s %18s\n", "beside the file", "pass ms", "verdict after ms");
    const char* said[] = {"nothing", "SHA256SUMS + SHA256SUMS.gpg", "file.bin.sig (the file's own)"};
    for (int v = 0; v < 3; v++)
        std::printf("%-44s %10.1f %18.1f\n", said[v], median(pass[v]), median(verdict[v]));
    for (int v = 0; v < 3; v++)
        std::printf("line (%s): %s\n", names[v], lines[v].c_str());

    run("rm -rf " + quoted(base));
    return 0;
}
