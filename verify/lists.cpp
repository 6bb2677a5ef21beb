// The workers behind the lists: one lists the analysed file's folder (bounded, so that a folder
// of a hundred thousand names is over within a second) and picks the lists by the name rules; one
// for each picked list reads it, so that a list that never answers delays only itself.
#include "verify/lists.h"

#include <string.h>

#include "verify/verify.h"

// The listing stops after this many entries or this many milliseconds, whichever comes first.
#define LISTING_ENTRY_MAX 200000
#define LISTING_TIME_MAX 800

static LONG g_listingEntryMax = LISTING_ENTRY_MAX;

void SetListingBound(int entries)
{
    InterlockedExchange(&g_listingEntryMax, entries > 0 ? (LONG)entries : LISTING_ENTRY_MAX);
}

static WCHAR LowerAscii(WCHAR c)
{
    return c >= L'A' && c <= L'Z' ? (WCHAR)(c - L'A' + L'a') : c;
}

// How many characters of name begin as the analysed file's own name does (case aside).
static int SharedStart(const WCHAR* name, const WCHAR* fileName)
{
    int n = 0;

    while (name[n] != L'\0' && LowerAscii(name[n]) == LowerAscii(fileName[n]))
        n++;
    return n;
}

// TRUE when a ranks before b: more of the file's name shared, then written later, then by name
// (so that the order never depends on the folder's).
static BOOL RanksBefore(const LIST_SLOT* a, const LIST_SLOT* b)
{
    ULONGLONG ta = ((ULONGLONG)a->written.dwHighDateTime << 32) | a->written.dwLowDateTime;
    ULONGLONG tb = ((ULONGLONG)b->written.dwHighDateTime << 32) | b->written.dwLowDateTime;

    if (a->shared != b->shared)
        return a->shared > b->shared;
    if (ta != tb)
        return ta > tb;
    return wcscmp(a->name, b->name) < 0;
}

// Takes an entry into the best LIST_READ_MAX, in rank order; one that ranks below them all is
// counted as unread.
static void KeepIfAmongTheBest(LIST_FINDING* finding, const LIST_SLOT* slot)
{
    int at = finding->count;

    while (at > 0 && RanksBefore(slot, &finding->lists[at - 1]))
        at--;
    if (at >= LIST_READ_MAX) {
        finding->unread++;
        return;
    }
    if (finding->count == LIST_READ_MAX)
        finding->unread++;
    else
        finding->count++;
    memmove(&finding->lists[at + 1], &finding->lists[at], (size_t)(finding->count - 1 - at) * sizeof(LIST_SLOT));
    finding->lists[at] = *slot;
}

static DWORD WINAPI FindLists(LPVOID parameter)
{
    LIST_FINDING* finding = (LIST_FINDING*)parameter;
    static const WCHAR every[] = L"*";
    WCHAR pattern[MAX_PATH];
    WIN32_FIND_DATAW entry;
    HANDLE search;
    DWORD start = GetTickCount();
    LONG entryMax = InterlockedCompareExchange(&g_listingEntryMax, 0, 0);
    LONG seen = 0;

    memset(pattern, 0, sizeof(pattern));
    if (wcslen(finding->folder) + wcslen(every) < MAX_PATH) {
        wcscat_s(pattern, MAX_PATH, finding->folder);
        wcscat_s(pattern, MAX_PATH, every);
        search = FindFirstFileW(pattern, &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                LIST_SLOT slot;
                if (++seen > entryMax || GetTickCount() - start > LISTING_TIME_MAX) {
                    finding->cut = TRUE;
                    break;
                }
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                    continue;
                // A name that would not fit MAX_PATH with its folder is passed over, never cut (a
                // cut name is another file).
                if (wcslen(finding->folder) + wcslen(entry.cFileName) >= MAX_PATH)
                    continue;
                memset(&slot, 0, sizeof(slot));
                if (!MatchListName(entry.cFileName, finding->name, &slot.kind))
                    continue;
                wcscat_s(slot.name, MAX_PATH, entry.cFileName);
                slot.written = entry.ftLastWriteTime;
                slot.shared = SharedStart(entry.cFileName, finding->name);
                slot.large = entry.nFileSizeHigh != 0 || entry.nFileSizeLow > LIST_FILE_MAX;
                KeepIfAmongTheBest(finding, &slot);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    if (!PostMessageW(finding->dialog, WM_VERIFY_SUMS_READ, (WPARAM)finding->generation, (LPARAM)finding))
        HeapFree(GetProcessHeap(), 0, finding);
    return 0;
}

BOOL StartListFinding(LIST_FINDING* finding)
{
    HANDLE thread = CreateThread(NULL, 0, FindLists, finding, 0, NULL);

    if (thread == NULL)
        return FALSE;
    CloseHandle(thread);
    return TRUE;
}

// The whole of a regular file of at most LIST_FILE_MAX bytes into block; FALSE for anything else.
// The platform opens regular files only, so that a FIFO or a device is never waited on.
static BOOL ReadSmallFile(const WCHAR* path, BYTE* block, DWORD* size)
{
    HANDLE file;
    LARGE_INTEGER fileSize;
    DWORD total = 0;
    BOOL ok = TRUE;

    file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0 || fileSize.QuadPart > LIST_FILE_MAX) {
        CloseHandle(file);
        return FALSE;
    }
    // One byte more than the limit is asked for, so that a file that grew is seen to be too large.
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, block + total, LIST_FILE_MAX + 1 - total, &got, NULL)) {
            ok = FALSE;
            break;
        }
        total += got;
        if (got == 0 || total > LIST_FILE_MAX)
            break;
    }
    CloseHandle(file);
    if (!ok || total > LIST_FILE_MAX)
        return FALSE;
    *size = total;
    return TRUE;
}

