// The lists of digests beside the analysed file: which names are lists (the table of name rules),
// the worker that lists the folder and picks the lists, and the workers that read them. None of
// them touches a window: each hands what it found back to the window thread in one message.
#pragma once

#include "win32.h"

#include "openpgp.h"
#include "verify/expect/sums.h"

// Posted to the main dialog by the workers: wParam is the pass's number, lParam a LIST_FINDING, a
// LIST_READING or a FILE_SIGNING (its first member says which), which VerifyOnSumsRead takes
// over; or 0 while the file's signature is checked, to have the line say how far it has come.
#define VERIFY_POST_FOUND 1
#define VERIFY_POST_READ 2
#define VERIFY_POST_SIGNED 3
#define VERIFY_POST_VREAD 4   // the verification read's job (verify/verdict/vread.h)

// At most this many lists are read for one file, each of at most LIST_FILE_MAX bytes.
#define LIST_READ_MAX 8
#define LIST_FILE_MAX (1u << 20)

// What a name rule says of a folder's entry: the algorithm its name implies (0 for none), whether
// the list is the analysed file's own (NAME.sha256: a digest alone on its line counts) and
// whether it is an SFV file.
typedef struct LIST_NAME {
    VERIFY_ID algorithm;
    BOOL ownFile;
    BOOL sfv;
} LIST_NAME;

// TRUE when one rule of the table takes the entry (case aside) as a list for the file named
// fileName, with what that rule says of it.
BOOL MatchListName(const WCHAR* entry, const WCHAR* fileName, LIST_NAME* kind);

// One list picked from the folder.
typedef struct LIST_SLOT {
    WCHAR name[MAX_PATH];
    LIST_NAME kind;
    FILETIME written;
    int shared;       // how many characters of its name begin as the file's own does
    BOOL large;       // over LIST_FILE_MAX: not read
    WCHAR signature[MAX_PATH];   // its detached signature beside it (LIST.sign, .gpg, .asc, .sig), or empty
} LIST_SLOT;

// The listing of the analysed file's folder: what the worker was given and what it picked,
// best first.
typedef struct LIST_FINDING {
    int post;                 // VERIFY_POST_FOUND
    LONG generation;
    HWND dialog;
    WCHAR folder[MAX_PATH];   // the analysed file's folder, separator included
    WCHAR name[MAX_PATH];     // its own name
    int count;
    LIST_SLOT lists[LIST_READ_MAX];
    int unread;               // lists found beyond the LIST_READ_MAX best
    BOOL cut;                 // the listing stopped at its bound, before the folder's end
    WCHAR fileSignature[MAX_PATH];   // the analysed file's own signature (NAME.sig, .asc, .gpg), or empty
} LIST_FINDING;

// What was made of the OpenPGP signature of a list or of the file: none looked for, a check that
// could not be made (error: the bytes were no signature, the check was given up, the keyring
// could not be read; ERROR_NOT_SUPPORTED where there is no OpenPGP implementation), or what the
// verifier said of each signature.
typedef struct SIGNATURE_OUTCOME {
    BOOL tried;
    BOOL clearSigned;         // the signature is inside the list
    DWORD error;
    OPENPGP_CHECK check;      // its signedText already given back
} SIGNATURE_OUTCOME;

// The reading of one list: what its worker was given and the expected digests for the file.
typedef struct LIST_READING {
    int post;                 // VERIFY_POST_READ
    LONG generation;
    HWND dialog;
    int slot;                 // its index in the finding
    WCHAR path[MAX_PATH];
    LIST_NAME kind;
    char utf8Name[VERIFY_NAME_MAX];   // the analysed file's own name
    size_t utf8Length;
    BOOL read;                // the list could be read (a small regular file)
    int count;
    int capacity;
    EXPECTED_DIGEST* expected;        // on the process heap, count of capacity
    DWORD* namedAt;                   // for each, where its line's name is in names (NAMES_PATH
                                      // and NAMES_OTHER), or LIST_NO_NAME
    char* names;                      // those names, each ending in a NUL
    size_t namesUsed;
    size_t namesCapacity;
    WCHAR signaturePath[MAX_PATH];    // its detached signature, or empty
    SIGNATURE_OUTCOME signature;
} LIST_READING;

// The check of the analysed file's own signature, over the file's bytes.
typedef struct FILE_SIGNING {
    int post;                 // VERIFY_POST_SIGNED
    LONG generation;
    HWND dialog;
    WCHAR path[MAX_PATH];     // the analysed file
    WCHAR signaturePath[MAX_PATH];
    FILETIME written;         // the file's last write and size when the check began: a file written
    ULONGLONG size;           // meanwhile says nothing
    volatile LONGLONG fed;     // the bytes of the file checked so far (the window reads them while
                               // the check runs: the worker owns the rest until it posts)
    volatile LONGLONG length;  // the file's size, for the same
    DWORD toldAt;              // when the window was last told of them
    BOOL changed;             // the file is not the one analysed any more
    SIGNATURE_OUTCOME signature;
} FILE_SIGNING;

#define LIST_NO_NAME ((DWORD)0xFFFFFFFF)

// Starts the worker that lists finding->folder, or gives FALSE (the finding is then still the
// caller's). The worker posts the finding to finding->dialog when it is done.
BOOL StartListFinding(LIST_FINDING* finding);

// The same for the worker that reads one list.
BOOL StartListReading(LIST_READING* reading);

// Gives back a reading and what it holds.
void FreeListReading(LIST_READING* reading);

// Starts the worker that checks the file's own signature, or gives FALSE (the signing is then
// still the caller's).
BOOL StartFileSigning(FILE_SIGNING* signing);

// Where a signature stands: TRUE when one of the verifier's signatures fits the data and none
// does not; sealed when one of those is by a key of full or ultimate validity; bad when the
// verifier reported a bad signature.
BOOL SignatureIsBad(const SIGNATURE_OUTCOME* signature);
BOOL SignatureIsSealed(const SIGNATURE_OUTCOME* signature);
