// The Select command: the open-file dialog, then the file read into one block while seven workers,
// one per data analyser, follow the read; the window thread keeps serving its queue, shows a
// progress dialog when the pass takes a while, and writes the nine fields in their fixed order.
#include "analysis/analysis.h"

#include <cstring>

#include "state/globals.h"
#include "state/messages.h"
#include "resources/resource.h"
#include "verify/verify.h"

static WCHAR g_fieldBeforeChoice[MAX_PATH];
static BOOL g_haveFieldBeforeChoice;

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

    // A pass that is cancelled puts back what the field showed before the choice.
    memset(g_fieldBeforeChoice, 0, sizeof(g_fieldBeforeChoice));
    GetDlgItemTextW(dialog, IDC_PATH, g_fieldBeforeChoice, MAX_PATH);
    g_haveFieldBeforeChoice = TRUE;
    SetDlgItemTextW(dialog, IDC_PATH, chosen);
    return 1;
}

void RunAnalysisPass(HWND dialog)
{
    if (PickFileToHash(dialog) != 1)
        return;
    AnalyseSelectedFile(dialog);
}

// The file is read in pieces of this size; each worker takes one piece at a time.
#define DEFAULT_PIECE_SIZE (8u << 20)
// When the heap refuses a block for the whole file, the file streams through a ring of this
// many pieces, which each piece leaves only once every worker is done with it.
#define STREAM_PIECES 8
// The progress dialog appears once a pass has taken this long.
#define PROGRESS_DELAY_MS 500
// How often the progress dialog is brought up to date.
#define PROGRESS_PERIOD_MS 100
// How long a cancelled pass waits for its workers to leave their current piece.
#define CANCEL_WAIT_MS 2000

#define ANALYSER_COUNT 7
#define ANALYSER_ENTROPY 5
#define ANALYSER_CRC32 6
#define CONSUMED_ALL 0x7FFFFFFFFFFFFFFFll

static DWORD g_pieceSize = DEFAULT_PIECE_SIZE;
static ULONGLONG g_wholeBlockLimit = 0;  // 0: as large as the heap gives
static LONG volatile g_cancelRequested;

// The data analysers in the order of their fields: the five digests, the entropy, the CRC-32.
static const ALG_ID g_digestAlgorithms[5] = {CALG_MD5, CALG_SHA1, CALG_SHA_256, CALG_SHA_384, CALG_SHA_512};
static const int g_analyserFields[ANALYSER_COUNT] = {IDC_MD5,     IDC_SHA1,    IDC_SHA256, IDC_SHA384,
                                                     IDC_SHA512,  IDC_ENTROPY, IDC_CRC32};
static const WCHAR* const g_analyserNames[ANALYSER_COUNT] = {L"MD5", L"SHA-1", L"SHA-256", L"SHA-384",
                                                             L"SHA-512", L"entropy", L"CRC-32"};

struct PASS_SHARED;

typedef struct PASS_WORKER {
    struct PASS_SHARED* shared;
    int index;
    HANDLE moreData;  // auto-reset: the reader has filled more
    LONGLONG volatile consumed;
    DWORD status;     // 0, or the error that stopped this analyser
    WCHAR text[DIGEST_TEXT_SIZE];
} PASS_WORKER;

// Everything the window thread, the reader and the workers share. It goes, with the block and
// the file, when the last of them lets go, so that a reader stuck in a read can be abandoned.
typedef struct PASS_SHARED {
    LONG volatile references;
    HANDLE file;
    BYTE* block;
    ULONGLONG blockSize;  // the whole file, or the ring when streamed
    ULONGLONG leadLimit;  // how far the read may run ahead of the slowest worker
    BOOL streamed;
    DWORD pieceSize;
    ULONGLONG length;     // the size when the pass began
    LONGLONG volatile filled;
    LONG volatile readEnded;
    LONG volatile cancelled;
    DWORD readError;      // written before readEnded is set
    HANDLE roomFreed;     // auto-reset: a worker is done with a piece (streaming)
    HANDLE finished;      // manual-reset: the last worker has ended
    LONG volatile workersRunning;
    PASS_WORKER workers[ANALYSER_COUNT];
} PASS_SHARED;

