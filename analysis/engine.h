// The pass engine: a reader that opens a file and streams it through a ring of pieces, and one
// worker per data analyser that follows it. It knows no window; the command that starts it waits on
// its finished event, asks how far it has come, and reads its outcome once it is finished.
#pragma once

#include "analysis/analysis.h"
#include "analysis/vdigests.h"

// The ring holds this many pieces, or the whole file when it is smaller.
#define PASS_RING_PIECES 8
// The analysers' workers and the one for the verification-only digests.
#define PASS_WORKERS (DATA_ANALYSER_COUNT + 1)

typedef struct tagANALYSIS_PASS ANALYSIS_PASS;

// What a finished pass found, row by row of g_dataAnalysers.
typedef struct tagPASS_OUTCOME {
    ULONGLONG bytesRead;                            // what the analysers took: every byte read
                                                    // until a read gave none, whatever the size
                                                    // said (a file that grew or shrank meanwhile,
                                                    // a pseudo-file that says it is empty)
    FILETIME written;                               // the file's last-write time as it was
                                                    // opened (0 when it could not be taken)
    DWORD readError;                                // 0, or why the file could not be opened,
                                                    // sized or read (the pass then failed)
    DWORD status[DATA_ANALYSER_COUNT];              // 0, or the error that stopped that analyser
    WCHAR text[DATA_ANALYSER_COUNT][DIGEST_TEXT_SIZE];  // its text where its status is 0
    LONG vdigestMask;                               // the verification-only digests computed,
    BYTE vdigests[VDIGEST_COUNT][VDIGEST_MAX_BYTES]; // a bit each of g_vdigests, and their bytes
} PASS_OUTCOME;

// Starts the reader and the workers over the file at a path (SetPassPieceSize sets the size of its
// reads); the reader opens it. NULL, with the error, when it could not start; then nothing of it is
// left running.
ANALYSIS_PASS* StartPass(const WCHAR* path, DWORD* error);

// The same with the verification-only digests decided later, while the pass runs: the pass's
// worker for them waits for DecidePassVdigests at most as long as a listing may take (the ring
// filling meanwhile), then takes what is decided. StartPass decides none at once.
ANALYSIS_PASS* StartPassDecidingLater(const WCHAR* path, BOOL later, DWORD* error);

// Which of g_vdigests the pass is to compute, a bit each, added to what was asked before;
// FALSE when it comes too late (the worker has taken its decision: none then). AddPassVdigests
// asks for more while the decision is still to come; the worker, should it wait no longer, takes
// what was added by then.
BOOL AddPassVdigests(ANALYSIS_PASS* pass, LONG mask);
BOOL DecidePassVdigests(ANALYSIS_PASS* pass, LONG mask);

// Manual-reset, set once the reader and every worker have ended.
HANDLE PassFinishedEvent(ANALYSIS_PASS* pass);

// The bytes read so far (counted after every read, which on a slow medium are small ones), and
// the size the file gave; FALSE (and both 0) while the file is still being opened.
BOOL GetPassProgress(ANALYSIS_PASS* pass, ULONGLONG* done, ULONGLONG* length);

// The outcome, for a pass whose finished event is set.
const PASS_OUTCOME* GetPassOutcome(ANALYSIS_PASS* pass);

// Tells the reader and the workers to stop, and waits a moment for the workers to leave their
// current piece. A reader stuck in the open or a read is left to end when that call returns; it
// then gives back the file and, with the last reference, the ring.
void CancelPass(ANALYSIS_PASS* pass);

// Lets go of the pass; what the reader or a worker still holds goes when the last of them ends.
void ReleasePass(ANALYSIS_PASS* pass);
