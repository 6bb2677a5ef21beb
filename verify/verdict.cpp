// The verdict: expected digests from the clipboard (read on the window thread, through a read
// that the platform bounds) and from sums files beside the analysed file (read by a worker, so
// that a slow folder delays only the verdict), compared with the fields, shown as marks and a line.
#include "verify/verify.h"

#include <string.h>

#include "analysis/analysis.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "verify/sums.h"

// Sums files larger than this are not read: no list of digests is that long.
#define SUMS_FILE_MAX (1u << 20)
// Expected digests kept from all sums files together, and clipboard text looked at (a digest or
// one sums line is far shorter).
#define EXPECTED_MAX 64
#define CLIPBOARD_TEXT_MAX 4096
// The verdict line and a mark's words.
#define VERDICT_TEXT_SIZE 2048

typedef struct SUMS_PROBE {
    const WCHAR* name;   // the sums file's name, or the suffix after the analysed file's name
    BOOL ownFile;        // NAME + suffix
    ALG_ID algorithm;    // what the name says, or 0
} SUMS_PROBE;

// The sums files looked for, by name: never by listing the folder, which may be large or slow.
static const SUMS_PROBE g_sumsProbes[] = {
    {L".md5", TRUE, CALG_MD5},           {L".md5sum", TRUE, CALG_MD5},
    {L".sha1", TRUE, CALG_SHA1},         {L".sha1sum", TRUE, CALG_SHA1},
    {L".sha256", TRUE, CALG_SHA_256},    {L".sha256sum", TRUE, CALG_SHA_256},
    {L".sha384", TRUE, CALG_SHA_384},    {L".sha384sum", TRUE, CALG_SHA_384},
    {L".sha512", TRUE, CALG_SHA_512},    {L".sha512sum", TRUE, CALG_SHA_512},
    {L".sfv", TRUE, VERIFY_ALG_CRC32},    {L".sfvsum", TRUE, VERIFY_ALG_CRC32},
    {L"MD5SUMS", FALSE, CALG_MD5},       {L"md5sums", FALSE, CALG_MD5},
    {L"SHA1SUMS", FALSE, CALG_SHA1},     {L"sha1sums", FALSE, CALG_SHA1},
    {L"SHA256SUMS", FALSE, CALG_SHA_256}, {L"sha256sums", FALSE, CALG_SHA_256},
    {L"SHA384SUMS", FALSE, CALG_SHA_384}, {L"sha384sums", FALSE, CALG_SHA_384},
    {L"SHA512SUMS", FALSE, CALG_SHA_512}, {L"sha512sums", FALSE, CALG_SHA_512},
    {L"CHECKSUM", FALSE, 0},             {L"checksum", FALSE, 0},
    {L"CHECKSUMS", FALSE, 0},            {L"checksums", FALSE, 0},
};
#define PROBE_COUNT ((int)(sizeof(g_sumsProbes) / sizeof(g_sumsProbes[0])))

// The source of an expected digest: 0 is the clipboard, 1 + i the sums file of probe i.
#define SOURCE_CLIPBOARD 0

// One sums reading: what the worker was given and what it found. It travels to the worker and
// back to the window thread in WM_VERIFY_SUMS_READ.
typedef struct SUMS_READING {
    LONG generation;
    HWND dialog;
    WCHAR folder[MAX_PATH];   // the analysed file's folder, separator included
    WCHAR name[MAX_PATH];     // its own name
    char utf8Name[VERIFY_NAME_MAX];
    size_t utf8Length;
    int count;
    EXPECTED_DIGEST expected[EXPECTED_MAX];
    WCHAR sources[PROBE_COUNT][MAX_PATH];   // the sums files' names, by probe
} SUMS_READING;

static LONG g_generation;
static SUMS_READING* g_sums;          // the last finished pass's, once read
static BOOL g_sumsPending;
static EXPECTED_DIGEST g_clipboardDigest;
static BOOL g_haveClipboardDigest;
static BOOL g_passRunning;
static HICON g_matchIcon;
static HICON g_differIcon;

