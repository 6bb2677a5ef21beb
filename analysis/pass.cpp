// The Select command: the open-file dialog, then the whole file read into one block and handed to
// the nine analysers in their fixed order.
#include "analysis.h"

#include <cstring>

#include "globals.h"
#include "resource.h"

// ReadFile takes a 32-bit count, so a file of 4 GiB or more is read in pieces of this size.
// Anything below it is read by a single call.
#define READ_PIECE_SIZE 0x80000000u

int PickFileToHash(HWND dialog)
{
    OPENFILENAMEW chooser;
    WCHAR chosen[MAX_PATH];

    memset(&chooser, 0, sizeof(chooser));
    memset(chosen, 0, sizeof(chosen));

    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = g_mainDialog;
    chooser.lpstrFilter = L"All\0*.*\0";
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = chosen;
    chooser.nMaxFile = MAX_PATH;
    chooser.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

    if (GetOpenFileNameW(&chooser) != TRUE)
        return 0;

    SetDlgItemTextW(dialog, IDC_PATH, chosen);
    return 1;
}

// Fills the block with up to length bytes from the start of the file and gives the number of bytes
// that were really there: a file that shrank since its size was taken delivers fewer, and only those
// are analysed. FALSE when a read fails.
static BOOL ReadWholeFile(HANDLE file, BYTE* block, SIZE_T length, SIZE_T* delivered)
{
    SIZE_T total = 0;
    *delivered = 0;

    // An empty file still gets its one (empty) read.
    do {
        SIZE_T remaining = length - total;
        DWORD ask = remaining < READ_PIECE_SIZE ? (DWORD)remaining : READ_PIECE_SIZE;
        DWORD got = 0;
        if (!ReadFile(file, block + total, ask, &got, NULL))
            return FALSE;
        total += got;
        if (got < ask)
            break;  // the file ends here
    } while (total < length);

    *delivered = total;
    return TRUE;
}

void RunAnalysisPass(HWND dialog)
{
    if (PickFileToHash(dialog) != 1)
        return;
    AnalyseSelectedFile(dialog);
}

void AnalyseSelectedFile(HWND dialog)
{
    HANDLE file;
    HANDLE heap;
    LARGE_INTEGER fileSize;
    SIZE_T length;
    SIZE_T delivered = 0;
    BYTE* block;

    GetDlgItemTextW(dialog, IDC_PATH, g_selectedPath, MAX_PATH);

    file = CreateFileW(g_selectedPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;

    // The full 64-bit size: a file of 4 GiB or more is analysed whole, not modulo 2^32.
    fileSize.QuadPart = 0;
    if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0) {
        CloseHandle(file);
        return;
    }
    length = (SIZE_T)fileSize.QuadPart;
    if ((ULONGLONG)length != (ULONGLONG)fileSize.QuadPart) {
        CloseHandle(file);
        return;
    }

    heap = GetProcessHeap();
    block = (BYTE*)HeapAlloc(heap, HEAP_ZERO_MEMORY, length);
    if (block == NULL) {
        CloseHandle(file);
        return;
    }

    if (!ReadWholeFile(file, block, length, &delivered)) {
        HeapFree(heap, 0, block);
        CloseHandle(file);
        return;
    }

    ShowSizeText(dialog, delivered);
    ShowExtText(dialog);
    ShowMd5(dialog, block, delivered);
    ShowSha1(dialog, block, delivered);
    ShowSha256(dialog, block, delivered);
    ShowSha384(dialog, block, delivered);
    ShowSha512(dialog, block, delivered);
    ShowEntropy(dialog, block, delivered);
    ShowCrc32(dialog, block, delivered);

    HeapFree(heap, 0, block);
    CloseHandle(file);
}