void SetPassPieceSize(DWORD bytes)
{
    g_pieceSize = bytes != 0 ? bytes : DEFAULT_PIECE_SIZE;
}

void SetPassWholeBlockLimit(ULONGLONG bytes)
{
    g_wholeBlockLimit = bytes;
}

static void ReleasePass(PASS_SHARED* shared)
{
    HANDLE heap = GetProcessHeap();
    int i;

    if (InterlockedDecrement(&shared->references) != 0)
        return;
    for (i = 0; i < ANALYSER_COUNT; i++) {
        if (shared->workers[i].moreData != NULL)
            CloseHandle(shared->workers[i].moreData);
    }
    if (shared->roomFreed != NULL)
        CloseHandle(shared->roomFreed);
    if (shared->finished != NULL)
        CloseHandle(shared->finished);
    if (shared->block != NULL)
        HeapFree(heap, 0, shared->block);
    if (shared->file != INVALID_HANDLE_VALUE)
        CloseHandle(shared->file);
    HeapFree(heap, 0, shared);
}

static void WakeWorkers(PASS_SHARED* shared)
{
    int i;

    for (i = 0; i < ANALYSER_COUNT; i++)
        SetEvent(shared->workers[i].moreData);
}

// The least that every analyser still at work has taken: what the ring can give up, and what the
// progress dialog shows as analysed.
static LONGLONG LeastConsumed(PASS_SHARED* shared)
{
    LONGLONG least = CONSUMED_ALL;
    int i;

    for (i = 0; i < ANALYSER_COUNT; i++) {
        LONGLONG consumed = InterlockedCompareExchange64(&shared->workers[i].consumed, 0, 0);
        if (consumed < least)
            least = consumed;
    }
    return least;
}

static BYTE* PieceAt(PASS_SHARED* shared, ULONGLONG offset)
{
    return shared->block + (SIZE_T)(shared->streamed ? offset % shared->blockSize : offset);
}

// The reader: fills the block piece by piece and tells the workers after each.
static DWORD WINAPI ReadPass(LPVOID parameter)
{
    PASS_SHARED* shared = (PASS_SHARED*)parameter;
    ULONGLONG offset = 0;

    while (offset < shared->length && !InterlockedCompareExchange(&shared->cancelled, 0, 0)) {
        ULONGLONG remaining = shared->length - offset;
        DWORD ask = remaining < shared->pieceSize ? (DWORD)remaining : shared->pieceSize;
        DWORD got = 0;

        // A streamed piece waits until every worker is done with the piece it replaces. In a whole
        // block the read keeps as far ahead of the slowest worker, no further: what the workers
        // take is then still in the processor's caches, which makes the whole pass faster.
        while (!InterlockedCompareExchange(&shared->cancelled, 0, 0) &&
               (ULONGLONG)LeastConsumed(shared) + shared->leadLimit < offset + ask)
            WaitForSingleObject(shared->roomFreed, INFINITE);
        if (InterlockedCompareExchange(&shared->cancelled, 0, 0))
            break;

        if (!ReadFile(shared->file, PieceAt(shared, offset), ask, &got, NULL)) {
            shared->readError = GetLastError() != 0 ? GetLastError() : ERROR_READ_FAULT;
            break;
        }
        InterlockedExchangeAdd64(&shared->filled, (LONGLONG)got);
        WakeWorkers(shared);
        offset += got;
        if (got < ask)
            break;  // the file ends here: it shrank since its size was taken
    }
    // The file is given back as soon as it is read, before anyone can see the read end.
    CloseHandle(shared->file);
    shared->file = INVALID_HANDLE_VALUE;
    InterlockedExchange(&shared->readEnded, 1);
    WakeWorkers(shared);
    ReleasePass(shared);
    return 0;
}

// One data analyser over the pieces as they come: its running state, its one step per piece and
// its text at the end.
typedef struct ANALYSER_STATE {
    HCRYPTPROV provider;
    HCRYPTHASH hash;
    ULONGLONG counts[256];
    DWORD crc;
} ANALYSER_STATE;

