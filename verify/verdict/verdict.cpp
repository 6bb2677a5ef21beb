// The verdict: expected digests from the clipboard (read on the window thread, through a read
// that the platform bounds) and from the lists beside the analysed file (found and read by
// workers, each list on its own, so that a slow one delays only itself), compared with the
// fields, shown as marks and a line.
#include "verify/verify.h"

#include <string.h>

#include "analysis/analysis.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "state/messages.h"
#include "verify/expect/clipboard.h"
#include "verify/expect/lists.h"
#include "verify/expect/sums.h"
#include "verify/verdict/judge.h"
#include "verify/verdict/vread.h"
#include "verify/verdict/words.h"

// The verdict line and a mark's words.
#define VERDICT_TEXT_SIZE 2048
// Workers that have not answered yet, from this pass and earlier ones.
#define IN_FLIGHT_MAX 32

static LONG g_generation;
static LONG g_issued;                        // the last pass number given out: each is used once
// The listing started with the pass, for the file it analyses: it says which verification-only
// digests the lists' names ask of the pass, and is this pass's listing once the pass has ended.
static LONG g_earlyGeneration;
static LIST_FINDING* g_earlyFinding;
static BOOL g_earlyPending;
// Its lists, read while the pass runs: the digests their lines name by a tag or a section header
// are computed by the pass too. They become this pass's lists once it has ended.
static LIST_READING* g_earlyLists[LIST_READ_MAX];
static int g_earlySlotState[LIST_READ_MAX];
static int g_earlyReadsPending;
static LIST_FINDING* g_finding;              // this pass's listing, once done
static LIST_READING* g_lists[LIST_READ_MAX]; // its lists, as they arrive
static int g_slotState[LIST_READ_MAX];
static BOOL g_findingPending;
static BOOL g_folderSilent;                  // an earlier pass's listing of the folder still waits
static WCHAR g_folder[MAX_PATH];             // this pass's folder and file name
static WCHAR g_name[MAX_PATH];
static int g_readsPending;
static EXPECTED_DIGEST g_clipboardDigests[COPIED_MAX];
static int g_clipboardCount;
static BOOL g_passRunning;
static HICON g_matchIcon;
static HICON g_differIcon;
static HICON g_sealedIcon;
static FILE_SIGNING* g_fileSigning;          // the file's own signature, once checked
static FILE_SIGNING* g_fileSigningRuns;      // while it is checked: its worker's (only fed and length
                                             // are read from here)
static BOOL g_fileSigningPending;

// The verification-only digests of this pass's file, as the verification read gives them
// (VDIGEST_...), and their values once computed.
static int g_vdigestState[VDIGEST_COUNT];
static BYTE g_vdigestValue[VDIGEST_COUNT][VDIGEST_MAX_BYTES];
static VREAD_JOB* g_vread;                   // this file's read, until it is back
static int g_vreadsOut;                      // reads not back yet, of this file or earlier ones
static BOOL g_vreadChanged;
static BOOL g_vreadFailed;

// The paths (a folder for its listing, a list for its reading) that a worker is on: a path that
// does not answer holds one worker, never one more for each pass. Window thread only.
static WCHAR g_inFlight[IN_FLIGHT_MAX][MAX_PATH];
static int g_inFlightCount;

static BOOL IsInFlight(const WCHAR* path)
{
    int i;

    for (i = 0; i < g_inFlightCount; i++) {
        if (wcscmp(g_inFlight[i], path) == 0)
            return TRUE;
    }
    return FALSE;
}

static BOOL RememberInFlight(const WCHAR* path)
{
    if (g_inFlightCount >= IN_FLIGHT_MAX)
        return FALSE;
    memset(g_inFlight[g_inFlightCount], 0, sizeof(g_inFlight[0]));
    wcscat_s(g_inFlight[g_inFlightCount], MAX_PATH, path);
    g_inFlightCount++;
    return TRUE;
}

static void ForgetInFlight(const WCHAR* path)
{
    int i;

    for (i = 0; i < g_inFlightCount; i++) {
        if (wcscmp(g_inFlight[i], path) == 0) {
            g_inFlightCount--;
            memcpy(g_inFlight[i], g_inFlight[g_inFlightCount], sizeof(g_inFlight[0]));
            return;
        }
    }
}

// The analysed file's folder (separator included) and own name, as the system splits its path:
// on Linux only "/" separates folders, and a "\" is part of a name.
static BOOL SplitPathOf(const WCHAR* path, WCHAR* folder, WCHAR* name)
{
    WCHAR full[MAX_PATH];
    WCHAR* part = NULL;
    DWORD length;

    memset(full, 0, sizeof(full));
    memset(folder, 0, MAX_PATH * sizeof(WCHAR));
    memset(name, 0, MAX_PATH * sizeof(WCHAR));
    if (path[0] == L'\0')
        return FALSE;
    length = GetFullPathNameW(path, MAX_PATH, full, &part);
    if (length == 0 || length >= MAX_PATH || part == NULL || *part == L'\0')
        return FALSE;
    memcpy(folder, full, (size_t)(part - full) * sizeof(WCHAR));
    wcscat_s(name, MAX_PATH, part);
    return TRUE;
}

static BOOL SplitAnalysedPath(WCHAR* folder, WCHAR* name)
{
    return SplitPathOf(g_analysedPath, folder, name);
}

