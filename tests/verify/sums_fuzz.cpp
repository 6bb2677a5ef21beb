// libFuzzer's entry: outside bytes as a sums file of every kind and as clipboard text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "verify/expect/sums.h"

// The identifier of the digest that a tag names, a shown row's or a verification-only one.
inline VERIFY_ID idOf(const char* tag) { return FindVerifyIdByTag(tag, std::strlen(tag)); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char name[] = "data file.txt";
    static const VERIFY_ID algorithms[] = {0, idOf("MD5"), idOf("SHA256"), idOf("SHA512"), idOf("CRC32")};
    EXPECTED_DIGEST expected[8];

    for (VERIFY_ID algorithm : algorithms)
        for (int own = 0; own < 2; ++own) {
            SUMS_FORMAT format;
            std::memset(&format, 0, sizeof(format));
            format.name = name;
            format.nameLength = sizeof(name) - 1;
            format.algorithm = algorithm;
            format.ownFile = own;
            format.sfv = algorithm == idOf("CRC32");
            ParseSumsText(&format, data, size, 1, expected, 8);
        }
    // A list file's bytes: the range of its lines (a clear-signed list's text) stays within them.
    size_t start = 0, end = 0;
    if (FindListText(data, size, &start, &end) && (start > end || end > size)) __builtin_trap();
    // A list in UTF-16, into the room the reader gives it.
    std::vector<uint8_t> decoded(size * 3 / 2 + 4);
    size_t decodedSize = 0;
    if (DecodeUtf16Text(data, size, decoded.data(), &decodedSize) && decodedSize > size * 3 / 2) __builtin_trap();
    // Lines naming the file by a path, or any file, and the name each gives.
    {
        SUMS_NAMED named;
        SUMS_FORMAT format;
        std::memset(&format, 0, sizeof(format));
        format.name = name;
        format.nameLength = sizeof(name) - 1;
        format.named = &named;
        for (int other = 0; other < 2; ++other) {
            format.otherNames = other;
            ReadSumsText(&format, data, size, 1,
                         [](void*, const EXPECTED_DIGEST*, const char* text, size_t length) -> BOOL {
                             if (text != nullptr && (length > VERIFY_NAME_MAX || text[length] != '\0')) __builtin_trap();
                             return TRUE;
                         },
                         nullptr);
        }
    }
    // The clipboard's text, whose own name may be anything the bytes begin with.
    ParseCopiedText(name, sizeof(name) - 1, reinterpret_cast<const char*>(data), size, expected, 8);
    if (size > 0) {
        const size_t split = data[0] % (size + 1);
        ParseCopiedText(reinterpret_cast<const char*>(data), split, reinterpret_cast<const char*>(data) + split,
                        size - split, expected, 8);
    }
    return 0;
}