static DWORD BeginAnalyser(PASS_WORKER* worker, ANALYSER_STATE* state)
{
    memset(state, 0, sizeof(*state));
    state->crc = 0xFFFFFFFFu;
    if (worker->index < ANALYSER_ENTROPY)
        return BeginDigest(g_digestAlgorithms[worker->index], &state->provider, &state->hash);
    if (worker->index == ANALYSER_CRC32)
        BuildCrcTable();
    return 0;
}

static DWORD StepAnalyser(PASS_WORKER* worker, ANALYSER_STATE* state, const BYTE* data, SIZE_T length)
{
    if (worker->index < ANALYSER_ENTROPY)
        return HashMoreData(state->hash, data, length);
    if (worker->index == ANALYSER_ENTROPY)
        CountBytes(state->counts, data, length);
    else
        state->crc = UpdateCrc32(state->crc, data, length);
    return 0;
}

static DWORD FinishAnalyser(PASS_WORKER* worker, ANALYSER_STATE* state, ULONGLONG total)
{
    if (worker->index < ANALYSER_ENTROPY)
        return FinishDigest(state->provider, state->hash, worker->text, DIGEST_TEXT_SIZE);
    if (worker->index == ANALYSER_ENTROPY)
        FormatEntropyOfCounts(state->counts, total, worker->text, DIGEST_TEXT_SIZE);
    else
        FormatCrc32Value(state->crc, worker->text, DIGEST_TEXT_SIZE);
    return 0;
}

// A worker: takes each piece once the reader has filled it, until the read has ended and all is
// taken, or the pass is cancelled. Only the window thread writes the fields.
static DWORD WINAPI AnalysePieces(LPVOID parameter)
{
    PASS_WORKER* worker = (PASS_WORKER*)parameter;
    PASS_SHARED* shared = worker->shared;
    ANALYSER_STATE state;
    ULONGLONG taken = 0;
    DWORD status = BeginAnalyser(worker, &state);

    while (status == 0 && !InterlockedCompareExchange(&shared->cancelled, 0, 0)) {
        // The end of the read is looked at before the count, so that a count read after it is final.
        LONG ended = InterlockedCompareExchange(&shared->readEnded, 0, 0);
        ULONGLONG filled = (ULONGLONG)InterlockedCompareExchange64(&shared->filled, 0, 0);
        if (taken < filled) {
            ULONGLONG inPiece = shared->pieceSize - taken % shared->pieceSize;
            ULONGLONG step = filled - taken < inPiece ? filled - taken : inPiece;
            status = StepAnalyser(worker, &state, PieceAt(shared, taken), (SIZE_T)step);
            taken += step;
            InterlockedExchangeAdd64(&worker->consumed, (LONGLONG)step);
            SetEvent(shared->roomFreed);
        } else if (ended) {
            break;
        } else {
            WaitForSingleObject(worker->moreData, INFINITE);
        }
    }

    if (InterlockedCompareExchange(&shared->cancelled, 0, 0) || shared->readError != 0) {
        if (worker->index < ANALYSER_ENTROPY && status == 0)
            EndDigest(state.provider, state.hash);
    } else if (status == 0) {
        status = FinishAnalyser(worker, &state, taken);
    } else {
        EndDigest(state.provider, state.hash);
    }
    worker->status = status;
    // A worker that stopped early holds no piece back from the ring.
    InterlockedExchange64(&worker->consumed, CONSUMED_ALL);
    SetEvent(shared->roomFreed);
    if (InterlockedDecrement(&shared->workersRunning) == 0)
        SetEvent(shared->finished);
    ReleasePass(shared);
    return 0;
}

static void ClearResultFields(HWND dialog)
{
    static const int fields[9] = {IDC_SIZE,   IDC_EXT,    IDC_MD5,     IDC_SHA1, IDC_SHA256,
                                  IDC_SHA384, IDC_SHA512, IDC_ENTROPY, IDC_CRC32};
    int i;

    for (i = 0; i < 9; i++)
        SetDlgItemTextW(dialog, fields[i], L"");
}

