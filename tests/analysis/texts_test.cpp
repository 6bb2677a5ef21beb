// The analysers' computations on their own, over data held in memory, with no window: the size and
// extension texts, and each row of the table of data analysers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "files.h"
#include "resources/resource.h"
#include "rows.h"
#include "testing.h"

namespace {

std::vector<BYTE> bytesOf(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

std::wstring wide(const char* text)
{
    return std::wstring(text, text + strlen(text));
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

// The progress dialog's text: the counts, the speed when there is one, and the time left from it
// when the length is known.
TEST(ProgressText, SaysHowFarHowFastAndHowLong)
{
    constexpr ULONGLONG MiB = 1ull << 20;
    struct Case {
        ULONGLONG done, length, speed;
        const wchar_t* text;
    };
    const Case cases[] = {
        {412 * MiB, 1024 * MiB, 690 * MiB, L"412 of 1024 MiB, 690 MiB/s, about 1 s left"},
        {412 * MiB, 1024 * MiB, 0, L"412 of 1024 MiB"},  // no estimate yet
        {0, 1024 * MiB, 100 * MiB, L"0.0 of 1024 MiB, 100 MiB/s, about 11 s left"},
        // Seconds rounded up (a second and a bit left is 2 s), minutes and hours to the nearest.
        {0, 101 * MiB, 100 * MiB, L"0.0 of 101 MiB, 100 MiB/s, about 2 s left"},
        {0, 61 * MiB, 1 * MiB, L"0.0 of 61 MiB, 1.0 MiB/s, about 1 min left"},
        {0, 90 * MiB, 1 * MiB, L"0.0 of 90 MiB, 1.0 MiB/s, about 2 min left"},
        {0, 3600 * MiB, 1 * MiB, L"0.0 of 3600 MiB, 1.0 MiB/s, about 1 h left"},
        {0, 5400 * MiB, 1 * MiB, L"0.0 of 5400 MiB, 1.0 MiB/s, about 2 h left"},
        // The speed: whole MiB/s from 10, tenths below, KiB/s under 1 MiB/s.
        {0, 10 * MiB, 10 * MiB, L"0.0 of 10 MiB, 10 MiB/s, about 1 s left"},
        {0, 10 * MiB, 9 * MiB + MiB / 2, L"0.0 of 10 MiB, 9.5 MiB/s, about 2 s left"},
        {0, 1 * MiB, 512 * 1024, L"0.0 of 1.0 MiB, 512 KiB/s, about 2 s left"},
        {0, 1 * MiB, 1, L"0.0 of 1.0 MiB, 0 KiB/s, about 291 h left"},
        // The counts: whole MiB from 10, tenths below, cut rather than rounded up.
        {MiB / 2, 64 * MiB, MiB / 2, L"0.5 of 64 MiB, 512 KiB/s, about 2 min left"},
        {MiB - 1, 9 * MiB + MiB * 99 / 100, 0, L"0.9 of 9.9 MiB"},
        {10 * MiB - 1, 10 * MiB, 0, L"9.9 of 10 MiB"},
        {10 * MiB + MiB - 1, 64 * MiB, 0, L"10 of 64 MiB"},
        {0, 1000, 0, L"0.0 of 0.0 MiB"},
        // Everything done: no time left to speak of.
        {5 * MiB, 5 * MiB, 50 * MiB, L"5.0 of 5.0 MiB, 50 MiB/s"},
        // A length not known (a pseudo-file that says 0 bytes) or passed (a file that grows).
        {3 * MiB, 0, 0, L"3.0 MiB read"},
        {3 * MiB, 0, 2 * MiB, L"3.0 MiB read, 2.0 MiB/s"},
        {6 * MiB, 5 * MiB, 20 * MiB, L"6.0 MiB read, 20 MiB/s"},
        {12 * MiB, 0, 0, L"12 MiB read"},
        {0, 0, 0, L"0.0 MiB read"},
        // Past 32 bits.
        {5ull << 40, 6ull << 40, 1ull << 30, L"5242880 of 6291456 MiB, 1024 MiB/s, about 17 min left"},
    };
    for (const Case& c : cases) {
        WCHAR text[RESULT_TEXT_SIZE] = {0};
        EXPECT_TRUE(FormatProgressText(c.done, c.length, c.speed, text, RESULT_TEXT_SIZE));
        EXPECT_EQ(std::wstring(text), c.text) << c.done << " of " << c.length << " at " << c.speed;
    }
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

TEST(Crc32, EveryLengthAndAlignmentMatchesTheBytewiseChecksum)
{
    // The data pass folds 64 bytes at a time by carry-less multiplication where the processor
    // has it, and takes eight bytes through derived tables otherwise; either must give the
    // one-lookup checksum whatever the data's start, length, or where a run of it is split.
    const DATA_ANALYSER& crc32 = qtest::analyserFor(IDC_CRC32);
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
                std::wstring whole, split;
                ASSERT_EQ(qtest::runAnalyser(crc32, p, length, &whole), 0u);
                ASSERT_EQ(whole, expected) << folding << " " << start << " " << length;
                ASSERT_EQ(qtest::runAnalyser(crc32, p, length, &split, length / 3), 0u);
                ASSERT_EQ(split, expected) << folding << " " << start << " " << length;
                crc = (crc >> 8) ^ g_crcTable[(crc ^ p[length]) & 0xFF];
            }
        }
    }
    AllowCrcFolding(TRUE);
}

TEST(Entropy, CountsEveryByteOfLongAndShortStepsExactly)
{
    // Steps of a MiB or more are counted by pairs of bytes and folded; shorter ones byte by
    // byte. Either way, and with an odd byte left over or a step starting at an odd offset, each
    // value's count is the plain count. Skewed data, so that a count put on the wrong value of
    // a pair shows.
    std::vector<BYTE> data((3u << 20) + 5);
    unsigned seed = 777;
    for (BYTE& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = (BYTE)((seed >> 16) % 7 == 0 ? seed >> 24 : (seed >> 16) % 5);
    }
    ULONGLONG expected[256] = {};
    for (BYTE b : data)
        expected[b]++;
    const DATA_ANALYSER& entropy = qtest::analyserFor(IDC_ENTROPY);
    const std::vector<std::vector<SIZE_T>> splits = {
        {data.size()},
        {(1u << 20) + 3, data.size() - (1u << 20) - 3},
        {(1u << 20) - 1, 1, data.size() - (1u << 20)},
        {5, 4096, data.size() - 4101},
    };
    for (const auto& steps : splits) {
        ANALYSER_STATE state;
        ASSERT_EQ(BeginAnalyser(&entropy, &state), 0u);
        SIZE_T offset = 0;
        for (SIZE_T step : steps) {
            ASSERT_EQ(StepAnalyser(&entropy, &state, data.data() + offset, step), 0u);
            offset += step;
        }
        ASSERT_EQ(offset, data.size());
        for (int value = 0; value < 256; value++)
            ASSERT_EQ(state.counts[value], expected[value]) << "value " << value << ", first step " << steps[0];
        AbandonAnalyser(&entropy, &state);
    }
}

// ---------------------------------------------------------------------------------------------

std::vector<BYTE> withCounts(const std::vector<std::pair<BYTE, int>>& counts)
{
    std::vector<BYTE> data;
    for (const auto& [value, count] : counts)
        data.insert(data.end(), count, value);
    return data;
}

struct KnownText {
    int field;
    std::vector<BYTE> data;
    const char* text;
};

// Known checksums, texts and the published digest vectors, row by row.
TEST(DataAnalysers, KnownTexts)
{
    std::vector<BYTE> everyValue(256);
    for (int i = 0; i < 256; i++)
        everyValue[i] = (BYTE)i;
    const KnownText cases[] = {
        {IDC_CRC32, {}, "0x0"},
        {IDC_CRC32, bytesOf("123456789"), "0xCBF43926"},
        {IDC_CRC32, {0x63}, "0x6B9DF6F"},
        {IDC_CRC32, {0xFF}, "0xFF000000"},
        {IDC_CRC32, std::vector<BYTE>(100000, 0), "0xD411957D"},
        {IDC_CRC32, bytesOf("abc"), "0x352441C2"},

        {IDC_ENTROPY, {}, "0.00"},
        {IDC_ENTROPY, std::vector<BYTE>(1000, 0), "0.00"},
        {IDC_ENTROPY, std::vector<BYTE>(7, 0xFF), "0.00"},
        {IDC_ENTROPY, bytesOf("ab"), "1.00"},
        {IDC_ENTROPY, bytesOf("abcd"), "2.00"},
        {IDC_ENTROPY, everyValue, "8.00"},
        {IDC_ENTROPY, bytesOf("abc"), "1.58"},
        {IDC_ENTROPY, bytesOf("aab"), "0.92"},
        {IDC_ENTROPY, bytesOf("hello"), "1.92"},
        {IDC_ENTROPY, bytesOf("123456789"), "3.17"},
        {IDC_ENTROPY, withCounts({{0xFF, 100}, {0x00, 100}}), "1.00"},
        // H is exactly 2.625 here; our formatter rounds an exact half to even.
        {IDC_ENTROPY, withCounts({{1, 4}, {2, 4}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}}), "2.62"},

        {IDC_MD5, {}, "d41d8cd98f00b204e9800998ecf8427e"},
        {IDC_MD5, bytesOf("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {IDC_SHA1, {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {IDC_SHA1, bytesOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {IDC_SHA256, {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {IDC_SHA256, bytesOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {IDC_SHA384, {},
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {IDC_SHA384, bytesOf("abc"),
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        // The empty message's SHA-512 holds a byte 0xFF ("...f2b0ff83..."): bytes from 0x80 up are
        // encoded from their unsigned values.
        {IDC_SHA512, {},
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {IDC_SHA512, bytesOf("abc"),
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const KnownText& c : cases) {
        const DATA_ANALYSER& row = qtest::analyserFor(c.field);
        const std::wstring text = qtest::analyserText(row, c.data.data(), c.data.size());
        EXPECT_EQ(text, wide(c.text)) << qtest::narrow(row.name) << " of " << c.data.size() << " bytes";
        EXPECT_EQ(qtest::analyserText(row, c.data.data(), c.data.size()), text) << "a second time";
        // A fixed length is the text's length for any data.
        if (row.textLength != 0) {
            EXPECT_EQ(text.size(), row.textLength) << qtest::narrow(row.name);
        }
    }
    // Every row has known texts above.
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const KnownText& c) { return c.field == row.field; }))
            << qtest::narrow(row.name);
}

// Each CryptoAPI step of each digest, failing with its error or with none at all (a failure all
// the same), gives an error, leaves the text, and holds nothing back from the next digest.
TEST(DataAnalysers, AFailingDigestStepGivesItsErrorAndLeavesTheText)
{
    const BYTE abc[] = {'a', 'b', 'c'};
    const std::pair<const char*, DWORD> steps[] = {
        {"CryptAcquireContextW", NTE_PROV_TYPE_NOT_DEF}, {"CryptCreateHash", NTE_BAD_ALGID},
        {"CryptHashData", NTE_BAD_HASH_STATE},           {"CryptGetHashParam", NTE_BAD_LEN},
        {"CryptAcquireContextW", ERROR_SUCCESS},         {"CryptCreateHash", ERROR_SUCCESS},
        {"CryptHashData", ERROR_SUCCESS},                {"CryptGetHashParam", ERROR_SUCCESS},
    };
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        if (row.algorithm == 0)
            continue;
        const std::wstring good = qtest::analyserText(row, abc, 3);
        for (const auto& [step, error] : steps) {
            const std::string context = qtest::narrow(row.name) + " " + step + " " + std::to_string(error);
            WCHAR text[DIGEST_TEXT_SIZE] = L"previous";
            ANALYSER_STATE state;
            platform::testing::failNext(step, error);
            DWORD status = BeginAnalyser(&row, &state);
            if (status == 0)
                status = StepAnalyser(&row, &state, abc, 3);
            if (status == 0)
                status = FinishAnalyser(&row, &state, text, DIGEST_TEXT_SIZE);
            if (error != ERROR_SUCCESS) {
                EXPECT_EQ(status, error) << context;
            } else {
                EXPECT_NE(status, 0u) << context;
            }
            EXPECT_STREQ(text, L"previous") << context;
            // Every handle was given back: the next digest works as if nothing had happened.
            EXPECT_EQ(qtest::analyserText(row, abc, 3), good) << context;
            platform::testing::clearFaults();
        }
    }
}

}  // namespace
