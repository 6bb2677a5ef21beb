// The verification-only digests: digests that no result field shows but that a sums list may name
// (by a line's tag, a section header or the list's own name), so that its lines can be checked.
// CryptoAPI has none of them, so each is the program's own begin/step/finish over a fixed-size
// state, as the CRC-32 is: plain portable code that holds nothing outside the state.
#pragma once

#include "win32.h"

// The longest of these digests, in bytes, and the text buffer that holds any of them in
// hexadecimal, terminator included.
#define VDIGEST_MAX_BYTES 64
#define VDIGEST_TEXT_SIZE (2 * VDIGEST_MAX_BYTES + 1)

// The running state of each family. `size` is the digest's length in bytes, set by the begin.
typedef struct tagVDIGEST_SHA256 {
    DWORD h[8];
    BYTE block[64];
    ULONGLONG bytes;  // taken so far
    DWORD used;       // bytes waiting in block
    DWORD size;
} VDIGEST_SHA256;

typedef struct tagVDIGEST_SHA512 {
    ULONGLONG h[8];
    BYTE block[128];
    ULONGLONG bytes;  // taken so far; the 128-bit bit count is made from it
    DWORD used;
    DWORD size;
} VDIGEST_SHA512;

typedef struct tagVDIGEST_SHA3 {
    ULONGLONG lanes[25];
    BYTE block[168];  // a part of a block waiting (at most the rate)
    DWORD rate;       // bytes absorbed per permutation
    DWORD used;
    DWORD size;
} VDIGEST_SHA3;

typedef struct tagVDIGEST_BLAKE2B {
    ULONGLONG h[8];
    ULONGLONG t[2];   // the 128-bit count of bytes compressed
    BYTE block[128];  // the last block is kept back until the finish, which flags it
    DWORD used;
    DWORD size;
} VDIGEST_BLAKE2B;

typedef struct tagVDIGEST_BLAKE2S {
    DWORD h[8];
    DWORD t[2];       // the 64-bit count of bytes compressed
    BYTE block[64];
    DWORD used;
    DWORD size;
} VDIGEST_BLAKE2S;

typedef struct tagVDIGEST_STATE {
    union {
        VDIGEST_SHA256 sha256;
        VDIGEST_SHA512 sha512;
        VDIGEST_SHA3 sha3;
        VDIGEST_BLAKE2B blake2b;
        VDIGEST_BLAKE2S blake2s;
    } u;
} VDIGEST_STATE;

// Begin, one step for each piece of any length (0 included), then the digest: as lower-case
// hexadecimal text (capacity in WCHARs, terminator included) or as its bytes (capacity in bytes).
// Each gives 0, or ERROR_INSUFFICIENT_BUFFER when the text or the bytes do not fit (the buffer is
// then left as it was). A finished state is begun again before it is used again.
typedef DWORD (*VDIGEST_BEGIN)(VDIGEST_STATE* state);
typedef DWORD (*VDIGEST_STEP)(VDIGEST_STATE* state, const BYTE* data, SIZE_T length);
typedef DWORD (*VDIGEST_FINISH)(VDIGEST_STATE* state, WCHAR* text, size_t capacity);
typedef DWORD (*VDIGEST_FINISH_BYTES)(VDIGEST_STATE* state, BYTE* digest, size_t capacity);

// How many spellings of one digest's name a row lists.
#define VDIGEST_TAG_COUNT 6

typedef struct tagVDIGEST {
    const WCHAR* name;                    // its name in the verdict line: "BLAKE2b-512"
    const char* tags[VDIGEST_TAG_COUNT];  // how lists name it in tags, section headers and file
                                          // names, compared without regard to case; NULL after the last
    DWORD digestBytes;                    // the digest's length in bytes (its text has twice as many digits)
    VDIGEST_BEGIN begin;
    VDIGEST_STEP step;
    VDIGEST_FINISH finish;
    VDIGEST_FINISH_BYTES finishBytes;
} VDIGEST;

#define VDIGEST_COUNT 8
extern const VDIGEST g_vdigests[VDIGEST_COUNT];

// The row that a tag names (the bytes of the tag, without regard to ASCII case), or NULL.
const VDIGEST* FindVdigestByTag(const char* tag, size_t length);

// The families' functions, as the table names them.
DWORD BeginSha224(VDIGEST_STATE* state);
DWORD StepSha224(VDIGEST_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishSha224(VDIGEST_STATE* state, WCHAR* text, size_t capacity);
DWORD FinishSha224Bytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity);

DWORD BeginSha512_256(VDIGEST_STATE* state);
DWORD StepSha512_256(VDIGEST_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishSha512_256(VDIGEST_STATE* state, WCHAR* text, size_t capacity);
DWORD FinishSha512_256Bytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity);

DWORD BeginSha3_224(VDIGEST_STATE* state);
DWORD BeginSha3_256(VDIGEST_STATE* state);
DWORD BeginSha3_384(VDIGEST_STATE* state);
DWORD BeginSha3_512(VDIGEST_STATE* state);
DWORD StepSha3(VDIGEST_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishSha3(VDIGEST_STATE* state, WCHAR* text, size_t capacity);
DWORD FinishSha3Bytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity);

DWORD BeginBlake2b512(VDIGEST_STATE* state);
DWORD StepBlake2b(VDIGEST_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishBlake2b(VDIGEST_STATE* state, WCHAR* text, size_t capacity);
DWORD FinishBlake2bBytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity);

DWORD BeginBlake2s256(VDIGEST_STATE* state);
DWORD StepBlake2s(VDIGEST_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishBlake2s(VDIGEST_STATE* state, WCHAR* text, size_t capacity);
DWORD FinishBlake2sBytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity);

// The digest's bytes as lower-case hexadecimal text, for the finishes: 0, or
// ERROR_INSUFFICIENT_BUFFER with the text left as it was.
DWORD FormatDigestHex(const BYTE* digest, DWORD size, WCHAR* text, size_t capacity);
