// The result rows that verification knows, taken from the table of analysers.
#include "verify/sums.h"

#include "resources/resource.h"

// Stand-in until the table of analysers is shared: the same rows, fields and names as the pass's.
static const VERIFY_ROW g_verifyRows[] = {
    {IDC_MD5, L"MD5", CALG_MD5, 32},           {IDC_SHA1, L"SHA-1", CALG_SHA1, 40},
    {IDC_SHA256, L"SHA-256", CALG_SHA_256, 64}, {IDC_SHA384, L"SHA-384", CALG_SHA_384, 96},
    {IDC_SHA512, L"SHA-512", CALG_SHA_512, 128}, {IDC_CRC32, L"CRC-32", VERIFY_ALG_CRC32, 0},
};

const VERIFY_ROW* GetVerifyRows(int* count)
{
    *count = (int)(sizeof(g_verifyRows) / sizeof(g_verifyRows[0]));
    return g_verifyRows;
}

const VERIFY_ROW* FindVerifyRowByAlgorithm(ALG_ID algorithm)
{
    int count;
    const VERIFY_ROW* rows = GetVerifyRows(&count);
    int i;

    for (i = 0; i < count; i++) {
        if (rows[i].algorithm == algorithm)
            return &rows[i];
    }
    return NULL;
}