// ---- The lists, as their workers hand them over

static void FreeLists(void)
{
    int i;

    for (i = 0; i < LIST_READ_MAX; i++) {
        if (g_lists[i] != NULL)
            FreeListReading(g_lists[i]);
        g_lists[i] = NULL;
        g_slotState[i] = SLOT_PENDING;
    }
    if (g_finding != NULL)
        HeapFree(GetProcessHeap(), 0, g_finding);
    g_finding = NULL;
    g_findingPending = FALSE;
    g_folderSilent = FALSE;
    g_readsPending = 0;
    if (g_fileSigning != NULL) {
        FreeOpenPgpCheck(&g_fileSigning->signature.check);
        HeapFree(GetProcessHeap(), 0, g_fileSigning);
    }
    g_fileSigning = NULL;
    g_fileSigningRuns = NULL;
    g_fileSigningPending = FALSE;
}

static void StartFinding(HWND dialog)
{
    LIST_FINDING* finding;

    if (IsInFlight(g_folder)) {
        g_folderSilent = TRUE;  // listed again once the earlier listing is back
        return;
    }
    finding = (LIST_FINDING*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LIST_FINDING));
    if (finding == NULL)
        return;
    finding->post = VERIFY_POST_FOUND;
    finding->generation = g_generation;
    finding->dialog = dialog;
    wcscat_s(finding->folder, MAX_PATH, g_folder);
    wcscat_s(finding->name, MAX_PATH, g_name);
    if (!RememberInFlight(g_folder)) {
        HeapFree(GetProcessHeap(), 0, finding);
        return;
    }
    if (!StartListFinding(finding)) {
        ForgetInFlight(g_folder);
        HeapFree(GetProcessHeap(), 0, finding);
        return;
    }
    g_folderSilent = FALSE;
    g_findingPending = TRUE;
}

// Starts the reading of one list of a finding, for the pass of that number; state is the slot's
// and pending counts the readings out.
static void StartListAt(HWND dialog, const LIST_FINDING* finding, int slot, LONG generation, int* state, int* pending)
{
    const LIST_SLOT* list = &finding->lists[slot];
    LIST_READING* reading;
    WCHAR path[MAX_PATH];

    memset(path, 0, sizeof(path));
    wcscat_s(path, MAX_PATH, finding->folder);
    wcscat_s(path, MAX_PATH, list->name);
    if (IsInFlight(path)) {
        *state = SLOT_SILENT;  // read again once the earlier worker is back
        return;
    }
    *state = SLOT_READ;
    reading = (LIST_READING*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LIST_READING));
    if (reading == NULL)
        return;
    reading->post = VERIFY_POST_READ;
    reading->generation = generation;
    reading->dialog = dialog;
    reading->slot = slot;
    reading->kind = list->kind;
    wcscat_s(reading->path, MAX_PATH, path);
    if (list->signature[0] != L'\0' && wcslen(finding->folder) + wcslen(list->signature) < MAX_PATH) {
        wcscat_s(reading->signaturePath, MAX_PATH, finding->folder);
        wcscat_s(reading->signaturePath, MAX_PATH, list->signature);
    }
    if (!VerifyToUtf8(finding->name, (int)wcslen(finding->name), reading->utf8Name, VERIFY_NAME_MAX,
                      &reading->utf8Length) ||
        !RememberInFlight(path)) {
        FreeListReading(reading);
        return;
    }
    if (!StartListReading(reading)) {
        ForgetInFlight(path);
        FreeListReading(reading);
        return;
    }
    *state = SLOT_PENDING;
    (*pending)++;
}

static void StartReading(HWND dialog, int slot)
{
    StartListAt(dialog, g_finding, slot, g_generation, &g_slotState[slot], &g_readsPending);
}

// The analysed file's own signature, checked over the file's bytes on a worker of its own: the
// file is read once more, and only when such a signature is beside it.
static void StartSigningCheck(HWND dialog)
{
    FILE_SIGNING* signing;
    WCHAR path[MAX_PATH];

    if (g_finding->fileSignature[0] == L'\0' || wcslen(g_finding->folder) + wcslen(g_finding->fileSignature) >= MAX_PATH ||
        wcslen(g_finding->folder) + wcslen(g_finding->name) >= MAX_PATH)
        return;
    memset(path, 0, sizeof(path));
    wcscat_s(path, MAX_PATH, g_finding->folder);
    wcscat_s(path, MAX_PATH, g_finding->name);
    if (IsInFlight(path))
        return;  // an earlier pass's check of the same file still runs: it is not started twice
    signing = (FILE_SIGNING*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FILE_SIGNING));
    if (signing == NULL)
        return;
    signing->post = VERIFY_POST_SIGNED;
    signing->generation = g_generation;
    signing->dialog = dialog;
    wcscat_s(signing->path, MAX_PATH, path);
    wcscat_s(signing->signaturePath, MAX_PATH, g_finding->folder);
    wcscat_s(signing->signaturePath, MAX_PATH, g_finding->fileSignature);
    if (!RememberInFlight(path)) {
        HeapFree(GetProcessHeap(), 0, signing);
        return;
    }
    if (!StartFileSigning(signing)) {
        ForgetInFlight(path);
        HeapFree(GetProcessHeap(), 0, signing);
        return;
    }
    g_fileSigningPending = TRUE;
    g_fileSigningRuns = signing;
}

