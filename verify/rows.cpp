// The result rows that verification knows: the rows of the table of analysers that have a display
// name (the digests and the CRC-32), each with the kind of value it compares.
#include "verify/sums.h"

#include "analysis/analysis.h"

static VERIFY_ROW g_verifyRows[DATA_ANALYSER_COUNT];
static int g_verifyRowCount = -1;

// Taken from the table once, on first use: on the window thread, before the first sums reading
// starts (the worker only reads them), or by a test.
static void TakeRowsFromTable(void)
{
    int count = 0;
    int i;

    for (i = 0; i < DATA_ANALYSER_COUNT; i++) {
        const DATA_ANALYSER* analyser = &g_dataAnalysers[i];
        VERIFY_ROW* row = &g_verifyRows[count];
        if (analyser->shortName == NULL)
            continue;  // no checksum or digest: nothing to expect of it
        row->field = analyser->field;
        row->name = analyser->shortName;
        if (analyser->algorithm != 0) {
            row->algorithm = analyser->algorithm;
            row->textLength = (int)analyser->textLength;
        } else if (analyser->begin == BeginCrc32) {
            // A CRC-32 is compared as the number it is, however many digits it is written with.
            row->algorithm = VERIFY_ALG_CRC32;
            row->textLength = 0;
        } else {
            continue;
        }
        count++;
    }
    g_verifyRowCount = count;
}

const VERIFY_ROW* GetVerifyRows(int* count)
{
    if (g_verifyRowCount < 0)
        TakeRowsFromTable();
    *count = g_verifyRowCount;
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

ALG_ID AlgorithmOfVdigest(const VDIGEST* vdigest)
{
    return (ALG_ID)(VERIFY_ALG_VDIGEST + (ALG_ID)(vdigest - g_vdigests));
}

const VDIGEST* VdigestOfAlgorithm(ALG_ID algorithm)
{
    if (algorithm < VERIFY_ALG_VDIGEST || algorithm >= VERIFY_ALG_VDIGEST + VDIGEST_COUNT)
        return NULL;
    return &g_vdigests[algorithm - VERIFY_ALG_VDIGEST];
}
