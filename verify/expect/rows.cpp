// The result rows that verification knows: the rows of the table of analysers whose kind is
// compared (the CRC-32 and the digests), each with how it compares and how lists name it, and
// the identifiers by which the readers say which row or verification-only digest a text names.
#include "verify/expect/sums.h"

#include <string.h>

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
        if (analyser->kind == ANALYSER_ENTROPY || analyser->shortName == NULL)
            continue;  // nothing to expect of it
        row->field = analyser->field;
        row->name = analyser->shortName;
        row->tags = analyser->tags;
        row->valueBytes = analyser->valueBytes;
        if (analyser->kind == ANALYSER_CRC) {
            // A CRC-32 is compared as the number it is, however many digits it is written with.
            row->compare = VERIFY_AS_NUMBER;
            row->textLength = 0;
        } else {
            row->compare = VERIFY_AS_BYTES;
            row->textLength = (int)analyser->textLength;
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

VERIFY_ID IdOfVerifyRow(const VERIFY_ROW* row)
{
    return row != NULL ? VERIFY_ID_ROW + (VERIFY_ID)(row - g_verifyRows) : 0;
}

const VERIFY_ROW* VerifyRowOfId(VERIFY_ID id)
{
    int count;
    const VERIFY_ROW* rows = GetVerifyRows(&count);

    if (id < VERIFY_ID_ROW || id >= VERIFY_ID_ROW + count)
        return NULL;
    return &rows[id - VERIFY_ID_ROW];
}

const VERIFY_ROW* FindNumberRow(void)
{
    int count;
    const VERIFY_ROW* rows = GetVerifyRows(&count);
    int i;

    for (i = 0; i < count; i++) {
        if (rows[i].compare == VERIFY_AS_NUMBER)
            return &rows[i];
    }
    return NULL;
}

VERIFY_ID IdOfVdigest(const VDIGEST* vdigest)
{
    return vdigest != NULL ? VERIFY_ID_VDIGEST + (VERIFY_ID)(vdigest - g_vdigests) : 0;
}

const VDIGEST* VdigestOfId(VERIFY_ID id)
{
    if (id < VERIFY_ID_VDIGEST || id >= VERIFY_ID_VDIGEST + VDIGEST_COUNT)
        return NULL;
    return &g_vdigests[id - VERIFY_ID_VDIGEST];
}

static char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

static BOOL SameTag(const char* known, const char* tag, size_t length)
{
    size_t k;

    if (strlen(known) != length)
        return FALSE;
    for (k = 0; k < length && UpperAscii(tag[k]) == UpperAscii(known[k]); k++) {
    }
    return k == length;
}

VERIFY_ID FindRowIdByTag(const char* tag, size_t length)
{
    int count;
    const VERIFY_ROW* rows = GetVerifyRows(&count);
    int i, k;

    for (i = 0; i < count; i++) {
        for (k = 0; k < ANALYSER_TAG_COUNT && rows[i].tags[k] != NULL; k++) {
            if (SameTag(rows[i].tags[k], tag, length))
                return IdOfVerifyRow(&rows[i]);
        }
    }
    return 0;
}

VERIFY_ID FindVerifyIdByTag(const char* tag, size_t length)
{
    VERIFY_ID id = FindRowIdByTag(tag, length);

    return id != 0 ? id : IdOfVdigest(FindVdigestByTag(tag, length));
}