static void StartReadings(HWND dialog)
{
    int i;

    for (i = 0; i < g_finding->count; i++) {
        if (g_finding->lists[i].large)
            g_slotState[i] = SLOT_LARGE;
        else
            StartReading(dialog, i);
    }
    StartSigningCheck(dialog);
}

// A worker of an earlier pass is back: what this pass held back for it can be asked again.
static void RetryHeldBack(HWND dialog, const WCHAR* path)
{
    int i;

    if (g_folderSilent && wcscmp(path, g_folder) == 0) {
        StartFinding(dialog);
        return;
    }
    for (i = 0; g_finding != NULL && i < g_finding->count; i++) {
        WCHAR slotPath[MAX_PATH];
        if (g_slotState[i] != SLOT_SILENT)
            continue;
        memset(slotPath, 0, sizeof(slotPath));
        wcscat_s(slotPath, MAX_PATH, g_finding->folder);
        wcscat_s(slotPath, MAX_PATH, g_finding->lists[i].name);
        if (wcscmp(slotPath, path) == 0)
            StartReading(dialog, i);
    }
}

// ---- The marks and the line

static void SourceName(const VERDICT_KNOWN* known, int source, WCHAR* out, size_t capacity)
{
    memset(out, 0, capacity * sizeof(WCHAR));
    if (source == SOURCE_CLIPBOARD || known->finding == NULL || source - 1 >= known->finding->count) {
        wcscat_s(out, capacity, L"the clipboard");
        return;
    }
    SayName(known->finding->lists[source - 1].name, out, capacity);
}

// The words a list's signature adds after its name in the line: ", signed by ...", ", its
// signature SHA256.sig not checked: not an OpenPGP signature"; nothing where no signature was
// looked at or there is no OpenPGP implementation to check it with.
static void SayListSignature(const VERDICT_KNOWN* known, int source, WCHAR* out, size_t capacity)
{
    const LIST_READING* list;
    WCHAR words[VERDICT_TEXT_SIZE / 2];
    WCHAR name[MAX_PATH];

    memset(out, 0, capacity * sizeof(WCHAR));
    if (source == SOURCE_CLIPBOARD || source - 1 >= LIST_READ_MAX || (list = known->lists[source - 1]) == NULL ||
        !list->signature.tried || list->signature.error == ERROR_NOT_SUPPORTED)
        return;
    if (list->signature.error != 0) {
        SayUnchecked(list->signature.error, words, VERDICT_TEXT_SIZE / 2);
        memset(name, 0, sizeof(name));
        if (!list->signature.clearSigned && known->finding != NULL)
            SayName(known->finding->lists[source - 1].signature, name, MAX_PATH);
        swprintf_s(out, capacity, L", its signature%ls%ls not checked: %ls", name[0] != L'\0' ? L" " : L"", name, words);
        return;
    }
    SaySigners(&list->signature, words, VERDICT_TEXT_SIZE / 2);
    if (words[0] != L'\0') {
        wcscat_s(out, capacity, L", ");
        wcscat_s(out, capacity, words);
    }
}

// Appends one phrase after a "; ". A line that would not fit ends where it is full: the control
// shows an ellipsis then.
static void AppendPhrase(WCHAR* text, const WCHAR* phrase)
{
    if (wcslen(text) + 2 + wcslen(phrase) >= VERDICT_TEXT_SIZE)
        return;
    if (text[0] != L'\0')
        wcscat_s(text, VERDICT_TEXT_SIZE, L"; ");
    wcscat_s(text, VERDICT_TEXT_SIZE, phrase);
}

// "<name> matches <source>" or "<name> differs from <source>" for every verdict of the kind asked
// (of one row, or of all when row is NULL). A list's signature is said after its name the first
// time the list is named (said keeps track, by source). Nothing from a list with a BAD signature
// counts: AppendBad says that instead.
static void AppendVerdicts(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT* verdicts, int count, BOOL differs,
                           const VERIFY_ROW* row, BOOL* said)
{
    WCHAR phrase[3 * MAX_PATH + VERDICT_TEXT_SIZE / 2];
    WCHAR source[MAX_PATH];
    WCHAR named[MAX_PATH];
    WCHAR signature[VERDICT_TEXT_SIZE / 2];
    int i;

    for (i = 0; i < count; i++) {
        if (verdicts[i].differs != differs || (row != NULL && verdicts[i].row != row) ||
            SourceIsBad(known, verdicts[i].source))
            continue;
        SourceName(known, verdicts[i].source, source, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, sizeof(phrase) / sizeof(phrase[0]), L"%ls %ls %ls",
                   verdicts[i].row != NULL ? verdicts[i].row->name : verdicts[i].vdigest->name,
                   differs ? L"differs from" : L"matches", source);
        if (verdicts[i].named != NULL) {
            SayNamed(verdicts[i].named, named, MAX_PATH);
            wcscat_s(phrase, sizeof(phrase) / sizeof(phrase[0]), L", which names ");
            wcscat_s(phrase, sizeof(phrase) / sizeof(phrase[0]), named);
        }
        if (!said[verdicts[i].source]) {
            said[verdicts[i].source] = TRUE;
            SayListSignature(known, verdicts[i].source, signature, VERDICT_TEXT_SIZE / 2);
            wcscat_s(phrase, sizeof(phrase) / sizeof(phrase[0]), signature);
        }
        AppendPhrase(text, phrase);
    }
}