// A pass that could not analyse the file leaves no earlier file's results beside its path.
static void ReportPassFailure(HWND dialog, DWORD error)
{
    WCHAR reason[512];
    WCHAR message[1024];

    memset(reason, 0, sizeof(reason));
    memset(message, 0, sizeof(message));
    ClearResultFields(dialog);
    VerifyAfterPass(dialog, VERIFY_PASS_FAILED);
    FormatErrorText(error, reason, 512);
    swprintf_s(message, 1024, L"Could not analyse \"%ls\": %ls", g_selectedPath, reason);
    MessageBoxW(g_mainDialog != NULL ? g_mainDialog : dialog, message, g_titleText, MB_OK | MB_ICONERROR);
}

// Writes the nine fields in the table's order; an analyser that failed empties its field, and one
// box names all that could not be computed.
static void ShowPassResults(HWND dialog, PASS_SHARED* shared)
{
    WCHAR names[256];
    WCHAR reason[512];
    WCHAR message[1024];
    DWORD firstError = 0;
    int failures = 0;
    int i;

    memset(names, 0, sizeof(names));
    ShowSizeText(dialog, (ULONGLONG)shared->filled);
    ShowExtText(dialog);
    for (i = 0; i < ANALYSER_COUNT; i++) {
        PASS_WORKER* worker = &shared->workers[i];
        if (worker->status == 0) {
            SetDlgItemTextW(dialog, g_analyserFields[i], worker->text);
            continue;
        }
        SetDlgItemTextW(dialog, g_analyserFields[i], L"");
        if (failures++ == 0)
            firstError = worker->status;
        else
            wcscat_s(names, 256, L", ");
        wcscat_s(names, 256, g_analyserNames[i]);
    }
    if (failures == 0)
        return;
    memset(reason, 0, sizeof(reason));
    memset(message, 0, sizeof(message));
    FormatErrorText(firstError, reason, 512);
    swprintf_s(message, 1024, L"Could not compute the %ls of \"%ls\": %ls", names, g_selectedPath, reason);
    MessageBoxW(g_mainDialog != NULL ? g_mainDialog : dialog, message, g_titleText, MB_OK | MB_ICONERROR);
}

INT_PTR CALLBACK ProgressDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SendMessageW(GetDlgItem(hwnd, IDC_PROGRESS_BAR), PBM_SETRANGE32, 0, 1000);
        return TRUE;
    case WM_COMMAND:
        // Cancel, Esc and the close box end the pass; the pass takes the dialog down.
        if (LOWORD(wParam) == IDCANCEL) {
            InterlockedExchange(&g_cancelRequested, 1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

static void UpdateProgress(HWND progress, PASS_SHARED* shared)
{
    WCHAR text[RESULT_TEXT_SIZE];
    LONGLONG analysed = LeastConsumed(shared);
    ULONGLONG done;
    ULONGLONG perMille;

    if (analysed == CONSUMED_ALL)
        analysed = InterlockedCompareExchange64(&shared->filled, 0, 0);
    done = (ULONGLONG)analysed;
    perMille = shared->length != 0 ? done * 1000 / shared->length : 1000;
    memset(text, 0, sizeof(text));
    swprintf_s(text, RESULT_TEXT_SIZE, L"%llu of %llu MiB", (unsigned long long)(done >> 20),
               (unsigned long long)(shared->length >> 20));
    SetDlgItemTextW(progress, IDC_PROGRESS_TEXT, text);
    SendMessageW(GetDlgItem(progress, IDC_PROGRESS_BAR), PBM_SETPOS, (WPARAM)perMille, 0);
}

// What ended the window thread's wait.
#define PASS_FINISHED 0
#define PASS_CANCELLED 1
#define PASS_QUIT 2

// Serves the window thread's queue until the workers are done, the person cancels or the program
// is asked to end. The main window takes no input meanwhile; after half a second a progress dialog
// owned by it shows how far the pass has come.
static int WaitForPass(HWND dialog, PASS_SHARED* shared, int* quitCode)
{
    DWORD started = GetTickCount();
    HWND progress = NULL;
    int outcome = PASS_FINISHED;
    INITCOMMONCONTROLSEX controls;

    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
    InterlockedExchange(&g_cancelRequested, 0);

    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &shared->finished, FALSE, PROGRESS_PERIOD_MS, QS_ALLINPUT);
        MSG msg;

        if (woke == WAIT_OBJECT_0)
            break;
        if (woke == WAIT_FAILED) {
            // Nothing to wait on: the pass can only be given up.
            outcome = PASS_CANCELLED;
            break;
        }
        while (outcome == PASS_FINISHED && PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                *quitCode = (int)msg.wParam;
                outcome = PASS_QUIT;
                break;
            }
            if (progress != NULL && IsDialogMessageW(progress, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (outcome == PASS_FINISHED && InterlockedCompareExchange(&g_cancelRequested, 0, 0))
            outcome = PASS_CANCELLED;
        if (outcome != PASS_FINISHED)
            break;
        if (progress == NULL && GetTickCount() - started >= PROGRESS_DELAY_MS) {
            progress = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_PROGRESS), dialog, ProgressDlgProc, 0);
            if (progress != NULL)
                ShowWindow(progress, SW_SHOW);
        }
        if (progress != NULL)
            UpdateProgress(progress, shared);
    }

    // The main window takes input again before the progress dialog goes, so that it is the
    // window that is active afterwards, as when a modal dialog ends.
    EnableWindow(dialog, TRUE);
    if (progress != NULL)
        DestroyWindow(progress);
    return outcome;
}

