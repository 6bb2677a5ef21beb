// The analysis of more than 4 GiB: counts and lengths that do not fit 32 bits. These tests touch
// gigabytes, so ctest runs them alone (label big, resource lock big_files).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/vdigests.h"
#include "own_digests.h"
#include "resources/resource.h"
#include "rows.h"
#include "support.h"
#include "testing.h"

namespace {

TEST(Entropy, CountsPast32Bits)
{
    // 4 GiB of zeros and 256 MiB of 0xFF: p = 16/17 and 1/17, H = 0.32. A 32-bit count of the
    // zeros would wrap to 0 and give 0.24. The zeros are never written, so they cost no memory.
    const SIZE_T zeros = 1ull << 32;
    const SIZE_T ones = 1ull << 28;
    BYTE* data = static_cast<BYTE*>(std::calloc(zeros + ones, 1));
    ASSERT_NE(data, nullptr);
    memset(data + zeros, 0xFF, ones);
    EXPECT_EQ(qtest::analyserText(qtest::analyserFor(IDC_ENTROPY), data, zeros + ones), L"0.32");
    std::free(data);
}

// 4 GiB of holes and 100 bytes: every result covers the whole file, not its size modulo 2^32.
TEST(Pass, FileOfMoreThan4GiBIsAnalysedWhole)
{
    qtest::TempDir dir;
    HWND dialog = qtest::createMainDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string path = dir.file("big.bin");
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4ll << 30), 0);
    std::string tail(100, '\0');
    for (size_t i = 0; i < tail.size(); i++)
        tail[i] = (char)(i * 7 + 1);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), 4ll << 30), (ssize_t)tail.size());
    close(fd);

    platform::testing::scriptFileChoice(qtest::wide(path));
    RunAnalysisPass(dialog);
    const std::array<std::pair<int, const wchar_t*>, 9> expected = {{
        {IDC_SIZE, L"4 GB."},
        {IDC_EXT, L"bin"},
        {IDC_MD5, L"803666fdec6d0d4e7d034583c7c38eb9"},
        {IDC_SHA1, L"09a522dbc93697cf756903e5b85250560ec054ff"},
        {IDC_SHA256, L"8e5c2d8a001fc3431b4b11f66aba219d48ded237cd97bea5977ab6c550247913"},
        {IDC_SHA384, L"d18d6abe90ae30c14956c36d4e75c85ebf272ae3032519dbc53df0656b3ec043ba760e52f2c16675d4b5f39b01c036b3"},
        {IDC_SHA512, L"3ca780dda665d507c71a6e965bb9a69c244832fecfa29ffea23c17f95682657ac53124e5ced34879b73df1d2e2e6a17dc4e9459b753914250f8b0365c4d8dcf7"},
        {IDC_ENTROPY, L"0.00"},
        {IDC_CRC32, L"0xB4115B4A"},
    }};
    for (const auto& [id, text] : expected)
        EXPECT_EQ(qtest::itemText(dialog, id), text) << id;
    EXPECT_TRUE(platform::testing::messageBoxes().empty());
}

// Runs a command as a black box and gives the first word of its output.
std::string firstWordOf(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out.substr(0, out.find(' '));
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    out.flush();
    return (bool)out;
}

// A memory cgroup of our own with a limit of 300 MiB, v1 or v2, where this process may make one
// (root, with the memory controller mounted); the empty path where it may not.
std::string makeLimitedGroup()
{
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line, v1, v2;
    while (std::getline(cgroups, line)) {
        if (line.rfind("0::", 0) == 0)
            v2 = line.substr(3);
        else if (line.find(":memory:") != std::string::npos)
            v1 = line.substr(line.find(":memory:") + 8);
    }
    const std::string group = "/quintarrow-big-" + std::to_string(getpid());
    if (!v1.empty() && access("/sys/fs/cgroup/memory", W_OK) == 0) {
        const std::string path = "/sys/fs/cgroup/memory" + (v1 == "/" ? "" : v1) + group;
        if (mkdir(path.c_str(), 0755) == 0 && writeText(path + "/memory.limit_in_bytes", "300M"))
            return path;
        rmdir(path.c_str());
    }
    if (access("/sys/fs/cgroup/cgroup.controllers", R_OK) == 0) {
        const std::string path = "/sys/fs/cgroup" + (v2 == "/" ? "" : v2) + group;
        if (mkdir(path.c_str(), 0755) == 0 && writeText(path + "/memory.max", "300M") &&
            writeText(path + "/memory.swap.max", "0"))
            return path;
        rmdir(path.c_str());
    }
    return "";
}