// "SHA256SUMS has a BAD signature": for every list the verifier found changed since it was signed
// (of those giving the row a digest, when row is not NULL).
static void AppendBad(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT* verdicts, int count, const VERIFY_ROW* row)
{
    WCHAR phrase[MAX_PATH + 32];
    WCHAR name[MAX_PATH];
    int l, i;

    for (l = 0; known->finding != NULL && l < known->finding->count; l++) {
        BOOL concerns = row == NULL;
        if (!SourceIsBad(known, 1 + l))
            continue;
        for (i = 0; i < count && !concerns; i++)
            concerns = verdicts[i].source == 1 + l && verdicts[i].row == row;
        if (!concerns)
            continue;
        SayName(known->finding->lists[l].name, name, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 32, L"%ls has a BAD signature", name);
        AppendPhrase(text, phrase);
    }
}

// What the file's own signature says: "the file is signed by ... (NAME.sig)", "the file has a BAD
// signature (NAME.sig)" (bad is TRUE: said with the differences), "NAME.sig not checked: ...", or
// "checking NAME.sig" while its worker reads the file.
static void AppendFileSignature(const VERDICT_KNOWN* known, WCHAR* text, BOOL bad)
{
    WCHAR phrase[VERDICT_TEXT_SIZE];
    WCHAR words[VERDICT_TEXT_SIZE / 2];
    WCHAR name[MAX_PATH];
    const SIGNATURE_OUTCOME* outcome = known->fileSigning != NULL ? &known->fileSigning->signature : NULL;

    if (known->finding == NULL || known->finding->fileSignature[0] == L'\0')
        return;
    SayName(known->finding->fileSignature, name, MAX_PATH);
    memset(phrase, 0, sizeof(phrase));
    if (bad) {
        if (outcome != NULL && !known->fileSigning->changed && SignatureIsBad(outcome))
            swprintf_s(phrase, VERDICT_TEXT_SIZE, L"the file has a BAD signature (%ls)", name);
    } else if (known->fileSigningPending) {
        WCHAR count[RESULT_TEXT_SIZE];
        memset(count, 0, sizeof(count));
        if (known->signingFed > 0)
            FormatProgressText(known->signingFed, known->signingLength, 0, count, RESULT_TEXT_SIZE);
        swprintf_s(phrase, VERDICT_TEXT_SIZE, count[0] != L'\0' ? L"checking %ls (%ls)" : L"checking %ls", name, count);
    } else if (outcome == NULL || outcome->error == ERROR_NOT_SUPPORTED || SignatureIsBad(outcome)) {
        return;
    } else if (known->fileSigning->changed) {
        swprintf_s(phrase, VERDICT_TEXT_SIZE, L"%ls not checked: the file changed while it was read", name);
    } else if (outcome->error != 0) {
        SayUnchecked(outcome->error, words, VERDICT_TEXT_SIZE / 2);
        swprintf_s(phrase, VERDICT_TEXT_SIZE, L"%ls not checked: %ls", name, words);
    } else {
        SaySigners(outcome, words, VERDICT_TEXT_SIZE / 2);
        if (words[0] != L'\0')
            swprintf_s(phrase, VERDICT_TEXT_SIZE, L"the file is %ls (%ls)", words, name);
    }
    if (phrase[0] != L'\0')
        AppendPhrase(text, phrase);
}

// What was not read, and why: after the verdicts, in the line only.
static void AppendNotes(const VERDICT_KNOWN* known, WCHAR* text)
{
    const LIST_FINDING* finding = known->finding;
    WCHAR phrase[MAX_PATH + 64];
    WCHAR name[MAX_PATH];
    int i;

    if (known->folderSilent)
        AppendPhrase(text, L"the folder does not answer");
    for (i = 0; finding != NULL && i < finding->count; i++) {
        if (known->slotState[i] != SLOT_SILENT && known->slotState[i] != SLOT_LARGE)
            continue;
        SayName(finding->lists[i].name, name, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 64, known->slotState[i] == SLOT_SILENT ? L"%ls does not answer" : L"%ls is over 1 MiB, not read",
                   name);
        AppendPhrase(text, phrase);
    }
    if (finding != NULL && finding->unread > 0) {
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 64, finding->unread == 1 ? L"%d more list not read" : L"%d more lists not read",
                   finding->unread);
        AppendPhrase(text, phrase);
    }
    if (finding != NULL && finding->cut)
        AppendPhrase(text, L"the folder has more names than were looked at");
}

static void LoadMarkIcons(void)
{
    int cx = GetSystemMetrics(SM_CXSMICON);
    int cy = GetSystemMetrics(SM_CYSMICON);

    if (g_matchIcon == NULL)
        g_matchIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_MATCH), IMAGE_ICON, cx, cy, LR_SHARED);
    if (g_differIcon == NULL)
        g_differIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_DIFFER), IMAGE_ICON, cx, cy, LR_SHARED);
    if (g_sealedIcon == NULL)
        g_sealedIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_SEALED), IMAGE_ICON, cx, cy, LR_SHARED);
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

