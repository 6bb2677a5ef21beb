// BLAKE2b-512 and BLAKE2s-256, unkeyed, in sequential mode. The last block is compressed by the
// finish with the final flag, so a step keeps back a full block until more data comes.
#include <cstring>

#include "analysis/vdigests.h"

// Computes two digests over data that arrives in pieces, one on 64-bit words in 128-byte blocks,
// the other on 32-bit words in 64-byte blocks. A begin sets the chaining words, the byte counter
// and an empty buffer in the caller's state; the steps share Absorb, which counts and compresses
// blocks; a finish pads and compresses what is still buffered. The text finishes run the byte
// finishes and format their result. A finish alters the chaining words and the counter, so a state
// that has been finished needs a new begin.
static const ULONGLONG kStartB[8] = {
    0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull,
    0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull,
};

static const DWORD kStartS[8] = {
    0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
};

// The message word order of each round (BLAKE2b's rounds 10 and 11 repeat 0 and 1).
static const BYTE kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// n must lie between 1 and 63, since a shift by the full word width is undefined; the rounds pass
// only 32, 24, 16 and 63.
static inline ULONGLONG Rotr64(ULONGLONG x, int n)
{
    return (x >> n) | (x << (64 - n));
}

static inline DWORD Rotr32(DWORD x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Reading byte by byte works at any alignment and gives the same word on any processor: 01 02 03
// 04 becomes 0x04030201. The casts come before the shifts so that a high top byte never lands in a
// signed int's sign bit.
static inline DWORD LoadLittle32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

static inline ULONGLONG LoadLittle64(const BYTE* p)
{
    return (ULONGLONG)LoadLittle32(p) | ((ULONGLONG)LoadLittle32(p + 4) << 32);
}

// The first four arguments are evaluated and assigned several times, so they must be plain
// variables or array elements without side effects. The sums wrap at the word size, as the
// algorithm requires.
#define BLAKE2_G(a, b, c, d, x, y, r1, r2, r3, r4, rot) \
    do {                                                \
        a = a + b + (x);                                \
        d = rot(d ^ a, r1);                             \
        c = c + d;                                      \
        b = rot(b ^ c, r2);                             \
        a = a + b + (y);                                \
        d = rot(d ^ a, r3);                             \
        c = c + d;                                      \
        b = rot(b ^ c, r4);                             \
    } while (0)

// The eight mixings of one round on v[0..15] with the message words m in the order s.
#define BLAKE2_ROUND(v, m, s, r1, r2, r3, r4, rot)                                                \
    do {                                                                                          \
        BLAKE2_G(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]], r1, r2, r3, r4, rot);                 \
        BLAKE2_G(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]], r1, r2, r3, r4, rot);                 \
        BLAKE2_G(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]], r1, r2, r3, r4, rot);                \
        BLAKE2_G(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]], r1, r2, r3, r4, rot);                \
        BLAKE2_G(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]], r1, r2, r3, r4, rot);                \
        BLAKE2_G(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]], r1, r2, r3, r4, rot);              \
        BLAKE2_G(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]], r1, r2, r3, r4, rot);               \
        BLAKE2_G(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]], r1, r2, r3, r4, rot);               \
    } while (0)

// The counter must already include this block's bytes when this is called. finalFlag is 0 for
// every block but the last, where all ones invert v[14].
static void CompressB(VDIGEST_BLAKE2B* s, const BYTE* block, ULONGLONG finalFlag)
{
    ULONGLONG m[16], v[16];
    int i;

    for (i = 0; i < 16; i++)
        m[i] = LoadLittle64(block + 8 * i);
    for (i = 0; i < 8; i++) {
        v[i] = s->h[i];
        v[i + 8] = kStartB[i];
    }
    v[12] ^= s->t[0];
    v[13] ^= s->t[1];
    v[14] ^= finalFlag;
    // Unrolled, the message order of each round is known at compile time.
#pragma GCC unroll 12
    for (i = 0; i < 12; i++)
        BLAKE2_ROUND(v, m, kSigma[i % 10], 32, 24, 16, 63, Rotr64);
    // Both halves of the working state are folded back into the old chaining value, which
    // therefore has to stay untouched during the rounds.
    for (i = 0; i < 8; i++)
        s->h[i] ^= v[i] ^ v[i + 8];
}

static void CompressS(VDIGEST_BLAKE2S* s, const BYTE* block, DWORD finalFlag)
{
    DWORD m[16], v[16];
    int i;

    for (i = 0; i < 16; i++)
        m[i] = LoadLittle32(block + 4 * i);
    for (i = 0; i < 8; i++) {
        v[i] = s->h[i];
        v[i + 8] = kStartS[i];
    }
    v[12] ^= s->t[0];
    v[13] ^= s->t[1];
    v[14] ^= finalFlag;
#pragma GCC unroll 10
    // Ten rounds use each row of kSigma once, so the index needs no wrap here.
    for (i = 0; i < 10; i++)
        BLAKE2_ROUND(v, m, kSigma[i], 16, 12, 8, 7, Rotr32);
    for (i = 0; i < 8; i++)
        s->h[i] ^= v[i] ^ v[i + 8];
}

// The byte counter before a block's compression: two words with the carry.
static inline void CountB(VDIGEST_BLAKE2B* s, DWORD bytes)
{
    s->t[0] += bytes;
    if (s->t[0] < bytes)
        s->t[1]++;
}

static inline void CountS(VDIGEST_BLAKE2S* s, DWORD bytes)
{
    // An unsigned sum smaller than what was added has wrapped: 0xFFFFFFC0 + 64 gives 0, which is
    // below 64, so the carry goes into t[1]. This happens once every 4 GiB of data.
    s->t[0] += bytes;
    if (s->t[0] < bytes)
        s->t[1]++;
}

