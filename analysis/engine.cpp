// The pass engine: a reader opens the file and streams it through a ring of pieces, and one worker
// for each row of the table of data analysers takes every piece once it is filled. The ring is
// never larger than the file (or a small one for a file that says it is empty), nor than a few
// pieces, so a pass holds the same memory whatever the file's size. The open and the size query
// are the reader's too, so that the window never waits on a file system that does not answer.
#include "analysis/engine.h"

#include <atomic>
#include <cstring>
#include <new>

#include "analysis/vdigests.h"

// The file is read in pieces of this size; each worker takes one piece at a time, and a piece
// leaves the ring only once every worker is done with it.
#define DEFAULT_PIECE_SIZE (8u << 20)
// A piece is filled by reads of a step that follows the medium, so that the count of bytes read
// moves at least every 100 ms and every MiB: it starts small, doubles after a read that was quick
// and halves after one that was slow. A slow read that a smaller one does not make quicker waits
// on the file system's answer, not on the bytes: there the steps stay as large as they may be.
#define READ_STEP_FIRST (32u << 10)
#define READ_STEP_LEAST (4u << 10)
#define READ_STEP_MOST (1u << 20)
#define READ_STEP_QUICK_MS 25
#define READ_STEP_SLOW_MS 50
// How long a cancelled pass waits for its workers to leave their current piece.
#define CANCEL_WAIT_MS 2000
// What a worker that has ended counts as having taken: it holds nothing back from the ring.
#define CONSUMED_ALL 0x7FFFFFFFFFFFFFFFull
// The ring of a file whose size is smaller than this (a pseudo-file that says 0 bytes, a file that
// grows) is of this size, never larger than the usual ring.
#define SMALLEST_RING (64u << 10)

static DWORD g_pieceSize = DEFAULT_PIECE_SIZE;

typedef struct tagPASS_WORKER {
    ANALYSIS_PASS* pass;
    int row;                            // its row of g_dataAnalysers
    HANDLE moreData;                    // auto-reset: the reader has filled more
    std::atomic<ULONGLONG> consumed;    // the bytes it is done with
} PASS_WORKER;

// Everything the window thread, the reader and the workers share. It goes, with the ring and the
// file, when the last of them lets go, so that a reader stuck in a read can be abandoned.
struct tagANALYSIS_PASS {
    std::atomic<LONG> references;
    // Both counts are set in full before the first thread starts: none that ends early (an
    // analyser failing at its start) can take them to zero while others have yet to end.
    std::atomic<LONG> threadsRunning;   // the reader and the workers
    std::atomic<LONG> workersRunning;
    HANDLE finished;                    // manual-reset: the last thread has ended
    HANDLE workersEnded;                // manual-reset: the last worker has ended
    HANDLE roomFreed;                   // auto-reset: a worker is done with a piece
    WCHAR path[MAX_PATH];
    // The reader's alone: the file from its open until it is read, the ring from the size on
    // (freed with the pass, as workers read it until they end).
    HANDLE file;
    BYTE* ring;
    ULONGLONG ringSize;                 // set before the first piece is counted in filled
    DWORD pieceSize;
    std::atomic<BOOL> opened;           // the file is open and its size known
    std::atomic<ULONGLONG> length;      // the size the file gave when opened
    std::atomic<ULONGLONG> filled;      // bytes the workers may take, a piece at a time; final
                                        // once readEnded is set
    std::atomic<ULONGLONG> bytesRead;   // bytes read so far, after every read: the progress
    std::atomic<BOOL> readEnded;
    std::atomic<BOOL> cancelled;
    PASS_WORKER workers[PASS_WORKERS];
    // What the verification-only worker is to compute: decided by the caller while the pass runs
    // (DecidePassVdigests), or at its start; the worker waits for it at most PASS_DECIDE_WAIT_MS.
    HANDLE vdigestsDecided;             // manual-reset
    std::atomic<LONG> vdigestMask;
    // Each part is written by its one thread before that thread ends: the reader's before
    // readEnded is set, a worker's status and text before it counts itself out.
    PASS_OUTCOME outcome;
};

#define PASS_THREADS (PASS_WORKERS + 1)
// As long as a listing of a folder may take.
#define PASS_DECIDE_WAIT_MS 800
#define PASS_VDIGESTS_TAKEN ((LONG)0x40000000)

void SetPassPieceSize(DWORD bytes)
{
    g_pieceSize = bytes != 0 ? bytes : DEFAULT_PIECE_SIZE;
}

DWORD GetPassPieceSize(void)
{
    return g_pieceSize;
}