// The verification-only digests in the order the line names them: the SHA-3s, the BLAKE2s, then
// the other SHA-2s ("matches none of SHA-512, SHA3-512, BLAKE2b-512").
static int VdigestRank(const VDIGEST* vdigest)
{
    return wcsncmp(vdigest->name, L"SHA3", 4) == 0 ? 0 : wcsncmp(vdigest->name, L"BLAKE", 5) == 0 ? 1 : 2;
}

static void VdigestsInLineOrder(const VDIGEST** ordered)
{
    int n = 0, rank, i;

    for (rank = 0; rank < 3; rank++) {
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if (VdigestRank(&g_vdigests[i]) == rank)
                ordered[n++] = &g_vdigests[i];
        }
    }
}

static void AppendUnmatched(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT_SET* set, const ROW_RESULT* results,
                            int resultCount)
{
    WCHAR phrase[3 * MAX_PATH];
    WCHAR names[MAX_PATH];
    WCHAR file[MAX_PATH];
    WCHAR source[MAX_PATH];
    const VDIGEST* ordered[VDIGEST_COUNT];
    int i, r;

    VdigestsInLineOrder(ordered);
    for (i = 0; i < set->unmatchedCount; i++) {
        memset(names, 0, sizeof(names));
        for (r = 0; r < resultCount; r++) {
            if (!results[r].have || results[r].row->textLength <= 0 ||
                (DWORD)results[r].row->textLength != set->unmatched[i].size * 2)
                continue;
            if (names[0] != L'\0')
                wcscat_s(names, MAX_PATH, L", ");
            wcscat_s(names, MAX_PATH, results[r].row->name);
        }
        for (r = 0; r < VDIGEST_COUNT; r++) {
            int index = (int)(ordered[r] - g_vdigests);
            if (ordered[r]->digestBytes != set->unmatched[i].size || known->vdigestState[index] != VDIGEST_DONE)
                continue;
            if (names[0] != L'\0')
                wcscat_s(names, MAX_PATH, L", ");
            wcscat_s(names, MAX_PATH, ordered[r]->name);
        }
        SayName(known->name, file, MAX_PATH);
        SourceName(known, set->unmatched[i].source, source, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, 3 * MAX_PATH, L"the %u-digit digest for %ls in %ls matches none of %ls",
                   (unsigned)(set->unmatched[i].size * 2), file, source, names);
        AppendPhrase(text, phrase);
    }
}

// What the verification read does or could not do: after everything else, in the line only.
static void AppendVdigestNotes(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT_SET* set)
{
    WCHAR phrase[MAX_PATH];
    const VDIGEST* ordered[VDIGEST_COUNT];
    int i;

    VdigestsInLineOrder(ordered);
    memset(phrase, 0, sizeof(phrase));
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if (!set->wanted[ordered[i] - g_vdigests])
            continue;
        wcscat_s(phrase, MAX_PATH, phrase[0] == L'\0' ? L"computing " : L", ");
        wcscat_s(phrase, MAX_PATH, ordered[i]->name);
    }
    if (phrase[0] != L'\0') {
        wcscat_s(phrase, MAX_PATH, L" \x2026");
        AppendPhrase(text, phrase);
    }
    if (known->vreadChanged)
        AppendPhrase(text, L"the file changed since it was analysed");
    else if (known->vreadFailed)
        AppendPhrase(text, L"the file could not be read again");
}

// One read of the file computes the verification-only digests that the verdicts wait for. It
// starts once one is wanted, and takes what the lists ask until they are all read (or have had as
// long as a listing may take): the digests they name come in the same read.
static void StartVerificationReadIfWanted(HWND dialog, const VERDICT_SET* set)
{
    VREAD_JOB* job;
    BOOL any = FALSE;
    int i;

    if (g_passRunning || g_analysedPath[0] == L'\0')
        return;
    if (g_vread != NULL) {
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if (set->wanted[i] && g_vdigestState[i] == VDIGEST_UNASKED && AskVerificationRead(g_vread, i))
                g_vdigestState[i] = VDIGEST_READING;
        }
        if (!VerifySumsPending())
            SetEvent(g_vread->listsRead);
        return;
    }
    for (i = 0; i < VDIGEST_COUNT; i++)
        any = any || (set->wanted[i] && g_vdigestState[i] == VDIGEST_UNASKED);
    if (!any)
        return;
    job = (VREAD_JOB*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(VREAD_JOB));
    if (job != NULL) {
        job->post = VERIFY_POST_VREAD;
        job->generation = g_generation;
        job->dialog = dialog;
        wcscat_s(job->path, MAX_PATH, g_analysedPath);
        job->size = g_analysedSize;
        job->written = g_analysedWritten;
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if (set->wanted[i] && g_vdigestState[i] == VDIGEST_UNASKED)
                job->asked = job->asked | (1L << i);
        }
        if (StartVerificationRead(job)) {
            for (i = 0; i < VDIGEST_COUNT; i++) {
                if ((job->asked & (1L << i)) != 0)
                    g_vdigestState[i] = VDIGEST_READING;
            }
            if (!VerifySumsPending())
                SetEvent(job->listsRead);
            g_vread = job;
            g_vreadsOut++;
            return;
        }
        HeapFree(GetProcessHeap(), 0, job);
    }
    // No worker: the digests cannot be computed, and the line says so.
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if (set->wanted[i] && g_vdigestState[i] == VDIGEST_UNASKED)
            g_vdigestState[i] = VDIGEST_FAILED;
    }
    g_vreadFailed = TRUE;
}

