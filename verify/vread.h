// The verification read: one more read of the analysed file, on a worker of its own, for the
// verification-only digests that the lists or the clipboard ask of it. It touches no window: it
// hands what it computed back to the window thread in one message, as the list workers do.
#pragma once

#include "win32.h"

#include "analysis/vdigests.h"

// Posted to the main dialog (WM_VERIFY_SUMS_READ) with wParam the pass's number and lParam the
// VREAD_JOB, which VerifyOnSumsRead takes over.
#define VERIFY_POST_VREAD 3

typedef struct VREAD_JOB {
    int post;                     // VERIFY_POST_VREAD
    LONG generation;
    HWND dialog;
    WCHAR path[MAX_PATH];
    ULONGLONG size;               // the file as the pass found it: its bytes and last-write time
    FILETIME written;
    BOOL wanted[VDIGEST_COUNT];   // which of g_vdigests to compute
    BYTE digests[VDIGEST_COUNT][VDIGEST_MAX_BYTES];
    DWORD error;                  // 0, or why the file could not be read
    BOOL cancelled;               // a new pass made the read pointless: it stopped
    BOOL changed;                 // its size or last-write time are not the pass's
} VREAD_JOB;

// Starts the worker for job (on the process heap), or gives FALSE (the job is then still the
// caller's).
BOOL StartVerificationRead(VREAD_JOB* job);

// The pass whose file the reads are for: a read of another pass stops at its next piece.
void SetVerificationReadGeneration(LONG generation);
