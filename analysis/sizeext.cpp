// The size text and the extension text: the first two analysers, which need no data.
#include "analysis/analysis.h"

#include <cstring>
#include <cwchar>

#include "state/globals.h"
#include "resources/resource.h"

BOOL FormatSizeText(ULONGLONG size, WCHAR* text, size_t capacity)
{
    // Units are powers of 1024 and the shifted-out bits are dropped, never rounded. Gigabytes are
    // the largest unit, so a size of a terabyte or more reads as "1024 GB." and on.
    if (size < 1024)
        return swprintf_s(text, capacity, L"%llu bytes.", (unsigned long long)size) >= 0;
    if ((size >> 10) < 1024)
        return swprintf_s(text, capacity, L"%llu KB.", (unsigned long long)(size >> 10)) >= 0;
    if ((size >> 20) < 1024)
        return swprintf_s(text, capacity, L"%llu MB.", (unsigned long long)(size >> 20)) >= 0;
    return swprintf_s(text, capacity, L"%llu GB.", (unsigned long long)(size >> 30)) >= 0;
}

void ShowSizeText(HWND dialog, ULONGLONG size)
{
    WCHAR text[RESULT_TEXT_SIZE];

    memset(text, 0, sizeof(text));
    FormatSizeText(size, text, RESULT_TEXT_SIZE);
    SetDlgItemTextW(dialog, IDC_SIZE, text);
}

BOOL FormatExtText(const WCHAR* path, WCHAR* text, size_t capacity)
{
    size_t count = wcsnlen(path, MAX_PATH);
    size_t first = count < 3 ? 0 : count - 3;
    size_t i;

    if (capacity < 4)
        return FALSE;

    // Exactly the last three characters, whatever they are: no dot is looked for. A path shorter
    // than that shows whole.
    for (i = first; i < count; i++)
        text[i - first] = path[i];
    text[count - first] = L'\0';
    return TRUE;
}

void ShowExtText(HWND dialog)
{
    WCHAR text[RESULT_TEXT_SIZE];

    memset(text, 0, sizeof(text));
    FormatExtText(g_selectedPath, text, RESULT_TEXT_SIZE);
    SetDlgItemTextW(dialog, IDC_EXT, text);
}