// Starts the seven workers and the reader; FALSE with the error when one of them could not be had
// (those already running are then stopped).
static BOOL StartPass(PASS_SHARED* shared, DWORD* error)
{
    HANDLE thread;
    int i;

    shared->roomFreed = CreateEventW(NULL, FALSE, FALSE, NULL);
    shared->finished = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (shared->roomFreed == NULL || shared->finished == NULL) {
        *error = GetLastError();
        return FALSE;
    }
    for (i = 0; i < ANALYSER_COUNT; i++) {
        shared->workers[i].shared = shared;
        shared->workers[i].index = i;
        shared->workers[i].moreData = CreateEventW(NULL, FALSE, FALSE, NULL);
        if (shared->workers[i].moreData == NULL) {
            *error = GetLastError();
            return FALSE;
        }
    }
    for (i = 0; i < ANALYSER_COUNT; i++) {
        InterlockedIncrement(&shared->references);
        InterlockedIncrement(&shared->workersRunning);
        thread = CreateThread(NULL, 0, AnalysePieces, &shared->workers[i], 0, NULL);
        if (thread == NULL) {
            *error = GetLastError();
            InterlockedDecrement(&shared->references);
            InterlockedDecrement(&shared->workersRunning);
            // Those that run see the cancel and end; the last of them sets the finished event.
            InterlockedExchange(&shared->cancelled, 1);
            WakeWorkers(shared);
            if (InterlockedCompareExchange(&shared->workersRunning, 0, 0) == 0)
                SetEvent(shared->finished);
            return FALSE;
        }
        CloseHandle(thread);
    }
    InterlockedIncrement(&shared->references);
    thread = CreateThread(NULL, 0, ReadPass, shared, 0, NULL);
    if (thread == NULL) {
        *error = GetLastError();
        InterlockedDecrement(&shared->references);
        InterlockedExchange(&shared->cancelled, 1);
        WakeWorkers(shared);
        return FALSE;
    }
    CloseHandle(thread);
    return TRUE;
}

// The block for the pass: the whole file when the heap gives that much, a ring of pieces otherwise.
// FALSE with the heap's error when not even the ring can be had.
static BOOL ObtainBlock(HANDLE heap, ULONGLONG length, DWORD pieceSize, BYTE** block, ULONGLONG* blockSize,
                        BOOL* streamed, DWORD* error)
{
    ULONGLONG ring = (ULONGLONG)pieceSize * STREAM_PIECES;

    *streamed = FALSE;
    if ((g_wholeBlockLimit == 0 || length <= g_wholeBlockLimit) && length <= (ULONGLONG)(SIZE_T)-1) {
        *block = (BYTE*)HeapAlloc(heap, HEAP_ZERO_MEMORY, (SIZE_T)length);
        if (*block != NULL) {
            *blockSize = length;
            return TRUE;
        }
    }
    *streamed = TRUE;
    *blockSize = ring;
    *block = (BYTE*)HeapAlloc(heap, HEAP_ZERO_MEMORY, (SIZE_T)ring);
    if (*block == NULL) {
        *error = GetLastError() != 0 ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
        return FALSE;
    }
    return TRUE;
}