static void FreePass(ANALYSIS_PASS* pass)
{
    HANDLE handles[4] = {pass->finished, pass->workersEnded, pass->roomFreed, pass->vdigestsDecided};
    int i;

    for (i = 0; i < PASS_WORKERS; i++) {
        if (pass->workers[i].moreData != NULL)
            CloseHandle(pass->workers[i].moreData);
    }
    for (i = 0; i < 4; i++) {
        if (handles[i] != NULL)
            CloseHandle(handles[i]);
    }
    if (pass->ring != NULL)
        HeapFree(GetProcessHeap(), 0, pass->ring);
    if (pass->file != INVALID_HANDLE_VALUE)
        CloseHandle(pass->file);
    delete pass;
}

void ReleasePass(ANALYSIS_PASS* pass)
{
    if (pass->references.fetch_sub(1) == 1)
        FreePass(pass);
}

static void WakeWorkers(ANALYSIS_PASS* pass)
{
    int i;

    for (i = 0; i < PASS_WORKERS; i++)
        SetEvent(pass->workers[i].moreData);
}

// The least that every worker still at work has taken: what the ring can give up, and what the
// progress dialog shows as analysed.
static ULONGLONG LeastConsumed(ANALYSIS_PASS* pass)
{
    ULONGLONG least = CONSUMED_ALL;
    int i;

    for (i = 0; i < PASS_WORKERS; i++) {
        ULONGLONG consumed = pass->workers[i].consumed.load();
        if (consumed < least)
            least = consumed;
    }
    return least;
}

static BYTE* PieceAt(ANALYSIS_PASS* pass, ULONGLONG offset)
{
    return pass->ring + (SIZE_T)(offset % pass->ringSize);
}

// The last thread to end sets the finished event; then it lets go of the pass.
static void EndThread(ANALYSIS_PASS* pass, BOOL worker)
{
    if (worker && pass->workersRunning.fetch_sub(1) == 1)
        SetEvent(pass->workersEnded);
    if (pass->threadsRunning.fetch_sub(1) == 1)
        SetEvent(pass->finished);
    ReleasePass(pass);
}

// The error of the call that just failed; never 0, which would read as success.
static DWORD LastErrorOr(DWORD otherwise)
{
    DWORD error = GetLastError();
    return error != 0 ? error : otherwise;
}

// Opens the file, takes its size and gets the ring; 0, or the error of the step that failed.
static DWORD OpenForReading(ANALYSIS_PASS* pass)
{
    LARGE_INTEGER size;
    ULONGLONG ringSize = (ULONGLONG)pass->pieceSize * PASS_RING_PIECES;

    pass->file = CreateFileW(pass->path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             NULL);
    if (pass->file == INVALID_HANDLE_VALUE)
        return LastErrorOr(ERROR_FILE_NOT_FOUND);
    // The full 64-bit size: a file of 4 GiB or more is analysed whole, not modulo 2^32. It only
    // sizes the ring and the progress: the file is read until a read gives nothing.
    size.QuadPart = 0;
    if (!GetFileSizeEx(pass->file, &size))
        return LastErrorOr(ERROR_INVALID_PARAMETER);
    if (size.QuadPart < 0)
        return ERROR_INVALID_PARAMETER;
    if ((ULONGLONG)size.QuadPart < ringSize)
        ringSize = (ULONGLONG)size.QuadPart > SMALLEST_RING ? (ULONGLONG)size.QuadPart : SMALLEST_RING;
    if (ringSize > (ULONGLONG)pass->pieceSize * PASS_RING_PIECES)
        ringSize = (ULONGLONG)pass->pieceSize * PASS_RING_PIECES;
    pass->ringSize = ringSize;
    pass->ring = (BYTE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)ringSize);
    if (pass->ring == NULL)
        return LastErrorOr(ERROR_NOT_ENOUGH_MEMORY);
    // What the file was as it was opened: a later read of it (the verification's) tells by this
    // and the size whether it is still the file the results are of.
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(pass->path, GetFileExInfoStandard, &data))
            pass->outcome.written = data.ftLastWriteTime;
    }
    pass->length.store((ULONGLONG)size.QuadPart);
    pass->opened.store(TRUE);
    return 0;
}

// The step of the reads that fill a piece, and what the reads before told of the medium; the
// reader's alone.
typedef struct tagREAD_STEPS {
    DWORD step;
    DWORD lastStep;
    DWORD lastMs;
    BOOL waitBound;     // a smaller read was no quicker: the answer, not the bytes, takes the time
} READ_STEPS;

