// The analysers' computations on their own: size and extension texts, CRC-32, entropy and the
// digests, over data held in memory, with no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "testing.h"

namespace {

std::vector<BYTE> bytesOf(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

std::wstring sizeText(ULONGLONG size)
{
    WCHAR text[RESULT_TEXT_SIZE] = {0};
    EXPECT_TRUE(FormatSizeText(size, text, RESULT_TEXT_SIZE));
    return text;
}

std::wstring extText(const std::wstring& path)
{
    WCHAR text[RESULT_TEXT_SIZE] = {0};
    EXPECT_TRUE(FormatExtText(path.c_str(), text, RESULT_TEXT_SIZE));
    return text;
}

std::wstring crcText(const BYTE* data, SIZE_T length)
{
    WCHAR text[RESULT_TEXT_SIZE] = {0};
    EXPECT_TRUE(FormatCrc32Text(data, length, text, RESULT_TEXT_SIZE));
    return text;
}

std::wstring entropyText(const BYTE* data, SIZE_T length)
{
    WCHAR text[RESULT_TEXT_SIZE] = {0};
    EXPECT_TRUE(FormatEntropyText(data, length, text, RESULT_TEXT_SIZE));
    return text;
}

// ---------------------------------------------------------------------------------------------

struct SizeCase {
    ULONGLONG size;
    const wchar_t* text;
};

TEST(SizeText, CutsToThePowerOf1024BelowIt)
{
    const SizeCase cases[] = {
        {0, L"0 bytes."},
        {1, L"1 bytes."},
        {1023, L"1023 bytes."},
        {1024, L"1 KB."},
        {1536, L"1 KB."},
        {1048575, L"1023 KB."},
        {1048576, L"1 MB."},
        {1073741823, L"1023 MB."},
        {1073741824, L"1 GB."},
        {2147483648ull, L"2 GB."},
        {4294967295ull, L"3 GB."},
        // Past 32 bits the size is the file's whole size, and gigabytes go on.
        {4294967296ull, L"4 GB."},
        {4294967396ull, L"4 GB."},
        {5ull << 30, L"5 GB."},
        {(1ull << 40) - 1, L"1023 GB."},
        {1ull << 40, L"1024 GB."},
        {~0ull, L"17179869183 GB."},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(sizeText(c.size), c.text) << c.size;
}

TEST(ExtText, IsTheLastThreeCharactersOfThePath)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/home/u/report.txt", L"txt"},
        {L"/home/u/ARCHIVE.ZIP", L"ZIP"},
        {L"/home/u/photo.jpeg", L"peg"},
        {L"/home/u/notes.md", L".md"},
        {L"/home/u/a.c", L"a.c"},
        {L"/home/u/Makefile", L"ile"},
        {L"/home/u/x/ab", L"/ab"},
        {L"/\xDCFF\xDCFE.bin", L"bin"},
        {L"/data\xDCFF", L"ta\xDCFF"},
        // Shorter paths are shown whole; nothing before the path is read.
        {L"ab", L"ab"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extText(c.first), c.second);
}

// ---------------------------------------------------------------------------------------------

TEST(Crc32, TableIsTheReflectedStandardTable)
{
    BuildCrcTable();
    EXPECT_EQ(g_crcTable[0], 0x00000000u);
    EXPECT_EQ(g_crcTable[1], 0x77073096u);
    EXPECT_EQ(g_crcTable[128], 0xEDB88320u);
    EXPECT_EQ(g_crcTable[255], 0x2D02EF8Du);

    // Entry for entry, the table built least significant bit first with 0xEDB88320.
    for (DWORD i = 0; i < 256; i++) {
        DWORD r = i;
        for (int bit = 0; bit < 8; bit++)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        ASSERT_EQ(g_crcTable[i], r) << i;
    }
}

TEST(Crc32, KnownChecksums)
{
    const std::vector<BYTE> zeros(100000, 0);
    const std::pair<std::vector<BYTE>, const wchar_t*> cases[] = {
        {{}, L"0x0"},
        {bytesOf("123456789"), L"0xCBF43926"},
        {{0x63}, L"0x6B9DF6F"},
        {{0xFF}, L"0xFF000000"},
        {zeros, L"0xD411957D"},
        {bytesOf("abc"), L"0x352441C2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crcText(c.first.data(), c.first.size()), c.second) << c.first.size();
}

TEST(Crc32, EveryLengthAndAlignmentMatchesTheBytewiseChecksum)
{
    // The data pass folds 64 bytes at a time by carry-less multiplication where the processor
    // has it, and takes eight bytes through derived tables otherwise; either must give the
    // one-lookup checksum whatever the data's start, length, or where a run of it is split.
    std::vector<BYTE> data(1100);
    unsigned seed = 12345;
    for (BYTE& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = (BYTE)(seed >> 16);
    }
    BuildCrcTable();
    for (BOOL folding : {TRUE, FALSE}) {
        AllowCrcFolding(folding);
        for (size_t start = 0; start < 16; start++) {
            DWORD crc = 0xFFFFFFFFu;
            for (size_t length = 0; start + length <= 1040; length++) {
                const BYTE* p = data.data() + start;
                WCHAR expected[32];
                swprintf(expected, 32, L"0x%X", ~crc);
                ASSERT_EQ(crcText(p, length), expected) << folding << " " << start << " " << length;
                const size_t split = length / 3;
                ASSERT_EQ(~UpdateCrc32(UpdateCrc32(0xFFFFFFFFu, p, split), p + split, length - split), ~crc)
                    << folding << " " << start << " " << length;
                crc = (crc >> 8) ^ g_crcTable[(crc ^ p[length]) & 0xFF];
            }
        }
    }
    AllowCrcFolding(TRUE);
}

TEST(Crc32, SameTextEveryTime)
{
    const std::vector<BYTE> data = bytesOf("The quick brown fox");
    const std::wstring first = crcText(data.data(), data.size());
    EXPECT_EQ(crcText(data.data(), data.size()), first);
}

// ---------------------------------------------------------------------------------------------

std::vector<BYTE> withCounts(const std::vector<std::pair<BYTE, int>>& counts)
{
    std::vector<BYTE> data;
    for (const auto& [value, count] : counts)
        data.insert(data.end(), count, value);
    return data;
}

TEST(Entropy, KnownTexts)
{
    std::vector<BYTE> everyValue(256);
    for (int i = 0; i < 256; i++)
        everyValue[i] = (BYTE)i;
    const std::pair<std::vector<BYTE>, const wchar_t*> cases[] = {
        {{}, L"0.00"},
        {std::vector<BYTE>(1000, 0), L"0.00"},
        {std::vector<BYTE>(7, 0xFF), L"0.00"},
        {bytesOf("ab"), L"1.00"},
        {bytesOf("abcd"), L"2.00"},
        {everyValue, L"8.00"},
        {bytesOf("abc"), L"1.58"},
        {bytesOf("aab"), L"0.92"},
        {bytesOf("hello"), L"1.92"},
        {bytesOf("123456789"), L"3.17"},
        {withCounts({{0xFF, 100}, {0x00, 100}}), L"1.00"},
        // H is exactly 2.625 here; our formatter rounds an exact half to even.
        {withCounts({{1, 4}, {2, 4}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}}), L"2.62"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entropyText(c.first.data(), c.first.size()), c.second) << c.first.size();
}

// ---------------------------------------------------------------------------------------------

struct DigestCase {
    const char* name;
    ALG_ID algorithm;
    const char* empty;
    const char* abc;
};

const DigestCase kDigests[] = {
    {"MD5", CALG_MD5, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"},
    {"SHA-1", CALG_SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA-256", CALG_SHA_256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA-384", CALG_SHA_384,
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    // The empty message's SHA-512 holds a byte 0xFF ("...f2b0ff83..."): bytes from 0x80 up are
    // encoded from their unsigned values.
    {"SHA-512", CALG_SHA_512,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
};

std::wstring wide(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

class Digest : public ::testing::TestWithParam<DigestCase> {
protected:
    void TearDown() override { platform::testing::clearFaults(); }
};

TEST_P(Digest, PublishedVectors)
{
    const DigestCase& c = GetParam();
    const BYTE abc[] = {'a', 'b', 'c'};
    WCHAR text[DIGEST_TEXT_SIZE] = {0};

    EXPECT_EQ(FormatDigestText(c.algorithm, abc, 0, text, DIGEST_TEXT_SIZE), 0u);
    EXPECT_EQ(std::wstring(text), wide(c.empty));
    EXPECT_EQ(FormatDigestText(c.algorithm, abc, 3, text, DIGEST_TEXT_SIZE), 0u);
    EXPECT_EQ(std::wstring(text), wide(c.abc));
}

TEST_P(Digest, AFailingStepGivesItsErrorAndLeavesTheText)
{
    const DigestCase& c = GetParam();
    const BYTE abc[] = {'a', 'b', 'c'};
    const std::pair<const char*, DWORD> steps[] = {
        {"CryptAcquireContextW", NTE_PROV_TYPE_NOT_DEF},
        {"CryptCreateHash", NTE_BAD_ALGID},
        {"CryptHashData", NTE_BAD_HASH_STATE},
        {"CryptGetHashParam", NTE_BAD_LEN},
    };
    for (const auto& [step, error] : steps) {
        WCHAR text[DIGEST_TEXT_SIZE] = L"previous";
        platform::testing::failNext(step, error);
        EXPECT_EQ(FormatDigestText(c.algorithm, abc, 3, text, DIGEST_TEXT_SIZE), error) << step;
        EXPECT_STREQ(text, L"previous") << step;
        // Every handle was given back: the next digest works as if nothing had happened.
        EXPECT_EQ(FormatDigestText(c.algorithm, abc, 3, text, DIGEST_TEXT_SIZE), 0u) << step;
        EXPECT_EQ(std::wstring(text), wide(c.abc)) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(AllFive, Digest, ::testing::ValuesIn(kDigests),
                         [](const ::testing::TestParamInfo<DigestCase>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