void AnalyseSelectedFile(HWND dialog)
{
    WCHAR previousPath[MAX_PATH];
    WCHAR previousField[MAX_PATH];
    HANDLE heap = GetProcessHeap();
    HANDLE file;
    LARGE_INTEGER fileSize;
    PASS_SHARED* shared;
    BYTE* block = NULL;
    ULONGLONG blockSize = 0;
    BOOL streamed = FALSE;
    HCURSOR previousCursor;
    DWORD error = 0;
    int outcome;
    int quitCode = 0;

    // What a cancelled pass puts back: the path field as it was before the picker's choice (for a
    // file named some other way, the path of the file analysed before), and g_selectedPath.
    memcpy(previousPath, g_selectedPath, sizeof(previousPath));
    memcpy(previousField, g_haveFieldBeforeChoice ? g_fieldBeforeChoice : g_selectedPath, sizeof(previousField));
    g_haveFieldBeforeChoice = FALSE;
    GetDlgItemTextW(dialog, IDC_PATH, g_selectedPath, MAX_PATH);
    VerifyBeforePass(dialog);

    file = CreateFileW(g_selectedPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ReportPassFailure(dialog, GetLastError());
        return;
    }
    // The full 64-bit size: a file of 4 GiB or more is analysed whole, not modulo 2^32.
    fileSize.QuadPart = 0;
    if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0) {
        error = GetLastError();
        CloseHandle(file);
        ReportPassFailure(dialog, error != 0 ? error : ERROR_INVALID_PARAMETER);
        return;
    }

    if (!ObtainBlock(heap, (ULONGLONG)fileSize.QuadPart, g_pieceSize, &block, &blockSize, &streamed, &error)) {
        CloseHandle(file);
        ReportPassFailure(dialog, error);
        return;
    }
    shared = (PASS_SHARED*)HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(PASS_SHARED));
    if (shared == NULL) {
        error = GetLastError();
        HeapFree(heap, 0, block);
        CloseHandle(file);
        ReportPassFailure(dialog, error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    shared->references = 1;
    shared->file = file;
    shared->block = block;
    shared->blockSize = blockSize;
    shared->streamed = streamed;
    shared->length = (ULONGLONG)fileSize.QuadPart;
    shared->pieceSize = g_pieceSize;
    shared->leadLimit = (ULONGLONG)g_pieceSize * STREAM_PIECES;

    if (!StartPass(shared, &error)) {
        if (shared->finished != NULL)
            WaitForSingleObject(shared->finished, CANCEL_WAIT_MS);
        ReleasePass(shared);
        ReportPassFailure(dialog, error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY);
        return;
    }

    EnableWindow(dialog, FALSE);
    previousCursor = SetCursor(LoadCursorW(NULL, IDC_WAIT));
    outcome = WaitForPass(dialog, shared, &quitCode);
    SetCursor(previousCursor);

    if (outcome != PASS_FINISHED) {
        // The workers leave their current piece at once; a reader stuck in a read is left to
        // give the block back when its read returns.
        InterlockedExchange(&shared->cancelled, 1);
        WakeWorkers(shared);
        SetEvent(shared->roomFreed);
        WaitForSingleObject(shared->finished, CANCEL_WAIT_MS);
        ReleasePass(shared);
        // Everything is as before Select: the chosen path gives way to the one shown before.
        memcpy(g_selectedPath, previousPath, sizeof(previousPath));
        SetDlgItemTextW(dialog, IDC_PATH, previousField);
        VerifyAfterPass(dialog, VERIFY_PASS_CANCELLED);
        if (outcome == PASS_QUIT)
            PostQuitMessage(quitCode);  // the quit belongs to the program's own loop
        return;
    }

    if (shared->readError != 0) {
        ReportPassFailure(dialog, shared->readError);
    } else {
        ShowPassResults(dialog, shared);
        VerifyAfterPass(dialog, VERIFY_PASS_FINISHED);
    }
    ReleasePass(shared);
}
