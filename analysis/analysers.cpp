// The table of data analysers, which the pass, the fields, the report and the help all read, and
// the one way of running a row, whether a CryptoAPI digest or steps of our own make its text.
#include "analysis/analysis.h"

#include <cstring>

#include "resources/resource.h"

constexpr DATA_ANALYSER g_dataAnalysers[] = {
    {ANALYSER_CRC, IDC_CRC32, "\nCRC32: ", L"CRC-32", L"CRC-32", L"CRC-32", 0, BeginCrc32, StepCrc32, FinishCrc32, 0,
     {"CRC32", "CRC-32", NULL}, 4},
    {ANALYSER_ENTROPY, IDC_ENTROPY, "\nEntropy: ", L"entropy", NULL, L"byte entropy", 0, BeginEntropy, StepEntropy,
     FinishEntropy, 0, {NULL}, 0},
    {ANALYSER_DIGEST, IDC_MD5, "\nMD5: ", L"MD5", L"MD5", L"MD5", CALG_MD5, NULL, NULL, NULL, 32, {"MD5", NULL}, 16},
    {ANALYSER_DIGEST, IDC_SHA1, "\nSHA1: ", L"SHA-1", L"SHA-1", L"SHA-1", CALG_SHA1, NULL, NULL, NULL, 40,
     {"SHA1", "SHA-1", NULL}, 20},
    {ANALYSER_DIGEST, IDC_SHA256, "\nSHA256: ", L"SHA-256", L"SHA-256", L"SHA-256", CALG_SHA_256, NULL, NULL, NULL, 64,
     {"SHA256", "SHA2-256", "SHA-256", NULL}, 32},
    {ANALYSER_DIGEST, IDC_SHA384, "\nSHA384: ", L"SHA-384", L"SHA-384", L"SHA-384", CALG_SHA_384, NULL, NULL, NULL, 96,
     {"SHA384", "SHA2-384", "SHA-384", NULL}, 48},
    {ANALYSER_DIGEST, IDC_SHA512, "\nSHA512: ", L"SHA-512", L"SHA-512", L"SHA-512", CALG_SHA_512, NULL, NULL, NULL, 128,
     {"SHA512", "SHA2-512", "SHA-512", NULL}, 64},
};

// What the compiler can check of each row: a report label "\n...: " that fits, tags ended by NULL
// within their array, a digest's text twice its bytes, a CRC-32 of four bytes and the entropy with
// no tags; the table's tests check the rest (controls, marks, the lists that name the rows, and
// the functions a row computes with: GCC takes a function's address for no constant where
// AddressSanitizer is on).
static constexpr bool RowIsWhole(const DATA_ANALYSER& row)
{
    int length = 0;
    int tags = 0;
    while (length < REPORT_LABEL_SIZE && row.reportLabel[length] != '\0')
        length++;
    if (length < 4 || length >= REPORT_LABEL_SIZE || row.reportLabel[0] != '\n' || row.reportLabel[length - 2] != ':' ||
        row.reportLabel[length - 1] != ' ')
        return false;
    while (tags < ANALYSER_TAG_COUNT && row.tags[tags] != nullptr)
        tags++;
    if (tags == ANALYSER_TAG_COUNT || row.name == nullptr || row.helpName == nullptr)
        return false;
    switch (row.kind) {
    case ANALYSER_DIGEST:
        return tags > 0 && row.shortName != nullptr && row.textLength == 2 * row.valueBytes;
    case ANALYSER_CRC:
        return tags > 0 && row.shortName != nullptr && row.valueBytes == 4;
    case ANALYSER_ENTROPY:
        return tags == 0 && row.valueBytes == 0;
    }
    return false;
}

static constexpr bool TableIsWhole()
{
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        if (!RowIsWhole(row))
            return false;
    }
    return true;
}

static_assert(sizeof(g_dataAnalysers) / sizeof(g_dataAnalysers[0]) == DATA_ANALYSER_COUNT,
              "DATA_ANALYSER_COUNT is the number of rows");
static_assert(TableIsWhole(), "a row of g_dataAnalysers lacks its label, tags or length");

DWORD BeginAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state)
{
    memset(state, 0, sizeof(*state));
    if (analyser->begin == NULL)
        return BeginDigest(analyser->algorithm, &state->provider, &state->hash);
    return analyser->begin(state);
}

DWORD StepAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state, const BYTE* data, SIZE_T length)
{
    DWORD status;

    state->total += length;
    if (analyser->begin != NULL)
        return analyser->step(state, data, length);
    status = HashMoreData(state->hash, data, length);
    if (status != 0)
        AbandonAnalyser(analyser, state);
    return status;
}

DWORD FinishAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state, WCHAR* text, size_t capacity)
{
    DWORD status;

    if (analyser->begin != NULL)
        return analyser->finish(state, text, capacity);
    status = FinishDigest(state->provider, state->hash, text, capacity);
    state->provider = 0;
    state->hash = 0;
    return status;
}

void AbandonAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state)
{
    if (analyser->begin != NULL)
        return;
    EndDigest(state->provider, state->hash);
    state->provider = 0;
    state->hash = 0;
}
