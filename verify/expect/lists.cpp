// The workers behind the lists: one lists the analysed file's folder (bounded, so that a folder
// of a hundred thousand names is over within a second) and picks the lists by the name rules; one
// for each picked list reads it, so that a list that never answers delays only itself.
#include "verify/expect/lists.h"

#include <string.h>

#include "verify/verify.h"

// The listing stops after this many entries or this many milliseconds, whichever comes first.
#define LISTING_ENTRY_MAX 200000
#define LISTING_TIME_MAX 800

static LONG g_listingEntryMax = LISTING_ENTRY_MAX;

// A worker of its own for one finding, reading or check, which it hands back in its post.
static BOOL StartWorker(LPTHREAD_START_ROUTINE work, void* what)
{
    HANDLE thread = CreateThread(NULL, 0, work, what, 0, NULL);

    if (thread == NULL)
        return FALSE;
    CloseHandle(thread);
    return TRUE;
}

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

// The endings of a detached signature's name, in the order one is preferred when a file has
// several: a list's (LIST.sign as Debian's, .gpg, .asc, .sig) and the analysed file's own.
static const WCHAR* const g_signatureEndings[] = {L".sign", L".gpg", L".asc", L".sig"};
#define SIGNATURE_ENDINGS (sizeof(g_signatureEndings) / sizeof(g_signatureEndings[0]))
// Signatures of lists are remembered up to this many while the folder is listed.
#define SIGNATURES_SEEN_MAX 64

typedef struct SIGNATURE_SEEN {
    WCHAR name[MAX_PATH];
    size_t stem;         // the length of the signed file's name
    size_t ending;       // its ending's place in g_signatureEndings
} SIGNATURE_SEEN;

static BOOL SameNameAside(const WCHAR* a, size_t length, const WCHAR* b)
{
    size_t i;

    for (i = 0; i < length; i++) {
        if (b[i] == L'\0' || LowerAscii(a[i]) != LowerAscii(b[i]))
            return FALSE;
    }
    return b[length] == L'\0';
}

// TRUE when entry is a signature's name: the name it signs is its first *stem characters.
static BOOL IsSignatureName(const WCHAR* entry, size_t* stem, size_t* ending)
{
    size_t length = wcslen(entry), e;

    for (e = 0; e < SIGNATURE_ENDINGS; e++) {
        size_t tail = wcslen(g_signatureEndings[e]);
        if (length > tail && SameNameAside(entry + length - tail, tail, g_signatureEndings[e])) {
            *stem = length - tail;
            *ending = e;
            return TRUE;
        }
    }
    return FALSE;
}

// The preferred signature of the file named name among those seen, into out (empty for none).
static void PickSignature(const SIGNATURE_SEEN* seen, int count, const WCHAR* name, WCHAR* out)
{
    size_t best = SIGNATURE_ENDINGS;
    int i;

    for (i = 0; i < count; i++) {
        if (seen[i].ending < best && SameNameAside(seen[i].name, seen[i].stem, name)) {
            memset(out, 0, MAX_PATH * sizeof(WCHAR));
            wcscat_s(out, MAX_PATH, seen[i].name);
            best = seen[i].ending;
        }
    }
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
    SIGNATURE_SEEN* signatures = (SIGNATURE_SEEN*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                                                            SIGNATURES_SEEN_MAX * sizeof(SIGNATURE_SEEN));
    int signatureCount = 0;
    int i;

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
                if (signatures != NULL && signatureCount < SIGNATURES_SEEN_MAX) {
                    SIGNATURE_SEEN* signature = &signatures[signatureCount];
                    if (IsSignatureName(entry.cFileName, &signature->stem, &signature->ending)) {
                        memset(signature->name, 0, sizeof(signature->name));
                        wcscat_s(signature->name, MAX_PATH, entry.cFileName);
                        signatureCount++;
                    }
                }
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
    if (signatures != NULL) {
        // The file's own signature is NAME.sig, .asc or .gpg (never .sign, which is a list's).
        for (i = 0; i < finding->count; i++)
            PickSignature(signatures, signatureCount, finding->lists[i].name, finding->lists[i].signature);
        for (i = 0; i < signatureCount; i++) {
            if (signatures[i].ending == 0)
                signatures[i].ending = SIGNATURE_ENDINGS;
        }
        PickSignature(signatures, signatureCount, finding->name, finding->fileSignature);
        HeapFree(GetProcessHeap(), 0, signatures);
    }
    if (!PostMessageW(finding->dialog, WM_VERIFY_SUMS_READ, (WPARAM)finding->generation, (LPARAM)finding))
        HeapFree(GetProcessHeap(), 0, finding);
    return 0;
}

