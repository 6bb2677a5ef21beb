// The table of verification-only digests and what the rows share.
#include "analysis/vdigests.h"

// The tags are the names that tools write before a digest ("SHA3-256 (NAME) = ", "BLAKE2b (NAME) = ",
// "SHA2-224(NAME)= "), in section headers ("# BLAKE2B HASH") and in list names ("b2sums.txt").
const VDIGEST g_vdigests[VDIGEST_COUNT] = {
    {L"BLAKE2b-512", {"BLAKE2b", "BLAKE2b-512", "BLAKE2b512", "B2", NULL}, 64, BeginBlake2b512, StepBlake2b,
     FinishBlake2b, FinishBlake2bBytes},
    {L"BLAKE2s-256", {"BLAKE2s", "BLAKE2s-256", "BLAKE2s256", NULL}, 32, BeginBlake2s256, StepBlake2s,
     FinishBlake2s, FinishBlake2sBytes},
    {L"SHA3-224", {"SHA3-224", NULL}, 28, BeginSha3_224, StepSha3, FinishSha3, FinishSha3Bytes},
    {L"SHA3-256", {"SHA3-256", NULL}, 32, BeginSha3_256, StepSha3, FinishSha3, FinishSha3Bytes},
    {L"SHA3-384", {"SHA3-384", NULL}, 48, BeginSha3_384, StepSha3, FinishSha3, FinishSha3Bytes},
    {L"SHA3-512", {"SHA3-512", NULL}, 64, BeginSha3_512, StepSha3, FinishSha3, FinishSha3Bytes},
    {L"SHA-224", {"SHA224", "SHA-224", "SHA2-224", NULL}, 28, BeginSha224, StepSha224, FinishSha224,
     FinishSha224Bytes},
    {L"SHA-512/256", {"SHA512/256", "SHA-512/256", "SHA2-512/256", "SHA512-256", NULL}, 32, BeginSha512_256,
     StepSha512_256, FinishSha512_256, FinishSha512_256Bytes},
};

// Folds A to Z only, whatever the locale; other bytes, those above 0x7F included, come back
// unchanged.
static char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// tag is a run of length bytes and needs no terminator, while known ends in a null.
static BOOL SameTag(const char* known, const char* tag, size_t length)
{
    size_t i;

    for (i = 0; i < length; i++) {
        // The test for the end of known comes first, so a longer tag never reads past it.
        if (known[i] == '\0' || LowerAscii(known[i]) != LowerAscii(tag[i]))
            return FALSE;
    }
    // Rejects a mere prefix: "SHA3-25" matches seven characters of "SHA3-256", but known[7] is
    // '6'.
    return known[length] == '\0';
}

const VDIGEST* FindVdigestByTag(const char* tag, size_t length)
{
    int i, k;

    if (length == 0)
        return NULL;
    for (i = 0; i < VDIGEST_COUNT; i++) {
        // Stops at the NULL after the last spelling, or at the array's end if a row fills all its
        // places.
        for (k = 0; k < VDIGEST_TAG_COUNT && g_vdigests[i].tags[k] != NULL; k++) {
            // Points into the constant table, so the caller must not free it.
            if (SameTag(g_vdigests[i].tags[k], tag, length))
                return &g_vdigests[i];
        }
    }
    return NULL;
}

DWORD FormatDigestHex(const BYTE* digest, DWORD size, WCHAR* text, size_t capacity)
{
    static const char digits[] = "0123456789abcdef";
    DWORD i;

    // Two digits a byte plus the terminator, tested before the first write.
    if (capacity < (size_t)size * 2 + 1)
        return ERROR_INSUFFICIENT_BUFFER;
    for (i = 0; i < size; i++) {
        // High half first: 0xA5 becomes "a5".
        text[2 * i] = (WCHAR)digits[digest[i] >> 4];
        text[2 * i + 1] = (WCHAR)digits[digest[i] & 0x0F];
    }
    text[2 * size] = 0;
    return 0;
}