// The analysed file's own name: what follows its path's last separator.
static const WCHAR* OwnNameOf(const WCHAR* path)
{
    const WCHAR* name = path;
    const WCHAR* p;

    for (p = path; *p != L'\0'; p++) {
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    }
    return name;
}

static BOOL ToUtf8(const WCHAR* text, int length, char* out, int capacity, size_t* outLength)
{
    int made;

    if (length == 0) {
        *outLength = 0;
        return TRUE;
    }
    made = WideCharToMultiByte(CP_UTF8, 0, text, length, out, capacity, NULL, NULL);
    if (made <= 0)
        return FALSE;
    *outLength = (size_t)made;
    return TRUE;
}

static BOOL AnalysedNameUtf8(char* out, int capacity, size_t* length)
{
    const WCHAR* name = OwnNameOf(g_analysedPath);

    if (name[0] == L'\0')
        return FALSE;
    return ToUtf8(name, (int)wcslen(name), out, capacity, length);
}

// ---- Sums files, on the worker

// The whole of a regular file of at most SUMS_FILE_MAX bytes into block; FALSE for anything else.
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
    if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0 || fileSize.QuadPart > SUMS_FILE_MAX) {
        CloseHandle(file);
        return FALSE;
    }
    // One byte more than the limit is asked for, so that a file that grew is seen to be too large.
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, block + total, SUMS_FILE_MAX + 1 - total, &got, NULL)) {
            ok = FALSE;
            break;
        }
        total += got;
        if (got == 0 || total > SUMS_FILE_MAX)
            break;
    }
    CloseHandle(file);
    if (!ok || total > SUMS_FILE_MAX)
        return FALSE;
    *size = total;
    return TRUE;
}

static DWORD WINAPI ReadSumsFiles(LPVOID parameter)
{
    SUMS_READING* reading = (SUMS_READING*)parameter;
    HANDLE heap = GetProcessHeap();
    BYTE* block = (BYTE*)HeapAlloc(heap, 0, SUMS_FILE_MAX + 1);
    WCHAR path[MAX_PATH];
    DWORD seenSizes[PROBE_COUNT];
    DWORD seenCrcs[PROBE_COUNT];
    int seen = 0;
    int i, k;

    for (i = 0; block != NULL && i < PROBE_COUNT && reading->count < EXPECTED_MAX; i++) {
        const SUMS_PROBE* probe = &g_sumsProbes[i];
        WCHAR* source = reading->sources[i];
        SUMS_FORMAT format;
        DWORD size = 0;
        ANALYSER_STATE crc;
        BOOL again = FALSE;

        memset(source, 0, sizeof(reading->sources[i]));
        if (probe->ownFile) {
            if (wcslen(reading->name) + wcslen(probe->name) >= MAX_PATH)
                continue;
            wcscat_s(source, MAX_PATH, reading->name);
            wcscat_s(source, MAX_PATH, probe->name);
        } else {
            wcscat_s(source, MAX_PATH, probe->name);
        }
        // A name that would not fit is skipped, never cut (a cut name is another file).
        if (wcslen(reading->folder) + wcslen(source) >= MAX_PATH)
            continue;
        memset(path, 0, sizeof(path));
        wcscat_s(path, MAX_PATH, reading->folder);
        wcscat_s(path, MAX_PATH, source);
        if (!ReadSmallFile(path, block, &size))
            continue;

        // Where names do not differ by case (SHA256SUMS and sha256sums are one file), a file
        // read once is not read twice.
        memset(&crc, 0, sizeof(crc));
        BeginCrc32(&crc);
        StepCrc32(&crc, block, size);
        for (k = 0; k < seen; k++) {
            if (seenSizes[k] == size && seenCrcs[k] == crc.crc)
                again = TRUE;
        }
        if (again)
            continue;
        seenSizes[seen] = size;
        seenCrcs[seen] = crc.crc;
        seen++;

        memset(&format, 0, sizeof(format));
        format.name = reading->utf8Name;
        format.nameLength = reading->utf8Length;
        format.algorithm = probe->algorithm;
        format.ownFile = probe->ownFile;
        format.sfv = probe->algorithm == VERIFY_ALG_CRC32;
        reading->count += ParseSumsText(&format, block, size, 1 + i, reading->expected + reading->count,
                                        EXPECTED_MAX - reading->count);
    }
    if (block != NULL)
        HeapFree(heap, 0, block);
    if (!PostMessageW(reading->dialog, WM_VERIFY_SUMS_READ, (WPARAM)reading->generation, (LPARAM)reading))
        HeapFree(heap, 0, reading);
    return 0;
}

