// The verification read's worker: the file read once more, piece by piece as a pass reads it,
// through each wanted digest's begin, step and finish.
#include "verify/verdict/vread.h"

#include <string.h>

#include "analysis/analysis.h"
#include "verify/verify.h"

static volatile LONG g_currentGeneration;

void SetVerificationReadGeneration(LONG generation)
{
    InterlockedExchange(&g_currentGeneration, generation);
}

static BOOL IsCurrent(const VREAD_JOB* job)
{
    return InterlockedCompareExchange(&g_currentGeneration, 0, 0) == job->generation;
}

// The file is still what the pass found: the same size and last-write time.
static BOOL IsAsAnalysed(const VREAD_JOB* job)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    ULONGLONG size;

    if (!GetFileAttributesExW(job->path, GetFileExInfoStandard, &data))
        return FALSE;
    size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    return size == job->size && data.ftLastWriteTime.dwLowDateTime == job->written.dwLowDateTime &&
           data.ftLastWriteTime.dwHighDateTime == job->written.dwHighDateTime;
}

static void ReadAndDigest(VREAD_JOB* job)
{
    static const DWORD smallest = 64u << 10;
    VDIGEST_STATE states[VDIGEST_COUNT];
    DWORD pieceSize = GetPassPieceSize();
    ULONGLONG total = 0;
    HANDLE file;
    BYTE* piece;
    int i;

    // The lists still being read may ask for more: what is asked is taken once they are in, or
    // once they have had as long as a listing may take.
    if (job->listsRead != NULL)
        WaitForSingleObject(job->listsRead, VREAD_WAIT_MS);
    for (;;) {
        LONG asked = job->asked;
        if (InterlockedCompareExchange(&job->asked, asked | VREAD_TAKEN, asked) == asked) {
            for (i = 0; i < VDIGEST_COUNT; i++)
                job->wanted[i] = (asked & (1L << i)) != 0;
            break;
        }
    }
    if (!IsCurrent(job)) {
        job->cancelled = TRUE;
        return;
    }
    if (!IsAsAnalysed(job)) {
        job->changed = TRUE;
        return;
    }
    file = CreateFileW(job->path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        job->error = GetLastError() != 0 ? GetLastError() : ERROR_FILE_NOT_FOUND;
        return;
    }
    // A file smaller than a piece needs no buffer of a piece.
    if (job->size < pieceSize)
        pieceSize = job->size > smallest ? (DWORD)job->size : smallest;
    piece = (BYTE*)HeapAlloc(GetProcessHeap(), 0, pieceSize);
    if (piece == NULL) {
        CloseHandle(file);
        job->error = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if (job->wanted[i])
            g_vdigests[i].begin(&states[i]);
    }
    for (;;) {
        DWORD got = 0;
        if (!IsCurrent(job)) {
            job->cancelled = TRUE;
            break;
        }
        if (!ReadFile(file, piece, pieceSize, &got, NULL)) {
            job->error = GetLastError() != 0 ? GetLastError() : ERROR_READ_FAULT;
            break;
        }
        if (got == 0)
            break;
        total += got;
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if (job->wanted[i])
                g_vdigests[i].step(&states[i], piece, got);
        }
    }
    CloseHandle(file);
    HeapFree(GetProcessHeap(), 0, piece);
    if (job->error != 0 || job->cancelled)
        return;
    // Changed while it was read, or before: then these digests are of another file.
    if (total != job->size || !IsAsAnalysed(job)) {
        job->changed = TRUE;
        return;
    }
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if (job->wanted[i])
            g_vdigests[i].finishBytes(&states[i], job->digests[i], VDIGEST_MAX_BYTES);
    }
}

static DWORD WINAPI ReadForVerification(LPVOID parameter)
{
    VREAD_JOB* job = (VREAD_JOB*)parameter;

    ReadAndDigest(job);
    if (!PostMessageW(job->dialog, WM_VERIFY_SUMS_READ, (WPARAM)job->generation, (LPARAM)job))
        FreeVerificationRead(job);
    return 0;
}

BOOL StartVerificationRead(VREAD_JOB* job)
{
    HANDLE thread;

    job->listsRead = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (job->listsRead == NULL)
        return FALSE;
    thread = CreateThread(NULL, 0, ReadForVerification, job, 0, NULL);
    if (thread == NULL) {
        CloseHandle(job->listsRead);
        job->listsRead = NULL;
        return FALSE;
    }
    CloseHandle(thread);
    return TRUE;
}

BOOL AskVerificationRead(VREAD_JOB* job, int index)
{
    for (;;) {
        LONG asked = job->asked;
        if ((asked & VREAD_TAKEN) != 0)
            return FALSE;
        if (InterlockedCompareExchange(&job->asked, asked | (1L << index), asked) == asked)
            return TRUE;
    }
}

void FreeVerificationRead(VREAD_JOB* job)
{
    if (job->listsRead != NULL)
        CloseHandle(job->listsRead);
    HeapFree(GetProcessHeap(), 0, job);
}
