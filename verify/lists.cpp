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

// Moves a heap block to one of a larger size; FALSE (and the block as it was) when there is no
// room.
static BOOL Grow(void** block, size_t used, size_t size)
{
    HANDLE heap = GetProcessHeap();
    void* grown = HeapAlloc(heap, 0, size);

    if (grown == NULL)
        return FALSE;
    if (used > 0)
        memcpy(grown, *block, used);
    if (*block != NULL)
        HeapFree(heap, 0, *block);
    *block = grown;
    return TRUE;
}

// Keeps every expected digest the list gives for the file, with the name its line gives when that
// is not the file's own: the arrays grow as lines come, so that no line of a long list is
// dropped for want of room.
static BOOL KeepExpected(void* context, const EXPECTED_DIGEST* expected, const char* named, size_t namedLength)
{
    LIST_READING* reading = (LIST_READING*)context;
    int i;

    for (i = 0; i < reading->count; i++) {
        const EXPECTED_DIGEST* kept = &reading->expected[i];
        if (kept->algorithm == expected->algorithm && kept->guessed == expected->guessed &&
            kept->naming == expected->naming && kept->size == expected->size &&
            memcmp(kept->value, expected->value, kept->size) == 0)
            return TRUE;  // the same line twice says nothing more
    }
    if (reading->count == reading->capacity) {
        int capacity = reading->capacity == 0 ? 8 : reading->capacity * 2;
        if (!Grow((void**)&reading->expected, (size_t)reading->count * sizeof(EXPECTED_DIGEST),
                  (size_t)capacity * sizeof(EXPECTED_DIGEST)) ||
            !Grow((void**)&reading->namedAt, (size_t)reading->count * sizeof(DWORD), (size_t)capacity * sizeof(DWORD)))
            return FALSE;
        reading->capacity = capacity;
    }
    reading->namedAt[reading->count] = LIST_NO_NAME;
    if (named != NULL) {
        if (reading->namesUsed + namedLength + 1 > reading->namesCapacity) {
            size_t capacity = reading->namesCapacity == 0 ? 1024 : reading->namesCapacity;
            while (reading->namesUsed + namedLength + 1 > capacity)
                capacity *= 2;
            if (!Grow((void**)&reading->names, reading->namesUsed, capacity))
                return FALSE;
            reading->namesCapacity = capacity;
        }
        memcpy(reading->names + reading->namesUsed, named, namedLength);
        reading->names[reading->namesUsed + namedLength] = '\0';
        reading->namedAt[reading->count] = (DWORD)reading->namesUsed;
        reading->namesUsed += namedLength + 1;
    }
    reading->expected[reading->count++] = *expected;
    return TRUE;
}

// Counts the lines of a list, whatever file they name, keeping the first.
typedef struct FIRST_LINE {
    int lines;
    EXPECTED_DIGEST expected;
    SUMS_NAMED named;
} FIRST_LINE;

static BOOL CountLine(void* context, const EXPECTED_DIGEST* expected, const char* named, size_t namedLength)
{
    FIRST_LINE* first = (FIRST_LINE*)context;

    if (first->lines++ == 0) {
        first->expected = *expected;
        first->named.length = namedLength;
        if (named != NULL)
            memcpy(first->named.text, named, namedLength);
        first->named.text[namedLength] = '\0';
    }
    return first->lines < 2;
}

static void ReadListText(LIST_READING* reading, const BYTE* text, size_t size)
{
    SUMS_FORMAT format;
    SUMS_NAMED* named = (SUMS_NAMED*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(SUMS_NAMED));
    FIRST_LINE* first = (FIRST_LINE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FIRST_LINE));

    if (named != NULL && first != NULL) {
        memset(&format, 0, sizeof(format));
        format.name = reading->utf8Name;
        format.nameLength = reading->utf8Length;
        format.algorithm = reading->kind.algorithm;
        format.ownFile = reading->kind.ownFile;
        format.sfv = reading->kind.sfv;
        format.named = named;
        reading->read = TRUE;
        ReadSumsText(&format, text, size, 1 + reading->slot, KeepExpected, reading);
        // The file's own list (openSUSE's NAME-Current.iso.sha256) may have one line only, naming
        // the file that NAME is another name of: that line counts, and is said with its name.
        if (reading->count == 0 && reading->kind.ownFile) {
            format.otherNames = TRUE;
            ReadSumsText(&format, text, size, 1 + reading->slot, CountLine, first);
            if (first->lines == 1)
                KeepExpected(reading, &first->expected, first->named.text, first->named.length);
        }
    }
    if (named != NULL)
        HeapFree(GetProcessHeap(), 0, named);
    if (first != NULL)
        HeapFree(GetProcessHeap(), 0, first);
}

static DWORD WINAPI ReadList(LPVOID parameter)
{
    LIST_READING* reading = (LIST_READING*)parameter;
    HANDLE heap = GetProcessHeap();
    BYTE* block = (BYTE*)HeapAlloc(heap, 0, LIST_FILE_MAX + 1);
    BYTE* decoded = NULL;
    DWORD size = 0;
    size_t start = 0, end = 0;

    if (block != NULL && ReadSmallFile(reading->path, block, &size)) {
        const BYTE* text = block;
        size_t length = size;
        size_t decodedSize = 0;
        // A list in UTF-16 is read as the same text in UTF-8.
        if (size >= 2 && ((block[0] == 0xFF && block[1] == 0xFE) || (block[0] == 0xFE && block[1] == 0xFF))) {
            decoded = (BYTE*)HeapAlloc(heap, 0, (SIZE_T)size * 3 / 2 + 4);
            if (decoded != NULL && DecodeUtf16Text(block, size, decoded, &decodedSize)) {
                text = decoded;
                length = decodedSize;
            } else {
                length = 0;
            }
        }
        if (length > 0 && FindListText(text, length, &start, &end))
            ReadListText(reading, text + start, end - start);
    }
    if (decoded != NULL)
        HeapFree(heap, 0, decoded);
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
    if (reading->namedAt != NULL)
        HeapFree(heap, 0, reading->namedAt);
    if (reading->names != NULL)
        HeapFree(heap, 0, reading->names);
    HeapFree(heap, 0, reading);
}