BOOL StartListFinding(LIST_FINDING* finding)
{
    return StartWorker(FindLists, finding);
}

// The whole of a regular file of at most LIST_FILE_MAX bytes into block; FALSE for anything else.
// The platform opens regular files only, so that a FIFO or a device is never waited on. With
// opened not NULL the file stays open, at its start again, so that its signature is checked over
// the very bytes that were read (the caller closes it).
static BOOL ReadSmallFile(const WCHAR* path, BYTE* block, DWORD* size, HANDLE* opened)
{
    HANDLE file;
    LARGE_INTEGER fileSize;
    LARGE_INTEGER start;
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
    start.QuadPart = 0;
    if (ok && opened != NULL && !SetFilePointerEx(file, start, NULL, FILE_BEGIN))
        ok = FALSE;
    if (!ok || total > LIST_FILE_MAX || opened == NULL)
        CloseHandle(file);
    if (!ok || total > LIST_FILE_MAX)
        return FALSE;
    if (opened != NULL)
        *opened = file;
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

// TRUE when the text holds a clear-signed message, at its start or after other lines.
static BOOL HoldsClearSigned(const BYTE* data, size_t size)
{
    static const char armour[] = "-----BEGIN PGP SIGNED MESSAGE-----";
    const size_t length = sizeof(armour) - 1;
    size_t at;

    for (at = 0; at + length <= size; at++) {
        if ((at == 0 || data[at - 1] == '\n') && memcmp(data + at, armour, length) == 0)
            return TRUE;
    }
    return FALSE;
}

// The signature check as a list or the file needs it: the signature's bytes checked over data (a
// detached one) or over themselves (a clear-signed text, data NULL).
static void CheckSignature(SIGNATURE_OUTCOME* outcome, const BYTE* signature, SIZE_T size, HANDLE data,
                           OPENPGP_PROGRESS progress, void* context)
{
    outcome->tried = TRUE;
    outcome->error = CheckOpenPgpSignature(signature, size, data, progress, context, OPENPGP_CHECK_TIMEOUT_MS,
                                           &outcome->check);
}

static void GiveBackSignedText(SIGNATURE_OUTCOME* outcome)
{
    if (outcome->check.signedText != NULL)
        HeapFree(GetProcessHeap(), 0, outcome->check.signedText);
    outcome->check.signedText = NULL;
    outcome->check.signedSize = 0;
}

// A list's detached signature, checked over the list's bytes as they were read.
static void CheckDetached(LIST_READING* reading, HANDLE list)
{
    HANDLE heap = GetProcessHeap();
    BYTE* signature = (BYTE*)HeapAlloc(heap, 0, LIST_FILE_MAX + 1);
    DWORD size = 0;

    if (signature == NULL)
        return;
    reading->signature.tried = TRUE;
    if (ReadSmallFile(reading->signaturePath, signature, &size, NULL))
        CheckSignature(&reading->signature, signature, size, list, NULL, NULL);
    else
        reading->signature.error = GetLastError() != 0 ? GetLastError() : ERROR_FILE_TOO_LARGE;
    HeapFree(heap, 0, signature);
}

static DWORD WINAPI ReadList(LPVOID parameter)
{
    LIST_READING* reading = (LIST_READING*)parameter;
    HANDLE heap = GetProcessHeap();
    BYTE* block = (BYTE*)HeapAlloc(heap, 0, LIST_FILE_MAX + 1);
    BYTE* decoded = NULL;
    DWORD size = 0;
    size_t start = 0, end = 0;
    HANDLE list = INVALID_HANDLE_VALUE;

    if (block != NULL && ReadSmallFile(reading->path, block, &size, reading->signaturePath[0] != L'\0' ? &list : NULL)) {
        const BYTE* text = block;
        size_t length = size;
        size_t decodedSize = 0;
        BOOL signedTextRead = FALSE;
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
        if (length > 0 && HoldsClearSigned(text, length)) {
            // Of a clear-signed list only what the verifier gives back as signed is read: never
            // lines around the signed block. Where it cannot say (no implementation, no answer),
            // the block is read as a list without a signature.
            reading->signature.clearSigned = TRUE;
            CheckSignature(&reading->signature, text, length, NULL, NULL, NULL);
            if (reading->signature.error == 0 && reading->signature.check.signedText != NULL &&
                !SignatureIsBad(&reading->signature)) {
                ReadListText(reading, reading->signature.check.signedText, reading->signature.check.signedSize);
                signedTextRead = TRUE;
            }
            GiveBackSignedText(&reading->signature);
        }
        if (!signedTextRead && length > 0 && FindListText(text, length, &start, &end))
            ReadListText(reading, text + start, end - start);
        if (list != INVALID_HANDLE_VALUE) {
            if (reading->read && !reading->signature.clearSigned)
                CheckDetached(reading, list);
            CloseHandle(list);
        }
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
    return StartWorker(ReadList, reading);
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
    FreeOpenPgpCheck(&reading->signature.check);
    HeapFree(heap, 0, reading);
}

// ---- The analysed file's own signature

// How often the line is told how far the check has come.
#define SIGNING_PROGRESS_MS 250

// As the file is fed to the verifier: the count, and a word to the window now and then (a post
// without a reading, which the window answers by saying the count).
static void CountFed(void* context, ULONGLONG fed)
{
    FILE_SIGNING* signing = (FILE_SIGNING*)context;
    DWORD now = GetTickCount();

    InterlockedExchange64(&signing->fed, (LONGLONG)fed);
    if (now - signing->toldAt >= SIGNING_PROGRESS_MS) {
        signing->toldAt = now;
        PostMessageW(signing->dialog, WM_VERIFY_SUMS_READ, (WPARAM)signing->generation, 0);
    }
}

static BOOL FileStamp(HANDLE file, ULONGLONG* size, FILETIME* written)
{
    LARGE_INTEGER length;

    if (!GetFileSizeEx(file, &length) || !GetFileTime(file, NULL, NULL, written))
        return FALSE;
    *size = (ULONGLONG)length.QuadPart;
    return TRUE;
}

static BOOL IsFileAsStamped(HANDLE file, const FILE_SIGNING* signing)
{
    ULONGLONG size;
    FILETIME written;

    return FileStamp(file, &size, &written) && size == signing->size &&
           written.dwLowDateTime == signing->written.dwLowDateTime &&
           written.dwHighDateTime == signing->written.dwHighDateTime;
}

static DWORD WINAPI CheckFileSignature(LPVOID parameter)
{
    FILE_SIGNING* signing = (FILE_SIGNING*)parameter;
    HANDLE heap = GetProcessHeap();
    BYTE* signature = (BYTE*)HeapAlloc(heap, 0, LIST_FILE_MAX + 1);
    DWORD size = 0;

    signing->signature.tried = TRUE;
    signing->toldAt = GetTickCount();
    if (signature != NULL && ReadSmallFile(signing->signaturePath, signature, &size, NULL)) {
        HANDLE file = CreateFileW(signing->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE) {
            signing->signature.error = GetLastError();
        } else {
            // The bytes checked are one version of the file: the same size and last write before
            // the check and after it (a file written meanwhile says nothing).
            if (!FileStamp(file, &signing->size, &signing->written)) {
                signing->signature.error = GetLastError();
            } else {
                InterlockedExchange64(&signing->length, (LONGLONG)signing->size);
                CheckSignature(&signing->signature, signature, size, file, CountFed, signing);
                signing->changed = !IsFileAsStamped(file, signing);
            }
            CloseHandle(file);
        }
    } else {
        signing->signature.error = signature == NULL ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA;
    }
    if (signature != NULL)
        HeapFree(heap, 0, signature);
    GiveBackSignedText(&signing->signature);
    if (!PostMessageW(signing->dialog, WM_VERIFY_SUMS_READ, (WPARAM)signing->generation, (LPARAM)signing)) {
        FreeOpenPgpCheck(&signing->signature.check);
        HeapFree(heap, 0, signing);
    }
    return 0;
}

BOOL StartFileSigning(FILE_SIGNING* signing)
{
    return StartWorker(CheckFileSignature, signing);
}

BOOL SignatureIsBad(const SIGNATURE_OUTCOME* signature)
{
    int i;

    if (!signature->tried || signature->error != 0)
        return FALSE;
    for (i = 0; i < signature->check.count; i++) {
        if (signature->check.signatures[i].status == OPENPGP_BAD)
            return TRUE;
    }
    return FALSE;
}

BOOL SignatureIsSealed(const SIGNATURE_OUTCOME* signature)
{
    int i;

    if (!signature->tried || signature->error != 0 || SignatureIsBad(signature))
        return FALSE;
    for (i = 0; i < signature->check.count; i++) {
        const OPENPGP_SIGNATURE* one = &signature->check.signatures[i];
        if (one->status == OPENPGP_GOOD &&
            (one->validity == OPENPGP_VALIDITY_FULL || one->validity == OPENPGP_VALIDITY_ULTIMATE))
            return TRUE;
    }
    return FALSE;
}