// Takes the data in blocks, always keeping the last (full or not) in the state for the finish.
template <typename State, typename Word, DWORD kBlock, void (*kCount)(State*, DWORD),
          void (*kCompress)(State*, const BYTE*, Word)>
static void Absorb(State* s, const BYTE* data, SIZE_T length)
{
    // An empty piece changes nothing, and its pointer is not read.
    if (length == 0)
        return;
    // With 128-byte blocks, 100 bytes buffered and 200 arriving, 28 fill the buffer, which is
    // compressed because 172 remain; the loop below compresses 128 more and 44 are kept.
    if (s->used > 0 || length <= kBlock) {
        SIZE_T take = kBlock - s->used < length ? kBlock - s->used : length;
        memcpy(s->block + s->used, data, take);
        s->used += (DWORD)take;
        data += take;
        length -= take;
        if (length == 0)
            return;
        kCount(s, kBlock);
        kCompress(s, s->block, 0);
        s->used = 0;
    }
    // The comparison is strict so that an exact multiple leaves a whole block behind: 256 bytes
    // compress one block of 128 and buffer the other.
    for (; length > kBlock; data += kBlock, length -= kBlock) {
        kCount(s, kBlock);
        kCompress(s, data, 0);
    }
    // Between 1 and kBlock bytes are left here, so the buffer is never empty once data has been
    // taken.
    memcpy(s->block, data, length);
    s->used = (DWORD)length;
}

DWORD BeginBlake2b512(VDIGEST_STATE* state)
{
    VDIGEST_BLAKE2B* s = &state->u.blake2b;
    memcpy(s->h, kStartB, sizeof(s->h));
    s->size = 64;
    // The length is part of the starting value, so another size gives an unrelated digest, not a
    // shortened one. For 64 bytes the low half of h[0] goes from 0xf3bcc908 to 0xf2bdc948.
    s->h[0] ^= 0x01010000u ^ s->size;  // depth 1, fan-out 1, no key, the digest's length
    s->t[0] = s->t[1] = 0;
    s->used = 0;
    return 0;
}

DWORD StepBlake2b(VDIGEST_STATE* state, const BYTE* data, SIZE_T length)
{
    Absorb<VDIGEST_BLAKE2B, ULONGLONG, 128, CountB, CompressB>(&state->u.blake2b, data, length);
    return 0;
}

DWORD FinishBlake2bBytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity)
{
    VDIGEST_BLAKE2B* s = &state->u.blake2b;
    DWORD i;

    // Checked before the state is touched, so a call refused for its capacity can be repeated with
    // a larger buffer.
    if (capacity < s->size)
        return ERROR_INSUFFICIENT_BUFFER;
    // Only real bytes are counted, not the zero padding that follows. Empty data is one block of
    // zeros with a count of 0.
    CountB(s, s->used);
    memset(s->block + s->used, 0, sizeof(s->block) - s->used);
    CompressB(s, s->block, ~0ull);
    // Words are written out lowest byte first: byte 9 is h[1] shifted right by 8.
    for (i = 0; i < s->size; i++)
        digest[i] = (BYTE)(s->h[i / 8] >> (8 * (i % 8)));
    return 0;
}

DWORD FinishBlake2b(VDIGEST_STATE* state, WCHAR* text, size_t capacity)
{
    BYTE digest[VDIGEST_MAX_BYTES];
    DWORD size = state->u.blake2b.size;

    // Two digits a byte and the terminator: 129 characters for 64 bytes.
    if (capacity < (size_t)size * 2 + 1)
        return ERROR_INSUFFICIENT_BUFFER;
    FinishBlake2bBytes(state, digest, sizeof(digest));
    return FormatDigestHex(digest, size, text, capacity);
}

DWORD BeginBlake2s256(VDIGEST_STATE* state)
{
    VDIGEST_BLAKE2S* s = &state->u.blake2s;
    memcpy(s->h, kStartS, sizeof(s->h));
    s->size = 32;
    s->h[0] ^= 0x01010000u ^ s->size;
    s->t[0] = s->t[1] = 0;
    s->used = 0;
    return 0;
}

DWORD StepBlake2s(VDIGEST_STATE* state, const BYTE* data, SIZE_T length)
{
    Absorb<VDIGEST_BLAKE2S, DWORD, 64, CountS, CompressS>(&state->u.blake2s, data, length);
    return 0;
}

DWORD FinishBlake2sBytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity)
{
    VDIGEST_BLAKE2S* s = &state->u.blake2s;
    DWORD i;

    if (capacity < s->size)
        return ERROR_INSUFFICIENT_BUFFER;
    // The order matters as in the 64-bit finish: count the buffered bytes, clear the rest of the
    // block, then compress with the flag set.
    CountS(s, s->used);
    memset(s->block + s->used, 0, sizeof(s->block) - s->used);
    CompressS(s, s->block, ~0u);
    for (i = 0; i < s->size; i++)
        digest[i] = (BYTE)(s->h[i / 4] >> (8 * (i % 4)));
    return 0;
}

DWORD FinishBlake2s(VDIGEST_STATE* state, WCHAR* text, size_t capacity)
{
    BYTE digest[VDIGEST_MAX_BYTES];
    DWORD size = state->u.blake2s.size;

    if (capacity < (size_t)size * 2 + 1)
        return ERROR_INSUFFICIENT_BUFFER;
    FinishBlake2sBytes(state, digest, sizeof(digest));
    return FormatDigestHex(digest, size, text, capacity);
}