// A new file: nothing of the last one's verification-only digests holds, and a read of them still
// running stops.
static void ForgetVdigests(void)
{
    memset(g_vdigestState, 0, sizeof(g_vdigestState));
    memset(g_vdigestValue, 0, sizeof(g_vdigestValue));
    // The last file's read stops at once rather than waiting for its lists; it is given back when
    // its answer comes.
    if (g_vread != NULL)
        SetEvent(g_vread->listsRead);
    g_vread = NULL;
    g_vreadChanged = FALSE;
    g_vreadFailed = FALSE;
    SetVerificationReadGeneration(g_generation);
}

// The verification read is back: what it computed is taken when it is this file's.
static void TakeVerificationRead(VREAD_JOB* job)
{
    int i;

    g_vreadsOut--;
    if (job == g_vread && job->generation == g_generation) {
        g_vread = NULL;
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if (!job->wanted[i] || g_vdigestState[i] != VDIGEST_READING)
                continue;
            if (job->error == 0 && !job->changed && !job->cancelled) {
                memcpy(g_vdigestValue[i], job->digests[i], VDIGEST_MAX_BYTES);
                g_vdigestState[i] = VDIGEST_DONE;
            } else {
                g_vdigestState[i] = VDIGEST_FAILED;
            }
        }
        g_vreadChanged = g_vreadChanged || job->changed;
        g_vreadFailed = g_vreadFailed || job->error != 0 || job->cancelled;
    }
    FreeVerificationRead(job);
}

// What this pass's file is expected to be and what is known of it, for the judging and the words.
static void KnownOfThisFile(VERDICT_KNOWN* known)
{
    memset(known, 0, sizeof(*known));
    known->name = g_name;
    known->copied = g_clipboardDigests;
    known->copiedCount = g_clipboardCount;
    known->finding = g_finding;
    known->lists = g_lists;
    known->slotState = g_slotState;
    known->folderSilent = g_folderSilent;
    known->fileSigning = g_fileSigning;
    known->fileSigningPending = g_fileSigningPending;
    // Only these two are read of a check that runs: the worker owns the rest until it posts.
    if (g_fileSigningRuns != NULL) {
        known->signingFed = (ULONGLONG)InterlockedCompareExchange64(&g_fileSigningRuns->fed, 0, 0);
        known->signingLength = (ULONGLONG)InterlockedCompareExchange64(&g_fileSigningRuns->length, 0, 0);
    }
    known->vdigestState = g_vdigestState;
    known->vdigestValue = g_vdigestValue;
    known->vreadChanged = g_vreadChanged;
    known->vreadFailed = g_vreadFailed;
}

// Compares every expected digest with the fields and shows the outcome.
static void ShowVerdict(HWND dialog)
{
    static WCHAR line[VERDICT_TEXT_SIZE];
    static WCHAR words[VERDICT_TEXT_SIZE];
    static VERDICT_SET set;
    VERDICT_KNOWN known;
    BOOL said[1 + LIST_READ_MAX];
    ROW_RESULT results[16];
    const VERIFY_ROW* rows[16];
    int rowCount = RowsInDialogOrder(dialog, rows, 16);
    int r;

    LoadMarkIcons();
    KnownOfThisFile(&known);
    memset(results, 0, sizeof(results));
    for (r = 0; r < rowCount; r++) {
        WCHAR text[DIGEST_TEXT_SIZE];
        memset(text, 0, sizeof(text));
        GetDlgItemTextW(dialog, rows[r]->field, text, DIGEST_TEXT_SIZE);
        results[r].row = rows[r];
        results[r].order = r;
        results[r].have = ParseResultText(rows[r], text, results[r].value, &results[r].size);
    }
    JudgeVerdicts(&known, &set, results, rowCount);

    for (r = 0; r < rowCount; r++) {
        int mark = MarkOf(&known, &set, rows[r]);
        HICON icon;
        memset(words, 0, sizeof(words));
        memset(said, 0, sizeof(said));
        AppendBad(&known, words, set.verdicts, set.count, rows[r]);
        AppendVerdicts(&known, words, set.verdicts, set.count, TRUE, rows[r], said);
        AppendVerdicts(&known, words, set.verdicts, set.count, FALSE, rows[r], said);
        icon = mark == MARK_NONE ? NULL
               : mark == MARK_DIFFERS ? g_differIcon
               : mark == MARK_SEALED && g_sealedIcon != NULL ? g_sealedIcon
               : g_matchIcon;
        ShowMark(dialog, rows[r], icon, words);
    }
    memset(line, 0, sizeof(line));
    memset(said, 0, sizeof(said));
    AppendBad(&known, line, set.verdicts, set.count, NULL);
    AppendFileSignature(&known, line, TRUE);
    AppendVerdicts(&known, line, set.verdicts, set.count, TRUE, NULL, said);
    AppendUnmatched(&known, line, &set, results, rowCount);
    AppendVerdicts(&known, line, set.verdicts, set.count, FALSE, NULL, said);
    AppendFileSignature(&known, line, FALSE);
    AppendNotes(&known, line);
    AppendVdigestNotes(&known, line, &set);
    ShowLine(dialog, line);
    StartVerificationReadIfWanted(dialog, &set);
}

