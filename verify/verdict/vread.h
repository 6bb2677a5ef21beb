// The verification read: one more read of the analysed file, on a worker of its own, for the
// verification-only digests that the lists or the clipboard ask of it. It touches no window: it
// hands what it computed back to the window thread in one message, as the list workers do.
#pragma once

#include "win32.h"

#include "analysis/vdigests.h"
#include "verify/expect/lists.h"

// Posted to the main dialog (WM_VERIFY_SUMS_READ) with wParam the pass's number and lParam the
// VREAD_JOB, which VerifyOnSumsRead takes over.
#define VERIFY_POST_VREAD 4

typedef struct VREAD_JOB {
    int post;                     // VERIFY_POST_VREAD
    LONG generation;
    HWND dialog;
    WCHAR path[MAX_PATH];
    ULONGLONG size;               // the file as the pass found it: its bytes and last-write time
    FILETIME written;
    volatile LONG asked;          // which of g_vdigests to compute, a bit each, and VREAD_TAKEN
                                  // once the worker has taken them: more may be asked until then
    HANDLE listsRead;             // set once the lists are read; the worker waits for it at most
                                  // VREAD_WAIT_MS before it takes what is asked
    BOOL wanted[VDIGEST_COUNT];   // what it took: which of g_vdigests it computed
    BYTE digests[VDIGEST_COUNT][VDIGEST_MAX_BYTES];
    DWORD error;                  // 0, or why the file could not be read
    BOOL cancelled;               // a new pass made the read pointless: it stopped
    BOOL changed;                 // its size or last-write time are not the pass's
} VREAD_JOB;

#define VREAD_TAKEN ((LONG)0x40000000)
// As long as the listing of a folder may take: a list that does not answer holds the read no longer.
#define VREAD_WAIT_MS 800

// Starts the worker for job (on the process heap, its event made), or gives FALSE (the job is then
// still the caller's).
BOOL StartVerificationRead(VREAD_JOB* job);

// Asks a running job for one more digest: TRUE when the worker had not yet taken what is asked.
BOOL AskVerificationRead(VREAD_JOB* job, int index);

// Gives back a job that is back, or that never started, and its event.
void FreeVerificationRead(VREAD_JOB* job);

// The pass whose file the reads are for: a read of another pass stops at its next piece.
void SetVerificationReadGeneration(LONG generation);