static void NextReadStep(READ_STEPS* steps, DWORD got, DWORD ms)
{
    DWORD step = steps->step;

    if (got < step) {
        // A short read says nothing of the medium's speed.
    } else if (ms <= READ_STEP_QUICK_MS) {
        steps->waitBound = FALSE;
        if (step < READ_STEP_MOST)
            step *= 2;
    } else if (ms > READ_STEP_SLOW_MS && !steps->waitBound) {
        if (steps->lastStep == step * 2 && ms > steps->lastMs * 3 / 4) {
            // Half the bytes took about as long: back to the most a step may be.
            steps->waitBound = TRUE;
            step = READ_STEP_MOST;
        } else if (step > READ_STEP_LEAST) {
            step /= 2;
        }
    }
    steps->lastStep = steps->step;
    steps->lastMs = ms;
    steps->step = step;
}

// The reader: opens the file, then fills the ring piece by piece and tells the workers after each,
// until a read gives no bytes (the end, wherever it is now), a read fails or the pass is cancelled.
// A read that gives fewer bytes than asked is no end: Windows' ReadFile may, before the end.
static DWORD WINAPI ReadPieces(LPVOID parameter)
{
    ANALYSIS_PASS* pass = (ANALYSIS_PASS*)parameter;
    ULONGLONG offset = 0;
    DWORD error = OpenForReading(pass);
    READ_STEPS steps;
    BOOL ended = FALSE;

    memset(&steps, 0, sizeof(steps));
    steps.step = READ_STEP_FIRST;
    if (error != 0)
        pass->outcome.readError = error;
    while (error == 0 && !ended && !pass->cancelled.load()) {
        ULONGLONG toRingEnd = pass->ringSize - offset % pass->ringSize;
        DWORD ask = toRingEnd < pass->pieceSize ? (DWORD)toRingEnd : pass->pieceSize;
        DWORD put = 0;

        // A piece waits until every worker is done with the one it replaces. The read thus keeps
        // no further ahead of the slowest worker than the ring, and what the workers take is
        // still in the processor's caches.
        while (!pass->cancelled.load() && LeastConsumed(pass) + pass->ringSize < offset + ask)
            WaitForSingleObject(pass->roomFreed, INFINITE);
        if (pass->cancelled.load())
            break;

        while (put < ask && !pass->cancelled.load()) {
            DWORD want = ask - put < steps.step ? ask - put : steps.step;
            DWORD got = 0;
            DWORD began = GetTickCount();
            if (!ReadFile(pass->file, PieceAt(pass, offset + put), want, &got, NULL)) {
                pass->outcome.readError = LastErrorOr(ERROR_READ_FAULT);
                error = pass->outcome.readError;
                break;
            }
            if (got == 0) {
                ended = TRUE;
                break;
            }
            put += got;
            pass->bytesRead.store(offset + put);
            if (want == steps.step)
                NextReadStep(&steps, got, GetTickCount() - began);
        }
        // The workers hear of a piece once it is filled, or of what the end of the file, a failed
        // read or a cancel left of it.
        if (put > 0) {
            offset += put;
            pass->filled.store(offset);
            WakeWorkers(pass);
        }
    }
    // The file is given back as soon as it is read (or the open that hung has returned), before
    // anyone can see the read end.
    if (pass->file != INVALID_HANDLE_VALUE)
        CloseHandle(pass->file);
    pass->file = INVALID_HANDLE_VALUE;
    pass->outcome.bytesRead = offset;
    pass->readEnded.store(TRUE);
    WakeWorkers(pass);
    EndThread(pass, FALSE);
    return 0;
}

// What a worker that has taken `taken` bytes finds next: a piece to take (its size in step: at most
// a piece, and never past the ring's end, where the reader wraps), the end of the read with all
// taken, or nothing yet, after waiting for the reader to say there is more.
#define PIECE_READY 0
#define PIECE_ALL_READ 1
#define PIECE_WAITED 2

static int NextPiece(ANALYSIS_PASS* pass, PASS_WORKER* worker, ULONGLONG taken, ULONGLONG* step)
{
    // The end of the read is looked at before the count, so that a count read after it is final.
    BOOL ended = pass->readEnded.load();
    ULONGLONG filled = pass->filled.load();

    if (taken < filled) {
        ULONGLONG toRingEnd = pass->ringSize - taken % pass->ringSize;
        *step = filled - taken < toRingEnd ? filled - taken : toRingEnd;
        if (*step > pass->pieceSize)
            *step = pass->pieceSize;
        return PIECE_READY;
    }
    if (ended)
        return PIECE_ALL_READ;
    WaitForSingleObject(worker->moreData, INFINITE);
    return PIECE_WAITED;
}

