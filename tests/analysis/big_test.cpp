// The analysis of more than 4 GiB: counts and lengths that do not fit 32 bits. These tests touch
// gigabytes, so ctest runs them alone (label big, resource lock big_files).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/analysis.h"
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

}  // namespace