static void StartSumsReading(HWND dialog)
{
    SUMS_READING* reading;
    const WCHAR* name = OwnNameOf(g_analysedPath);
    size_t folderLength = (size_t)(name - g_analysedPath);
    HANDLE thread;

    g_sumsPending = FALSE;
    if (name[0] == L'\0')
        return;
    reading = (SUMS_READING*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(SUMS_READING));
    if (reading == NULL)
        return;
    reading->generation = g_generation;
    reading->dialog = dialog;
    memcpy(reading->folder, g_analysedPath, folderLength * sizeof(WCHAR));
    wcscat_s(reading->name, MAX_PATH, name);
    if (!AnalysedNameUtf8(reading->utf8Name, VERIFY_NAME_MAX, &reading->utf8Length)) {
        HeapFree(GetProcessHeap(), 0, reading);
        return;
    }
    thread = CreateThread(NULL, 0, ReadSumsFiles, reading, 0, NULL);
    if (thread == NULL) {
        HeapFree(GetProcessHeap(), 0, reading);
        return;
    }
    CloseHandle(thread);
    g_sumsPending = TRUE;
}

// ---- The clipboard, on the window thread

// What this process's own windows put there (a result copied from its field) proves nothing. The
// clipboard's owner is the window that last emptied it; an owner of this process is ours.
static BOOL ClipboardIsOurs(void)
{
    HWND owner = GetClipboardOwner();
    DWORD process = 0;

    if (owner == NULL)
        return FALSE;
    GetWindowThreadProcessId(owner, &process);
    return process == GetCurrentProcessId();
}

static void ReadClipboardDigest(HWND dialog)
{
    static char utf8[CLIPBOARD_TEXT_MAX * 4];
    char name[VERIFY_NAME_MAX];
    size_t nameLength = 0;
    size_t utf8Length = 0;
    BOOL haveText = FALSE;
    HANDLE data;

    g_haveClipboardDigest = FALSE;
    if (!AnalysedNameUtf8(name, VERIFY_NAME_MAX, &nameLength))
        nameLength = 0;
    if (ClipboardIsOurs() || !OpenClipboard(dialog))
        return;
    data = GetClipboardData(CF_UNICODETEXT);
    if (data != NULL) {
        const WCHAR* chars = (const WCHAR*)GlobalLock(data);
        if (chars != NULL) {
            SIZE_T capacity = GlobalSize(data) / sizeof(WCHAR);
            SIZE_T length = 0;
            while (length < capacity && length <= CLIPBOARD_TEXT_MAX && chars[length] != L'\0')
                length++;
            if (length <= CLIPBOARD_TEXT_MAX)
                haveText = ToUtf8(chars, (int)length, utf8, (int)sizeof(utf8), &utf8Length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (haveText)
        g_haveClipboardDigest = ParseClipboardText(name, nameLength, utf8, utf8Length, &g_clipboardDigest);
}

// ---- The marks and the line

typedef struct VERDICT {
    const VERIFY_ROW* row;
    int source;
    BOOL differs;
} VERDICT;

static const WCHAR* SourceName(int source)
{
    if (source == SOURCE_CLIPBOARD || g_sums == NULL)
        return L"the clipboard";
    return g_sums->sources[source - 1];
}

static void AddVerdict(VERDICT* verdicts, int* count, int capacity, const VERIFY_ROW* row, int source,
                       BOOL differs)
{
    int i;

    for (i = 0; i < *count; i++) {
        if (verdicts[i].row == row && verdicts[i].source == source && verdicts[i].differs == differs)
            return;
    }
    if (*count >= capacity)
        return;
    verdicts[*count].row = row;
    verdicts[*count].source = source;
    verdicts[*count].differs = differs;
    (*count)++;
}

static BOOL Compares(const EXPECTED_DIGEST* expected, const BYTE* value, DWORD size)
{
    return expected->size == size && memcmp(expected->value, value, size) == 0;
}

// Appends "<name> matches <source>" or "<name> differs from <source>" for every verdict of the
// kind asked (of one row, or of all when row is NULL), each after a "; ". A line that would not
// fit ends where it is full: the control shows an ellipsis then.
static void AppendVerdicts(WCHAR* text, const VERDICT* verdicts, int count, BOOL differs, const VERIFY_ROW* row)
{
    WCHAR phrase[MAX_PATH + 64];
    int i;

    for (i = 0; i < count; i++) {
        if (verdicts[i].differs != differs || (row != NULL && verdicts[i].row != row))
            continue;
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 64, L"%ls%ls %ls %ls", text[0] != L'\0' ? L"; " : L"", verdicts[i].row->name,
                   differs ? L"differs from" : L"matches", SourceName(verdicts[i].source));
        if (wcslen(text) + wcslen(phrase) >= VERDICT_TEXT_SIZE)
            return;
        wcscat_s(text, VERDICT_TEXT_SIZE, phrase);
    }
}

static void LoadMarkIcons(void)
{
    int cx = GetSystemMetrics(SM_CXSMICON);
    int cy = GetSystemMetrics(SM_CYSMICON);

    if (g_matchIcon == NULL)
        g_matchIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_MATCH), IMAGE_ICON, cx, cy, LR_SHARED);
    if (g_differIcon == NULL)
        g_differIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_DIFFER), IMAGE_ICON, cx, cy, LR_SHARED);
}

