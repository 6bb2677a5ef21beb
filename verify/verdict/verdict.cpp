// The verdict's coordination: expected digests from the clipboard (read on the window thread,
// through a read that the platform bounds) and from the lists beside the analysed file (found and
// read by workers, each list on its own, so that a slow one delays only itself), the signatures'
// checks and the verification read, each pass's by its number. What they give is judged
// (judge.cpp) and shown as marks and a line (show.cpp, words.cpp) each time more is known.
#include "verify/verify.h"

#include <string.h>

#include "analysis/analysis.h"
#include "state/globals.h"
#include "verify/expect/clipboard.h"
#include "verify/expect/lists.h"
#include "verify/expect/sums.h"
#include "verify/verdict/judge.h"
#include "verify/verdict/show.h"
#include "verify/verdict/vread.h"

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

// Starts the worker that lists a folder for the file of that name, for the pass of that number:
// FALSE when it could not start (nothing of it is then left).
static BOOL LaunchFinding(HWND dialog, const WCHAR* folder, const WCHAR* name, LONG generation)
{
    LIST_FINDING* finding = (LIST_FINDING*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LIST_FINDING));

    if (finding == NULL)
        return FALSE;
    finding->post = VERIFY_POST_FOUND;
    finding->generation = generation;
    finding->dialog = dialog;
    wcscat_s(finding->folder, MAX_PATH, folder);
    wcscat_s(finding->name, MAX_PATH, name);
    if (!RememberInFlight(folder)) {
        HeapFree(GetProcessHeap(), 0, finding);
        return FALSE;
    }
    if (!StartListFinding(finding)) {
        ForgetInFlight(folder);
        HeapFree(GetProcessHeap(), 0, finding);
        return FALSE;
    }
    return TRUE;
}

static void StartFinding(HWND dialog)
{
    if (IsInFlight(g_folder)) {
        g_folderSilent = TRUE;  // listed again once the earlier listing is back
        return;
    }
    if (!LaunchFinding(dialog, g_folder, g_name, g_generation))
        return;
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

// ---- The verification read, and the verdict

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
    static VERDICT_SET set;
    VERDICT_KNOWN known;
    ROW_RESULT results[16];
    int rowCount = ReadRowResults(dialog, results, 16);

    KnownOfThisFile(&known);
    JudgeVerdicts(&known, &set, results, rowCount);
    ShowMarksAndLine(dialog, &known, &set, results, rowCount);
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

    DropEarlyFinding();
    g_earlyGeneration = ++g_issued;
    if (!SplitPathOf(g_selectedPath, folder, name) || IsInFlight(folder) ||
        !LaunchFinding(dialog, folder, name, g_earlyGeneration))
        return;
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