// A piece taken: the reader may fill its room again.
static void PieceTaken(ANALYSIS_PASS* pass, PASS_WORKER* worker, ULONGLONG* taken, ULONGLONG step)
{
    *taken += step;
    worker->consumed.store(*taken);
    SetEvent(pass->roomFreed);
}

// A worker: takes each piece once the reader has filled it, until the read has ended and all is
// taken, or the pass is cancelled, and leaves its status and text in the outcome.
static DWORD WINAPI AnalysePieces(LPVOID parameter)
{
    PASS_WORKER* worker = (PASS_WORKER*)parameter;
    ANALYSIS_PASS* pass = worker->pass;
    const DATA_ANALYSER* analyser = &g_dataAnalysers[worker->row];
    ANALYSER_STATE state;
    ULONGLONG taken = 0;
    BOOL readAll = FALSE;
    DWORD status = BeginAnalyser(analyser, &state);

    while (status == 0 && !pass->cancelled.load()) {
        ULONGLONG step;
        const int next = NextPiece(pass, worker, taken, &step);
        if (next == PIECE_READY) {
            status = StepAnalyser(analyser, &state, PieceAt(pass, taken), (SIZE_T)step);
            PieceTaken(pass, worker, &taken, step);
        } else if (next == PIECE_ALL_READ) {
            readAll = TRUE;
            break;
        }
    }

    if (status == 0) {
        // The reader's error is its to write until the read has ended, and then final.
        if (readAll && pass->outcome.readError == 0) {
            status = FinishAnalyser(analyser, &state, pass->outcome.text[worker->row], DIGEST_TEXT_SIZE);
        } else {
            // A cancelled pass stopped short of the file's end as a failed read does.
            AbandonAnalyser(analyser, &state);
            status = readAll ? pass->outcome.readError : ERROR_READ_FAULT;
        }
    }
    pass->outcome.status[worker->row] = status;
    // A worker that stopped early holds no piece back from the ring.
    worker->consumed.store(CONSUMED_ALL);
    SetEvent(pass->roomFreed);
    EndThread(pass, TRUE);
    return 0;
}

// The verification-only worker: once the caller has said which of g_vdigests it wants (or has had
// as long as a listing may take), takes each piece as the analysers do, through each of them. With
// nothing wanted it ends at once and holds nothing back.
static DWORD WINAPI DigestPieces(LPVOID parameter)
{
    PASS_WORKER* worker = (PASS_WORKER*)parameter;
    ANALYSIS_PASS* pass = worker->pass;
    VDIGEST_STATE states[VDIGEST_COUNT];
    ULONGLONG taken = 0;
    BOOL readAll = FALSE;
    LONG mask;
    int i;

    WaitForSingleObject(pass->vdigestsDecided, PASS_DECIDE_WAIT_MS);
    // What is decided later than that comes too late for this pass.
    mask = pass->vdigestMask.exchange(PASS_VDIGESTS_TAKEN);
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if ((mask & (1L << i)) != 0)
            g_vdigests[i].begin(&states[i]);
    }
    while (mask != 0 && !pass->cancelled.load()) {
        ULONGLONG step;
        const int next = NextPiece(pass, worker, taken, &step);
        if (next == PIECE_READY) {
            for (i = 0; i < VDIGEST_COUNT; i++) {
                if ((mask & (1L << i)) != 0)
                    g_vdigests[i].step(&states[i], PieceAt(pass, taken), (SIZE_T)step);
            }
            PieceTaken(pass, worker, &taken, step);
        } else if (next == PIECE_ALL_READ) {
            readAll = TRUE;
            break;
        }
    }
    if (readAll && pass->outcome.readError == 0) {
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if ((mask & (1L << i)) != 0 &&
                g_vdigests[i].finishBytes(&states[i], pass->outcome.vdigests[i], VDIGEST_MAX_BYTES) == 0)
                pass->outcome.vdigestMask |= 1L << i;
        }
    }
    worker->consumed.store(CONSUMED_ALL);
    SetEvent(pass->roomFreed);
    EndThread(pass, TRUE);
    return 0;
}

// Stops a pass that could not start all of its threads (the reader, then the workers): those that
// run see the cancel and end, and the counts drop by those that never started.
static void AbandonStart(ANALYSIS_PASS* pass, int started)
{
    LONG threadsMissing = PASS_THREADS - started;
    LONG workersMissing = started == 0 ? PASS_WORKERS : threadsMissing;

    pass->cancelled.store(TRUE);
    WakeWorkers(pass);
    SetEvent(pass->roomFreed);
    if (workersMissing > 0 && pass->workersRunning.fetch_sub(workersMissing) == workersMissing)
        SetEvent(pass->workersEnded);
    if (pass->threadsRunning.fetch_sub(threadsMissing) == threadsMissing)
        SetEvent(pass->finished);
    pass->references.fetch_sub(threadsMissing);
    WaitForSingleObject(pass->workersEnded, CANCEL_WAIT_MS);
    ReleasePass(pass);
}