// A row's mark: its words first (an icon static's text is its name for a screen reader; Windows
// may take a new text as an icon's name, so the picture is set after it), then its picture.
static void ShowMark(HWND dialog, const VERIFY_ROW* row, HICON icon, const WCHAR* words)
{
    HWND mark = GetDlgItem(dialog, row->field + IDC_MARK_OFFSET);

    if (mark == NULL)
        return;
    SetWindowTextW(mark, words);
    SendMessageW(mark, STM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
    ShowWindow(mark, icon != NULL ? SW_SHOWNA : SW_HIDE);
}

static void ShowLine(HWND dialog, const WCHAR* line)
{
    static WCHAR shown[VERDICT_TEXT_SIZE];
    HWND control = GetDlgItem(dialog, IDC_VERDICT);

    if (control == NULL)
        return;
    memset(shown, 0, sizeof(shown));
    GetWindowTextW(control, shown, VERDICT_TEXT_SIZE);
    if (wcscmp(shown, line) == 0)
        return;
    SetWindowTextW(control, line);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

// The rows in the order the dialog shows them, top to bottom.
static int RowsInDialogOrder(HWND dialog, const VERIFY_ROW** ordered, int capacity)
{
    LONG tops[16];
    int count, n = 0, i, k;
    const VERIFY_ROW* rows = GetVerifyRows(&count);

    for (i = 0; i < count && n < capacity && n < 16; i++) {
        RECT rect;
        HWND field = GetDlgItem(dialog, rows[i].field);
        LONG top = 0;
        if (field != NULL && GetWindowRect(field, &rect))
            top = rect.top;
        for (k = n; k > 0 && tops[k - 1] > top; k--) {
            tops[k] = tops[k - 1];
            ordered[k] = ordered[k - 1];
        }
        tops[k] = top;
        ordered[k] = &rows[i];
        n++;
    }
    return n;
}

// Compares every expected digest with its row's field and shows the outcome.
static void ShowVerdict(HWND dialog)
{
    static WCHAR line[VERDICT_TEXT_SIZE];
    static WCHAR words[VERDICT_TEXT_SIZE];
    VERDICT verdicts[EXPECTED_MAX + 16];
    const VERIFY_ROW* rows[16];
    int verdictCount = 0;
    int rowCount = RowsInDialogOrder(dialog, rows, 16);
    int r, i;

    LoadMarkIcons();
    for (r = 0; r < rowCount; r++) {
        WCHAR text[DIGEST_TEXT_SIZE];
        BYTE value[VERIFY_DIGEST_MAX];
        DWORD size = 0;

        memset(text, 0, sizeof(text));
        GetDlgItemTextW(dialog, rows[r]->field, text, DIGEST_TEXT_SIZE);
        if (!ParseResultText(rows[r], text, value, &size))
            continue;
        if (g_haveClipboardDigest && g_clipboardDigest.algorithm == rows[r]->algorithm)
            AddVerdict(verdicts, &verdictCount, EXPECTED_MAX + 16, rows[r], SOURCE_CLIPBOARD,
                       !Compares(&g_clipboardDigest, value, size));
        for (i = 0; g_sums != NULL && i < g_sums->count; i++) {
            if (g_sums->expected[i].algorithm == rows[r]->algorithm)
                AddVerdict(verdicts, &verdictCount, EXPECTED_MAX + 16, rows[r], g_sums->expected[i].source,
                           !Compares(&g_sums->expected[i], value, size));
        }
    }

    for (r = 0; r < rowCount; r++) {
        BOOL any = FALSE, differs = FALSE;
        for (i = 0; i < verdictCount; i++) {
            if (verdicts[i].row == rows[r]) {
                any = TRUE;
                differs = differs || verdicts[i].differs;
            }
        }
        memset(words, 0, sizeof(words));
        AppendVerdicts(words, verdicts, verdictCount, TRUE, rows[r]);
        AppendVerdicts(words, verdicts, verdictCount, FALSE, rows[r]);
        ShowMark(dialog, rows[r], !any ? NULL : (differs ? g_differIcon : g_matchIcon), words);
    }
    memset(line, 0, sizeof(line));
    AppendVerdicts(line, verdicts, verdictCount, TRUE, NULL);
    AppendVerdicts(line, verdicts, verdictCount, FALSE, NULL);
    ShowLine(dialog, line);
}

// ---- The entry points

void VerifyBeforePass(HWND dialog)
{
    (void)dialog;
    g_passRunning = TRUE;
}

void VerifyAfterPass(HWND dialog, int outcome)
{
    g_passRunning = FALSE;
    if (outcome == PASS_ENDED_CANCELLED) {
        // The fields are as they were, and so is what they are compared with.
        ShowVerdict(dialog);
        return;
    }
    // A new file, or none: whatever was expected of the last one goes, and a reading still on its
    // way is for a file the fields no longer show.
    g_generation++;
    if (g_sums != NULL)
        HeapFree(GetProcessHeap(), 0, g_sums);
    g_sums = NULL;
    g_sumsPending = FALSE;
    g_haveClipboardDigest = FALSE;
    if (outcome == PASS_ENDED_FAILED) {
        ShowVerdict(dialog);
        return;
    }
    memcpy(g_analysedPath, g_selectedPath, sizeof(g_analysedPath));
    ReadClipboardDigest(dialog);
    ShowVerdict(dialog);
    StartSumsReading(dialog);
}

void VerifyOnActivate(HWND dialog, WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE || g_passRunning || g_analysedPath[0] == L'\0')
        return;
    ReadClipboardDigest(dialog);
    ShowVerdict(dialog);
}

void VerifyOnSumsRead(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    SUMS_READING* reading = (SUMS_READING*)lParam;

    if (reading == NULL)
        return;
    if ((LONG)wParam != g_generation) {
        HeapFree(GetProcessHeap(), 0, reading);
        return;
    }
    if (g_sums != NULL)
        HeapFree(GetProcessHeap(), 0, g_sums);
    g_sums = reading;
    g_sumsPending = FALSE;
    if (!g_passRunning)
        ShowVerdict(dialog);
}

BOOL VerifySumsPending(void)
{
    return g_sumsPending;
}
