// The judging of the verdict: every digest expected of the analysed file, copied or in a list
// beside it, against the results the fields show and the verification-only digests, giving the
// verdicts that the marks and the line say. It reads what it is given, never the coordination's
// own state, and touches no window.
#pragma once

#include "win32.h"

#include "analysis/vdigests.h"
#include "verify/expect/lists.h"
#include "verify/expect/sums.h"

// The source of an expected digest: 0 is the clipboard, 1 + i the list in slot i of the finding.
#define SOURCE_CLIPBOARD 0

// Where each picked list stands.
#define SLOT_PENDING 0    // its worker reads it
#define SLOT_READ 1       // read (or found unreadable, which says nothing)
#define SLOT_SILENT 2     // an earlier pass's worker still waits on it: not read again meanwhile
#define SLOT_LARGE 3      // over the size limit: not read

// Where each verification-only digest of the file stands, as the verification read gives them.
#define VDIGEST_UNASKED 0  // not computed (yet)
#define VDIGEST_READING 1  // the read running computes it
#define VDIGEST_DONE 2     // computed: its value is known
#define VDIGEST_FAILED 3   // the read could not give it (the file changed, or could not be read)

// What is expected of the analysed file and what is known of it, as the verdict is drawn: the
// judging and the words read this alone, never the coordination's own state.
typedef struct VERDICT_KNOWN {
    const WCHAR* name;                   // the file's own name
    const EXPECTED_DIGEST* copied;       // the digests read from the clipboard
    int copiedCount;
    const LIST_FINDING* finding;         // the listing of the file's folder, or NULL until it is back
    const LIST_READING* const* lists;    // LIST_READ_MAX of them, in the finding's slots, NULL for
                                         // one not read (yet)
    const int* slotState;                // LIST_READ_MAX, where each list stands (SLOT_...)
    BOOL folderSilent;                   // an earlier pass's listing of the folder still waits
    const FILE_SIGNING* fileSigning;     // the file's own signature, once checked, else NULL
    BOOL fileSigningPending;             // its check runs: it has read fed of length bytes
    ULONGLONG signingFed;
    ULONGLONG signingLength;
    const int* vdigestState;             // VDIGEST_COUNT, each verification-only digest's (VDIGEST_...)
    const BYTE (*vdigestValue)[VDIGEST_MAX_BYTES];  // and its value, once VDIGEST_DONE
    BOOL vreadChanged;                   // the verification read found the file changed
    BOOL vreadFailed;                    // or could not read it
} VERDICT_KNOWN;

typedef struct VERDICT {
    const VERIFY_ROW* row;     // the shown row it is of, or NULL for a verification-only digest
    const VDIGEST* vdigest;    // that digest, else NULL
    int source;
    BOOL differs;
    const char* named;   // the name the list's line gives, when not the file's own (UTF-8), or NULL
} VERDICT;

#define VERDICT_MAX 64

// A digest nothing named, of a length that no row's result matches: never a difference (it may
// be of another algorithm of that length), but said: "the 128-digit digest for NAME in CHECKSUMS
// matches none of SHA-512".
typedef struct UNMATCHED {
    int source;
    DWORD size;
} UNMATCHED;

typedef struct ROW_RESULT {
    const VERIFY_ROW* row;
    int order;       // its place in the dialog, top to bottom
    BOOL have;       // the field shows a result
    BYTE value[VERIFY_DIGEST_MAX];
    DWORD size;
} ROW_RESULT;

typedef struct VERDICT_SET {
    VERDICT verdicts[VERDICT_MAX];
    int count;
    UNMATCHED unmatched[VERDICT_MAX];
    int unmatchedCount;
    BOOL wanted[VDIGEST_COUNT];   // verification-only digests that a verdict waits for
} VERDICT_SET;

// Judges every expected digest, the copied ones first and then each list's, against results (the
// rows in the dialog's order), and settles the verdicts into set, which it clears first. What the
// verdicts wait for of the verification-only digests goes in set->wanted.
void JudgeVerdicts(const VERDICT_KNOWN* known, VERDICT_SET* set, const ROW_RESULT* results, int resultCount);

// A list whose signature the verifier found BAD: nothing it gives counts as a match.
BOOL SourceIsBad(const VERDICT_KNOWN* known, int source);

// A row's mark.
#define MARK_NONE 0       // nothing was expected of it
#define MARK_MATCH 1      // every expected digest that decides equals its result
#define MARK_DIFFERS 2    // one differs, or comes from a list with a BAD signature
#define MARK_SEALED 3     // a match, from a list whose good signature is by a certified key
int MarkOf(const VERDICT_KNOWN* known, const VERDICT_SET* set, const VERIFY_ROW* row);
