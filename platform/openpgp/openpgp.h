// OpenPGP signatures, checked against the keys the person already has: on Linux by GnuPG over the
// person's own public keyring (never a key server, never a key from beside the file or from inside
// a signature, never an agent or dirmngr started, never a write to their GnuPG home); on Windows
// there is no implementation to rely on, and every check answers ERROR_NOT_SUPPORTED.
#pragma once

#include "win32.h"

// The codes a check gives that the rest of the program did not need before (the SDK has them).
#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif
#ifndef ERROR_TIMEOUT
#define ERROR_TIMEOUT 1460L
#endif

// What the verifier says of one signature.
#define OPENPGP_GOOD 1          // made by a key of the keyring over exactly this data
#define OPENPGP_BAD 2           // does not fit the data: the data or the signature was changed
#define OPENPGP_NO_KEY 3        // made by a key the keyring does not have
#define OPENPGP_EXPIRED_KEY 4   // fits the data, but its key has expired
#define OPENPGP_REVOKED_KEY 5   // fits the data, but its key has been revoked
#define OPENPGP_EXPIRED 6       // fits the data, but the signature itself has expired
#define OPENPGP_UNCHECKABLE 7   // cannot be checked (an algorithm the verifier lacks ...)

// How far the person's keyring vouches for the key of a signature that fits (what they have
// certified, or trust others to certify): GnuPG's validity.
#define OPENPGP_VALIDITY_UNKNOWN 0
#define OPENPGP_VALIDITY_NEVER 1
#define OPENPGP_VALIDITY_MARGINAL 2
#define OPENPGP_VALIDITY_FULL 3
#define OPENPGP_VALIDITY_ULTIMATE 4

#define OPENPGP_SIGNATURES_MAX 8
#define OPENPGP_FINGERPRINT_SIZE 65   // 40 hexadecimal digits (64 for a v5 key) and the terminator
#define OPENPGP_KEY_ID_SIZE 17
#define OPENPGP_SIGNER_SIZE 128

typedef struct OPENPGP_SIGNATURE {
    DWORD status;                                 // OPENPGP_GOOD ...
    DWORD validity;                               // for a signature that fits; else UNKNOWN
    WCHAR fingerprint[OPENPGP_FINGERPRINT_SIZE];  // the signing key's, upper case, no spaces: of a key in
                                                  // the keyring its primary key's; of one the keyring
                                                  // lacks, the one the signature names (which may be
                                                  // a subkey's); empty when neither gives one
    WCHAR keyId[OPENPGP_KEY_ID_SIZE];             // its long key id (the last 16 digits of a v4
                                                  // fingerprint), or the signature's alone when no
                                                  // fingerprint is known; empty when neither is
    WCHAR signer[OPENPGP_SIGNER_SIZE];            // the name of the key's user id ("Debian CD signing key",
                                                  // without the address or comment); empty when the keyring
                                                  // does not have the key
} OPENPGP_SIGNATURE;

typedef struct OPENPGP_CHECK {
    int total;                                       // signatures the verifier reported
    int count;                                       // of them, the first OPENPGP_SIGNATURES_MAX, here
    OPENPGP_SIGNATURE signatures[OPENPGP_SIGNATURES_MAX];
    BYTE* signedText;    // a clear-signed text's signed part, as the verifier gives it back (the only
    SIZE_T signedSize;   // bytes of it that count as signed): on the process heap, or NULL. Given
                         // whatever the signatures' statuses (a BAD one too: the text it does not
                         // fit); it counts as signed only by the signatures that fit it.
} OPENPGP_CHECK;

// Called on the checking thread as the data is fed to the verifier: the bytes fed so far.
typedef void (*OPENPGP_PROGRESS)(void* context, ULONGLONG fed);

// The longest a check may take once its data has been fed (and the longest the verifier may leave
// the data unread): a check that takes longer is given up. Time spent reading the data does not
// count: a slow medium is no hung verifier (but a read that never returns holds the check).
#define OPENPGP_CHECK_TIMEOUT_MS 5000

// TRUE where signatures can be checked here (GnuPG is found), FALSE where every check would answer
// ERROR_NOT_SUPPORTED.
BOOL OpenPgpChecksAvailable(void);

// Checks an OpenPGP signature held in memory (binary or armoured, as read from its file):
// - with data a file handle (opened for reading), a detached signature over the bytes the handle
//   reads from its current position to the end (read here with ReadFile, progress told to progress
//   when it is not NULL);
// - with data NULL, a clear-signed text: result->signedText is then the signed text.
// Gives 0 with every signature in result (FreeOpenPgpCheck gives back what it holds), or:
// ERROR_NOT_SUPPORTED when there is no OpenPGP implementation here; ERROR_INVALID_DATA when the
// bytes are no OpenPGP signature (or no signed text; a detached signature given with data NULL, or
// a message that holds its own data given with a handle, is none either); ERROR_TIMEOUT when the
// check was given up; ERROR_FILE_TOO_LARGE for a signed text of more than 256 MiB; the error of a
// keyring that cannot be read (ERROR_ACCESS_DENIED ...), or of a data read that failed. No
// keyring at all is no error: every signature is then OPENPGP_NO_KEY. Safe to call on several
// threads at once.
// The limit is timeoutMs (OPENPGP_CHECK_TIMEOUT_MS in the program; tests may set less).
DWORD CheckOpenPgpSignature(const BYTE* signature, SIZE_T signatureSize, HANDLE data, OPENPGP_PROGRESS progress,
                            void* context, DWORD timeoutMs, OPENPGP_CHECK* result);

void FreeOpenPgpCheck(OPENPGP_CHECK* result);