// ---- The listing that starts with the pass

// The verification-only digests that the lists' names give (b2sums.txt, SHA3SUMS): the pass
// computes them as it reads the file.
static LONG VdigestsNamedBy(const LIST_FINDING* finding)
{
    static const char* const sha3[] = {"SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512"};
    LONG mask = 0;
    int i, k;

    for (i = 0; i < finding->count; i++) {
        const VDIGEST* vdigest = VdigestOfId(finding->lists[i].kind.algorithm);
        if (finding->lists[i].large)
            continue;
        if (vdigest != NULL)
            mask |= 1L << (vdigest - g_vdigests);
        for (k = 0; k < 4 && finding->lists[i].kind.algorithm == VERIFY_ID_SHA3; k++) {
            vdigest = FindVdigestByTag(sha3[k], strlen(sha3[k]));
            if (vdigest != NULL)
                mask |= 1L << (vdigest - g_vdigests);
        }
    }
    return mask;
}

// The verification-only digests that a list's lines for the file name by a tag or a section
// header (or by the list's name: SHA3SUMS, whose lines' lengths say which).
static LONG VdigestsNamedIn(const LIST_READING* reading)
{
    LONG mask = 0;
    int i;

    for (i = 0; i < reading->count; i++) {
        if (reading->expected[i].vdigest != NULL)
            mask |= 1L << (reading->expected[i].vdigest - g_vdigests);
    }
    return mask;
}

static void DropEarlyFinding(void)
{
    int i;

    if (g_earlyFinding != NULL)
        HeapFree(GetProcessHeap(), 0, g_earlyFinding);
    g_earlyFinding = NULL;
    g_earlyPending = FALSE;  // its answer, when it comes, is of no pass
    // Readings still out are of no pass either, and are given back when they come.
    for (i = 0; i < LIST_READ_MAX; i++) {
        if (g_earlyLists[i] != NULL)
            FreeListReading(g_earlyLists[i]);
        g_earlyLists[i] = NULL;
        g_earlySlotState[i] = SLOT_PENDING;
    }
    g_earlyReadsPending = 0;
}

// The listing that started with the pass is back while the pass runs: its lists are read at once,
// and what their names ask is the pass's to compute; what their lines name is added as each
// arrives, and the last one decides.
static void TakeEarlyListing(HWND dialog, LIST_FINDING* finding)
{
    int i;

    g_earlyPending = FALSE;
    g_earlyFinding = finding;
    for (i = 0; i < finding->count; i++) {
        if (finding->lists[i].large)
            g_earlySlotState[i] = SLOT_LARGE;
        else
            StartListAt(dialog, finding, i, g_earlyGeneration, &g_earlySlotState[i], &g_earlyReadsPending);
    }
    if (g_earlyReadsPending == 0)
        DecidePassVdigests(VdigestsNamedBy(finding));
    else
        AddPassVdigests(VdigestsNamedBy(finding));
}

// One of those lists is back while the pass runs.
static void TakeEarlyList(LIST_READING* reading)
{
    g_earlyLists[reading->slot] = reading;
    g_earlySlotState[reading->slot] = SLOT_READ;
    g_earlyReadsPending--;
    if (g_earlyReadsPending == 0)
        DecidePassVdigests(VdigestsNamedIn(reading));
    else
        AddPassVdigests(VdigestsNamedIn(reading));
}

// Lists the folder of the file the pass is to analyse, as the pass starts.
static void StartEarlyFinding(HWND dialog)
{
    WCHAR folder[MAX_PATH];
    WCHAR name[MAX_PATH];
    LIST_FINDING* finding;

    DropEarlyFinding();
    g_earlyGeneration = ++g_issued;
    if (!SplitPathOf(g_selectedPath, folder, name) || IsInFlight(folder))
        return;
    finding = (LIST_FINDING*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LIST_FINDING));
    if (finding == NULL)
        return;
    finding->post = VERIFY_POST_FOUND;
    finding->generation = g_earlyGeneration;
    finding->dialog = dialog;
    wcscat_s(finding->folder, MAX_PATH, folder);
    wcscat_s(finding->name, MAX_PATH, name);
    if (!RememberInFlight(folder)) {
        HeapFree(GetProcessHeap(), 0, finding);
        return;
    }
    if (!StartListFinding(finding)) {
        ForgetInFlight(folder);
        HeapFree(GetProcessHeap(), 0, finding);
        return;
    }
    g_earlyPending = TRUE;
    ExpectPassVdigests();
}

// The finished pass's file: its listing is the one started with the pass, when there was one.
static void TakeEarlyFinding(HWND dialog)
{
    int i;

    for (i = 0; i < VDIGEST_COUNT; i++) {
        const BYTE* value = GetAnalysedVdigest(i);
        if (value != NULL) {
            memcpy(g_vdigestValue[i], value, g_vdigests[i].digestBytes);
            g_vdigestState[i] = VDIGEST_DONE;
        }
    }
    if (g_earlyFinding != NULL) {
        // Its lists, read or still out, are this pass's; one held back for an earlier worker is
        // asked again (that worker may have come back meanwhile).
        g_finding = g_earlyFinding;
        g_earlyFinding = NULL;
        memcpy(g_lists, g_earlyLists, sizeof(g_lists));
        memcpy(g_slotState, g_earlySlotState, sizeof(g_slotState));
        g_readsPending = g_earlyReadsPending;
        memset(g_earlyLists, 0, sizeof(g_earlyLists));
        g_earlyReadsPending = 0;
        for (i = 0; i < g_finding->count; i++) {
            if (g_slotState[i] == SLOT_SILENT)
                StartReading(dialog, i);
        }
        StartSigningCheck(dialog);
    } else if (g_earlyPending) {
        g_earlyPending = FALSE;
        g_findingPending = TRUE;  // its answer is this pass's listing
    } else {
        StartFinding(dialog);
    }
}