ANALYSIS_PASS* StartPass(const WCHAR* path, DWORD* error)
{
    return StartPassDecidingLater(path, FALSE, error);
}

ANALYSIS_PASS* StartPassDecidingLater(const WCHAR* path, BOOL later, DWORD* error)
{
    ANALYSIS_PASS* pass = new (std::nothrow) ANALYSIS_PASS();
    int i;

    if (pass == NULL) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return NULL;
    }
    pass->references.store(1);
    pass->file = INVALID_HANDLE_VALUE;
    // The path as far as its end (the caller's string may be shorter than MAX_PATH).
    memcpy(pass->path, path, wcsnlen(path, MAX_PATH - 1) * sizeof(WCHAR));
    pass->pieceSize = g_pieceSize;
    pass->finished = CreateEventW(NULL, TRUE, FALSE, NULL);
    pass->workersEnded = CreateEventW(NULL, TRUE, FALSE, NULL);
    pass->roomFreed = CreateEventW(NULL, FALSE, FALSE, NULL);
    // Nothing to decide: the verification-only worker knows at once that it has nothing to do.
    pass->vdigestsDecided = CreateEventW(NULL, TRUE, !later, NULL);
    for (i = 0; i < PASS_WORKERS; i++) {
        pass->workers[i].pass = pass;
        pass->workers[i].row = i;
        pass->workers[i].moreData = CreateEventW(NULL, FALSE, FALSE, NULL);
        if (pass->workers[i].moreData == NULL)
            break;
    }
    if (pass->finished == NULL || pass->workersEnded == NULL || pass->roomFreed == NULL ||
        pass->vdigestsDecided == NULL || i < PASS_WORKERS) {
        *error = LastErrorOr(ERROR_NOT_ENOUGH_MEMORY);
        ReleasePass(pass);
        return NULL;
    }

    pass->threadsRunning.store(PASS_THREADS);
    pass->workersRunning.store(PASS_WORKERS);
    pass->references.store(1 + PASS_THREADS);
    // The reader first, so that the first piece is on its way while the workers start.
    for (i = 0; i < PASS_THREADS; i++) {
        HANDLE thread;
        if (i == 0)
            thread = CreateThread(NULL, 0, ReadPieces, pass, 0, NULL);
        else if (i - 1 < DATA_ANALYSER_COUNT)
            thread = CreateThread(NULL, 0, AnalysePieces, &pass->workers[i - 1], 0, NULL);
        else
            thread = CreateThread(NULL, 0, DigestPieces, &pass->workers[i - 1], 0, NULL);
        if (thread == NULL) {
            *error = LastErrorOr(ERROR_NOT_ENOUGH_MEMORY);
            AbandonStart(pass, i);
            return NULL;
        }
        CloseHandle(thread);
    }
    return pass;
}

// Adds to what the verification-only worker is to compute; FALSE once it has taken its decision.
BOOL AddPassVdigests(ANALYSIS_PASS* pass, LONG mask)
{
    LONG current = pass->vdigestMask.load();

    while (current != PASS_VDIGESTS_TAKEN) {
        if (pass->vdigestMask.compare_exchange_weak(current, current | mask))
            return TRUE;
    }
    return FALSE;
}

BOOL DecidePassVdigests(ANALYSIS_PASS* pass, LONG mask)
{
    const BOOL added = AddPassVdigests(pass, mask);

    SetEvent(pass->vdigestsDecided);
    return added;
}

HANDLE PassFinishedEvent(ANALYSIS_PASS* pass)
{
    return pass->finished;
}

BOOL GetPassProgress(ANALYSIS_PASS* pass, ULONGLONG* done, ULONGLONG* length)
{
    *done = pass->bytesRead.load();
    *length = pass->length.load();
    return pass->opened.load();
}

const PASS_OUTCOME* GetPassOutcome(ANALYSIS_PASS* pass)
{
    return &pass->outcome;
}

void CancelPass(ANALYSIS_PASS* pass)
{
    pass->cancelled.store(TRUE);
    WakeWorkers(pass);
    SetEvent(pass->roomFreed);
    WaitForSingleObject(pass->workersEnded, CANCEL_WAIT_MS);
}