// Keeps every expected digest the list gives for the file: the array grows as lines come, so
// that no line of a long list is dropped for want of room.
static BOOL KeepExpected(void* context, const EXPECTED_DIGEST* expected)
{
    LIST_READING* reading = (LIST_READING*)context;
    HANDLE heap = GetProcessHeap();
    int i;

    for (i = 0; i < reading->count; i++) {
        const EXPECTED_DIGEST* kept = &reading->expected[i];
        if (kept->algorithm == expected->algorithm && kept->size == expected->size &&
            memcmp(kept->value, expected->value, kept->size) == 0)
            return TRUE;  // the same line twice says nothing more
    }
    if (reading->count == reading->capacity) {
        int capacity = reading->capacity == 0 ? 8 : reading->capacity * 2;
        EXPECTED_DIGEST* grown = (EXPECTED_DIGEST*)HeapAlloc(heap, 0, (SIZE_T)capacity * sizeof(EXPECTED_DIGEST));
        if (grown == NULL)
            return FALSE;
        if (reading->count > 0)
            memcpy(grown, reading->expected, (size_t)reading->count * sizeof(EXPECTED_DIGEST));
        if (reading->expected != NULL)
            HeapFree(heap, 0, reading->expected);
        reading->expected = grown;
        reading->capacity = capacity;
    }
    reading->expected[reading->count++] = *expected;
    return TRUE;
}

static DWORD WINAPI ReadList(LPVOID parameter)
{
    LIST_READING* reading = (LIST_READING*)parameter;
    HANDLE heap = GetProcessHeap();
    BYTE* block = (BYTE*)HeapAlloc(heap, 0, LIST_FILE_MAX + 1);
    DWORD size = 0;

    size_t start = 0, end = 0;

    if (block != NULL && ReadSmallFile(reading->path, block, &size) && FindListText(block, size, &start, &end)) {
        SUMS_FORMAT format;
        memset(&format, 0, sizeof(format));
        format.name = reading->utf8Name;
        format.nameLength = reading->utf8Length;
        format.algorithm = reading->kind.algorithm;
        format.ownFile = reading->kind.ownFile;
        format.sfv = reading->kind.sfv;
        reading->read = TRUE;
        ReadSumsText(&format, block + start, end - start, 1 + reading->slot, KeepExpected, reading);
    }
    if (block != NULL)
        HeapFree(heap, 0, block);
    if (!PostMessageW(reading->dialog, WM_VERIFY_SUMS_READ, (WPARAM)reading->generation, (LPARAM)reading))
        FreeListReading(reading);
    return 0;
}

BOOL StartListReading(LIST_READING* reading)
{
    HANDLE thread = CreateThread(NULL, 0, ReadList, reading, 0, NULL);

    if (thread == NULL)
        return FALSE;
    CloseHandle(thread);
    return TRUE;
}

void FreeListReading(LIST_READING* reading)
{
    HANDLE heap = GetProcessHeap();

    if (reading->expected != NULL)
        HeapFree(heap, 0, reading->expected);
    HeapFree(heap, 0, reading);
}