// ---- The entry points

void VerifyBeforePass(HWND dialog)
{
    g_passRunning = TRUE;
    StartEarlyFinding(dialog);
}

void VerifyAfterPass(HWND dialog, int outcome)
{
    g_passRunning = FALSE;
    if (outcome == PASS_ENDED_CANCELLED) {
        // The fields are as they were, and so is what they are compared with.
        DropEarlyFinding();
        ShowVerdict(dialog);
        return;
    }
    // A new file, or none: whatever was expected of the last one goes, and what its workers still
    // hand over is for a file the fields no longer show.
    if (outcome == PASS_ENDED_FINISHED) {
        g_generation = g_earlyGeneration;
    } else {
        DropEarlyFinding();
        g_generation = ++g_issued;
    }
    ForgetVdigests();
    FreeLists();
    g_clipboardCount = 0;
    g_folder[0] = L'\0';
    g_name[0] = L'\0';
    if (outcome == PASS_ENDED_FAILED) {
        ShowVerdict(dialog);
        return;
    }
    if (!SplitAnalysedPath(g_folder, g_name)) {
        ShowVerdict(dialog);
        return;
    }
    g_clipboardCount = ReadClipboardDigests(dialog, g_name, g_clipboardDigests, COPIED_MAX);
    TakeEarlyFinding(dialog);
    ShowVerdict(dialog);
}

void VerifyOnActivate(HWND dialog, WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE || g_passRunning || g_analysedPath[0] == L'\0')
        return;
    g_clipboardCount = ReadClipboardDigests(dialog, g_name, g_clipboardDigests, COPIED_MAX);
    ShowVerdict(dialog);
}

void VerifyOnSumsRead(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    const int* post = (const int*)lParam;

    if (post == NULL) {
        // How far the file's signature check has come.
        if ((LONG)wParam == g_generation && g_fileSigningPending && !g_passRunning)
            ShowVerdict(dialog);
        return;
    }
    if (*post == VERIFY_POST_VREAD) {
        TakeVerificationRead((VREAD_JOB*)lParam);
        if (!g_passRunning)
            ShowVerdict(dialog);
        return;
    }
    if (*post == VERIFY_POST_SIGNED) {
        FILE_SIGNING* signing = (FILE_SIGNING*)lParam;
        ForgetInFlight(signing->path);
        if ((LONG)wParam != g_generation || !g_fileSigningPending || g_fileSigning != NULL) {
            FreeOpenPgpCheck(&signing->signature.check);
            HeapFree(GetProcessHeap(), 0, signing);
            if (!g_passRunning)
                ShowVerdict(dialog);
            return;
        }
        g_fileSigning = signing;
        g_fileSigningRuns = NULL;
        g_fileSigningPending = FALSE;
    } else if (*post == VERIFY_POST_FOUND) {
        LIST_FINDING* finding = (LIST_FINDING*)lParam;
        ForgetInFlight(finding->folder);
        if (g_passRunning && g_earlyPending && (LONG)wParam == g_earlyGeneration) {
            TakeEarlyListing(dialog, finding);
            return;
        }
        if ((LONG)wParam != g_generation || !g_findingPending) {
            WCHAR folder[MAX_PATH];
            memcpy(folder, finding->folder, sizeof(folder));
            HeapFree(GetProcessHeap(), 0, finding);
            RetryHeldBack(dialog, folder);
            if (!g_passRunning)
                ShowVerdict(dialog);
            return;
        }
        g_finding = finding;
        g_findingPending = FALSE;
        StartReadings(dialog);
    } else {
        LIST_READING* reading = (LIST_READING*)lParam;
        ForgetInFlight(reading->path);
        if (g_passRunning && g_earlyFinding != NULL && (LONG)wParam == g_earlyGeneration &&
            g_earlyLists[reading->slot] == NULL && g_earlySlotState[reading->slot] == SLOT_PENDING) {
            TakeEarlyList(reading);
            return;
        }
        if ((LONG)wParam != g_generation || g_finding == NULL || g_lists[reading->slot] != NULL ||
            g_slotState[reading->slot] != SLOT_PENDING) {
            WCHAR path[MAX_PATH];
            memcpy(path, reading->path, sizeof(path));
            FreeListReading(reading);
            RetryHeldBack(dialog, path);
            if (!g_passRunning)
                ShowVerdict(dialog);
            return;
        }
        g_lists[reading->slot] = reading;
        g_slotState[reading->slot] = SLOT_READ;
        g_readsPending--;
    }
    if (!g_passRunning)
        ShowVerdict(dialog);
}

BOOL VerifySumsPending(void)
{
    return g_findingPending || g_readsPending > 0 || g_fileSigningPending;
}

BOOL VerifyReadPending(void)
{
    return g_vreadsOut > 0;
}