// A file of 2 GiB (data on disk, not holes) analysed in a memory cgroup limited to 300 MiB: the
// pass streams it through its ring, so nothing asks for a block of the file's size and the
// limit is never reached, let alone the OOM killer's.
TEST(Pass, FileOf2GiBIsAnalysedUnderAMemoryLimitOf300MiB)
{
    const std::string group = makeLimitedGroup();
    if (group.empty())
        GTEST_SKIP() << "no memory cgroup of our own can be made here";
    qtest::TempDir dir;
    const std::string path = dir.file("big.bin");
    {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); i++)
            block[i] = (char)(i * 131 + i / 4093);
        for (int i = 0; i < 2048; i++) {
            block[0] = (char)i;
            block[1] = (char)(i >> 8);
            ASSERT_EQ(write(fd, block.data(), block.size()), (ssize_t)block.size());
        }
        close(fd);
    }
    const std::wstring md5 = qtest::wide(firstWordOf("md5sum '" + path + "'"));
    const std::wstring sha256 = qtest::wide(firstWordOf("sha256sum '" + path + "'"));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child alone goes into the group; a kill by the OOM killer is a signal here.
        const std::string procs = group + "/cgroup.procs";
        if (!writeText(procs, std::to_string(getpid())))
            _exit(3);
        HWND dialog = qtest::createMainDialog();
        platform::testing::scriptFileChoice(qtest::wide(path));
        RunAnalysisPass(dialog);
        if (!platform::testing::messageBoxes().empty())
            _exit(2);
        const bool right = qtest::itemText(dialog, IDC_SIZE) == L"2 GB." && qtest::itemText(dialog, IDC_MD5) == md5 &&
                           qtest::itemText(dialog, IDC_SHA256) == sha256;
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream peak(group + "/memory.max_usage_in_bytes");
    std::string peakText;
    peak >> peakText;
    rmdir(group.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong results, 2: a message box, 3: not moved into the group";
    if (!peakText.empty())
        std::printf("peak memory of the group: %s bytes\n", peakText.c_str());
}

// Each verification-only digest past the length at which a 32-bit count of its own would wrap, in
// pieces of random lengths, against OpenSSL over the same pieces: the SHA-2 rows count bits, which
// pass 32 bits at 512 MiB; the BLAKE2 rows count bytes, past 32 bits at 4 GiB; the SHA-3 rows
// count nothing and take the shorter run. The rows run side by side, each on its own thread.
TEST(OwnDigests, CountPast32Bits)
{
    std::vector<BYTE> sample((1u << 20) + 13);
    std::mt19937_64 random(4099);
    for (BYTE& b : sample)
        b = (BYTE)random();
    struct Outcome {
        std::string ours, openssl;
    };
    std::vector<Outcome> outcomes(VDIGEST_COUNT);
    std::vector<std::thread> threads;
    for (int i = 0; i < VDIGEST_COUNT; i++) {
        threads.emplace_back([&, i] {
            const VDIGEST& row = g_vdigests[i];
            const bool countsBytes = wcsncmp(row.name, L"BLAKE2", 6) == 0;
            const ULONGLONG total = (countsBytes ? (4ull << 30) : (1ull << 29)) + 4099;
            std::mt19937_64 pieces(i + 1);
            VDIGEST_STATE state;
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            WCHAR text[VDIGEST_TEXT_SIZE] = {0};
            BYTE digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            row.begin(&state);
            EVP_DigestInit_ex(context, qtest::opensslDigestOf(row), nullptr);
            for (ULONGLONG done = 0; done < total;) {
                SIZE_T piece = (SIZE_T)(pieces() % sample.size());
                if (piece > total - done)
                    piece = (SIZE_T)(total - done);
                row.step(&state, sample.data(), piece);
                EVP_DigestUpdate(context, sample.data(), piece);
                done += piece;
            }
            row.finish(&state, text, VDIGEST_TEXT_SIZE);
            EVP_DigestFinal_ex(context, digest, &size);
            EVP_MD_CTX_free(context);
            outcomes[i].ours = qtest::narrow(text);
            outcomes[i].openssl = qtest::hexOf(digest, size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < VDIGEST_COUNT; i++) {
        EXPECT_EQ(outcomes[i].ours, outcomes[i].openssl) << qtest::narrow(g_vdigests[i].name);
        EXPECT_EQ(outcomes[i].ours.size(), 2u * g_vdigests[i].digestBytes) << qtest::narrow(g_vdigests[i].name);
    }
}

}  // namespace
