// The message digests through the CryptoAPI, as lower-case hexadecimal: one body, parameterised
// by the algorithm of the table's row.
#include "analysis/analysis.h"

#include <cstring>

// CryptHashData takes a 32-bit length, so data of 4 GiB or more is hashed in pieces of this size.
// Anything below it is hashed by a single call.
#define HASH_PIECE_SIZE 0x80000000u

// The error of the step that just failed; never 0, which would read as success.
static DWORD StepError(void)
{
    DWORD error = GetLastError();
    return error != 0 ? error : NTE_FAIL;
}

DWORD HashMoreData(HCRYPTHASH hash, const BYTE* data, SIZE_T length)
{
    SIZE_T done = 0;

    // Empty data still gets its one (empty) call.
    do {
        SIZE_T remaining = length - done;
        DWORD piece = remaining < HASH_PIECE_SIZE ? (DWORD)remaining : HASH_PIECE_SIZE;
        if (!CryptHashData(hash, data + done, piece, 0))
            return StepError();
        done += piece;
    } while (done < length);
    return 0;
}

DWORD BeginDigest(ALG_ID algorithm, HCRYPTPROV* provider, HCRYPTHASH* hash)
{
    DWORD status;

    *provider = 0;
    *hash = 0;
    if (!CryptAcquireContextW(provider, NULL, NULL, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return StepError();
    if (!CryptCreateHash(*provider, algorithm, 0, 0, hash)) {
        status = StepError();
        CryptReleaseContext(*provider, 0);
        *provider = 0;
        return status;
    }
    return 0;
}

void EndDigest(HCRYPTPROV provider, HCRYPTHASH hash)
{
    if (hash != 0)
        CryptDestroyHash(hash);
    if (provider != 0)
        CryptReleaseContext(provider, 0);
}

DWORD FinishDigest(HCRYPTPROV provider, HCRYPTHASH hash, WCHAR* text, size_t capacity)
{
    static const char hexDigits[] = "0123456789abcdef";
    BYTE digest[2048];
    DWORD digestLength = 0;
    WCHAR pair[2048];
    DWORD status;
    DWORD i;

    memset(pair, 0, sizeof(pair));
    digestLength = sizeof(digest);
    if (!CryptGetHashParam(hash, HP_HASHVAL, digest, &digestLength, 0)) {
        status = StepError();
    } else {
        text[0] = L'\0';
        for (i = 0; i < digestLength; i++) {
            BYTE v = digest[i];
            swprintf_s(pair, 2048, L"%c%c", (int)hexDigits[v >> 4], (int)hexDigits[v & 0x0F]);
            wcscat_s(text, capacity, pair);
        }
        status = 0;
    }
    EndDigest(provider, hash);
    return status;
}
