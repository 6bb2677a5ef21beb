// Shannon entropy of the loaded bytes' distribution, in bits per byte, shown with two decimals.
#include "analysis.h"

#include <cmath>
#include <cstring>

#include "resource.h"

BOOL FormatEntropyText(const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity)
{
    // 64-bit counts: a file of 4 GiB or more of one byte value must not wrap its count.
    ULONGLONG counts[256];
    double n;
    double h = 0.0;
    SIZE_T i;
    int s;

    memset(counts, 0, sizeof(counts));
    for (i = 0; i < length; i++)
        counts[data[i]]++;

    n = (double)length;
    // The terms in this order and from value 0 upwards, so the text is the same on every run and
    // a file of one repeated value shows 0.00, never -0.00.
    for (s = 0; s < 256; s++) {
        double p, a, b, q, t;
        if (counts[s] == 0)
            continue;
        p = (double)counts[s] / n;
        a = log(p);
        b = log(2.0);
        q = a / b;
        t = q * p;
        h = h - t;
    }

    return swprintf_s(text, capacity, L"%.2f", h) >= 0;
}

void ShowEntropy(HWND dialog, const BYTE* data, SIZE_T length)
{
    WCHAR text[RESULT_TEXT_SIZE];

    memset(text, 0, sizeof(text));
    FormatEntropyText(data, length, text, RESULT_TEXT_SIZE);
    SetDlgItemTextW(dialog, IDC_ENTROPY, text);
}
