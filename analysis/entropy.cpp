// Shannon entropy of the loaded bytes' distribution, in bits per byte, shown with two decimals.
#include "analysis/analysis.h"

#include <cmath>
#include <cstring>

// Counts are kept in 32-bit tables over runs of this many bytes, then added to the 64-bit totals,
// so that no table can wrap within a run: four interleaved tables of byte values, where
// consecutive equal bytes no longer wait on one another's increment, or one of byte pairs.
#define COUNT_RUN_SIZE (SIZE_T)0x40000000u

static void CountRun(ULONGLONG counts[256], const BYTE* data, SIZE_T length)
{
    DWORD tables[4][256];
    SIZE_T i = 0;
    int s;

    memset(tables, 0, sizeof(tables));
    for (; length - i >= 8; i += 8) {
        ULONGLONG word;
        memcpy(&word, data + i, 8);
        tables[0][word & 0xFF]++;
        tables[1][(word >> 8) & 0xFF]++;
        tables[2][(word >> 16) & 0xFF]++;
        tables[3][(word >> 24) & 0xFF]++;
        tables[0][(word >> 32) & 0xFF]++;
        tables[1][(word >> 40) & 0xFF]++;
        tables[2][(word >> 48) & 0xFF]++;
        tables[3][word >> 56]++;
    }
    for (; i < length; i++)
        tables[0][data[i]]++;
    for (s = 0; s < 256; s++)
        counts[s] += (ULONGLONG)tables[0][s] + tables[1][s] + tables[2][s] + tables[3][s];
}

// A piece at least this long is counted by pairs of bytes: one increment for two bytes, in a
// table of every pair (256 KiB, which stays in the processor's second-level cache), folded into
// the byte counts at the end of the run. Shorter steps keep the four small tables, which cost
// nothing to clear and fold.
#define PAIR_COUNT_MIN_SIZE ((SIZE_T)1 << 20)

static void CountPairRun(ULONGLONG counts[256], DWORD pairs[65536], const BYTE* data, SIZE_T length)
{
    SIZE_T i = 0;
    int first, second;

    memset(pairs, 0, 65536 * sizeof(DWORD));
    for (; length - i >= 8; i += 8) {
        ULONGLONG word;
        memcpy(&word, data + i, 8);
        // Little-endian or not, each 16-bit index holds two of the bytes; which is first does
        // not matter, since both are counted.
        pairs[word & 0xFFFF]++;
        pairs[(word >> 16) & 0xFFFF]++;
        pairs[(word >> 32) & 0xFFFF]++;
        pairs[word >> 48]++;
    }
    for (; i < length; i++)
        counts[data[i]]++;
    for (first = 0; first < 256; first++) {
        const DWORD* row = pairs + first * 256;
        ULONGLONG rowTotal = 0;
        for (second = 0; second < 256; second++) {
            rowTotal += row[second];
            counts[second] += row[second];
        }
        counts[first] += rowTotal;
    }
}

static void CountBytes(ULONGLONG counts[256], const BYTE* data, SIZE_T length)
{
    DWORD* pairs = NULL;

    if (length >= PAIR_COUNT_MIN_SIZE)
        pairs = (DWORD*)HeapAlloc(GetProcessHeap(), 0, 65536 * sizeof(DWORD));
    while (length > 0) {
        SIZE_T run = length < COUNT_RUN_SIZE ? length : COUNT_RUN_SIZE;
        if (pairs != NULL)
            CountPairRun(counts, pairs, data, run);
        else
            CountRun(counts, data, run);
        data += run;
        length -= run;
    }
    if (pairs != NULL)
        HeapFree(GetProcessHeap(), 0, pairs);
}

DWORD BeginEntropy(ANALYSER_STATE* state)
{
    // 64-bit counts: a file of 4 GiB or more of one byte value must not wrap its count.
    memset(state->counts, 0, sizeof(state->counts));
    return 0;
}

DWORD StepEntropy(ANALYSER_STATE* state, const BYTE* data, SIZE_T length)
{
    CountBytes(state->counts, data, length);
    return 0;
}

// H over the counts of the state->total bytes taken.
DWORD FinishEntropy(ANALYSER_STATE* state, WCHAR* text, size_t capacity)
{
    double n = (double)state->total;
    double h = 0.0;
    int s;

    // The terms in this order and from value 0 upwards, so the text is the same on every run and
    // a file of one repeated value shows 0.00, never -0.00.
    for (s = 0; s < 256; s++) {
        double p, a, b, q, t;
        if (state->counts[s] == 0)
            continue;
        p = (double)state->counts[s] / n;
        a = log(p);
        b = log(2.0);
        q = a / b;
        t = q * p;
        h = h - t;
    }

    return swprintf_s(text, capacity, L"%.2f", h) >= 0 ? 0 : ERROR_INSUFFICIENT_BUFFER;
}
