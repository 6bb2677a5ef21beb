// SHA3-224, SHA3-256, SHA3-384 and SHA3-512: the Keccak-f[1600] sponge with the rate of each
// digest length (200 bytes less twice the digest) and the SHA-3 padding (0x06 ... 0x80).
#include <cstring>

#include "analysis/vdigests.h"

// Absorbs a message into a 25-lane state and reads the digest from its first lanes. A begin clears
// the lanes and fixes the rate from the digest size; steps XOR each full block of rate bytes into
// the lanes and permute them, keeping a shorter tail in block; the finish pads that tail, absorbs
// it and copies the digest out. One step and one finish serve the four sizes, because rate and
// size travel in the state. The finish changes the lanes, so the state must go through a begin
// before its next message.
static const ULONGLONG kRoundConstants[24] = {
    0x0000000000000001ull, 0x0000000000008082ull, 0x800000000000808aull, 0x8000000080008000ull,
    0x000000000000808bull, 0x0000000080000001ull, 0x8000000080008081ull, 0x8000000000008009ull,
    0x000000000000008aull, 0x0000000000000088ull, 0x0000000080008009ull, 0x000000008000000aull,
    0x000000008000808bull, 0x800000000000008bull, 0x8000000000008089ull, 0x8000000000008003ull,
    0x8000000000008002ull, 0x8000000000000080ull, 0x000000000000800aull, 0x800000008000000aull,
    0x8000000080008081ull, 0x8000000000008080ull, 0x0000000080000001ull, 0x8000000080008008ull,
};

// The mask turns the right shift by 64 that n = 0 would need, which is undefined, into a shift by
// 0, so the result is then x itself. n may be 0 to 63.
static inline ULONGLONG Rotl64(ULONGLONG x, int n)
{
    return (x << n) | (x >> ((64 - n) & 63));
}

static inline ULONGLONG LoadLittle64(const BYTE* p)
{
    ULONGLONG v = 0;
    int i;
    // Starts at p[7] so that it ends in the top byte: bytes 01 02 and six zeros give 0x0201. Built
    // by shifts, the value depends on neither host byte order nor alignment.
    for (i = 7; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
}

// One round on the lanes a[x + 5y], written out so that the compiler keeps them in registers:
// theta, then rho and pi together (each lane rotated into its new place), chi and iota.
#define KECCAK_ROUND(rc)                                                                                    \
    do {                                                                                                    \
        ULONGLONG c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20, c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;                       \
        ULONGLONG c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22, c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;                       \
        ULONGLONG c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;                                                         \
        ULONGLONG d0 = c4 ^ Rotl64(c1, 1), d1 = c0 ^ Rotl64(c2, 1), d2 = c1 ^ Rotl64(c3, 1);                \
        ULONGLONG d3 = c2 ^ Rotl64(c4, 1), d4 = c3 ^ Rotl64(c0, 1);                                         \
        ULONGLONG b00 = a00 ^ d0, b01 = Rotl64(a06 ^ d1, 44), b02 = Rotl64(a12 ^ d2, 43);                   \
        ULONGLONG b03 = Rotl64(a18 ^ d3, 21), b04 = Rotl64(a24 ^ d4, 14);                                   \
        ULONGLONG b05 = Rotl64(a03 ^ d3, 28), b06 = Rotl64(a09 ^ d4, 20), b07 = Rotl64(a10 ^ d0, 3);        \
        ULONGLONG b08 = Rotl64(a16 ^ d1, 45), b09 = Rotl64(a22 ^ d2, 61);                                   \
        ULONGLONG b10 = Rotl64(a01 ^ d1, 1), b11 = Rotl64(a07 ^ d2, 6), b12 = Rotl64(a13 ^ d3, 25);         \
        ULONGLONG b13 = Rotl64(a19 ^ d4, 8), b14 = Rotl64(a20 ^ d0, 18);                                    \
        ULONGLONG b15 = Rotl64(a04 ^ d4, 27), b16 = Rotl64(a05 ^ d0, 36), b17 = Rotl64(a11 ^ d1, 10);       \
        ULONGLONG b18 = Rotl64(a17 ^ d2, 15), b19 = Rotl64(a23 ^ d3, 56);                                   \
        ULONGLONG b20 = Rotl64(a02 ^ d2, 62), b21 = Rotl64(a08 ^ d3, 55), b22 = Rotl64(a14 ^ d4, 39);       \
        ULONGLONG b23 = Rotl64(a15 ^ d0, 41), b24 = Rotl64(a21 ^ d1, 2);                                    \
        a00 = b00 ^ (~b01 & b02) ^ (rc);                                                                    \
        a01 = b01 ^ (~b02 & b03);                                                                           \
        a02 = b02 ^ (~b03 & b04);                                                                           \
        a03 = b03 ^ (~b04 & b00);                                                                           \
        a04 = b04 ^ (~b00 & b01);                                                                           \
        a05 = b05 ^ (~b06 & b07);                                                                           \
        a06 = b06 ^ (~b07 & b08);                                                                           \
        a07 = b07 ^ (~b08 & b09);                                                                           \
        a08 = b08 ^ (~b09 & b05);                                                                           \
        a09 = b09 ^ (~b05 & b06);                                                                           \
        a10 = b10 ^ (~b11 & b12);                                                                           \
        a11 = b11 ^ (~b12 & b13);                                                                           \
        a12 = b12 ^ (~b13 & b14);                                                                           \
        a13 = b13 ^ (~b14 & b10);                                                                           \
        a14 = b14 ^ (~b10 & b11);                                                                           \
        a15 = b15 ^ (~b16 & b17);                                                                           \
        a16 = b16 ^ (~b17 & b18);                                                                           \
        a17 = b17 ^ (~b18 & b19);                                                                           \
        a18 = b18 ^ (~b19 & b15);                                                                           \
        a19 = b19 ^ (~b15 & b16);                                                                           \
        a20 = b20 ^ (~b21 & b22);                                                                           \
        a21 = b21 ^ (~b22 & b23);                                                                           \
        a22 = b22 ^ (~b23 & b24);                                                                           \
        a23 = b23 ^ (~b24 & b20);                                                                           \
        a24 = b24 ^ (~b20 & b21);                                                                           \
    } while (0)

static void Permute(ULONGLONG lanes[25])
{
    // KECCAK_ROUND refers to these locals by name, so they must be called a00 to a24 and all be
    // loaded before the first round.
    ULONGLONG a00 = lanes[0], a01 = lanes[1], a02 = lanes[2], a03 = lanes[3], a04 = lanes[4];
    ULONGLONG a05 = lanes[5], a06 = lanes[6], a07 = lanes[7], a08 = lanes[8], a09 = lanes[9];
    ULONGLONG a10 = lanes[10], a11 = lanes[11], a12 = lanes[12], a13 = lanes[13], a14 = lanes[14];
    ULONGLONG a15 = lanes[15], a16 = lanes[16], a17 = lanes[17], a18 = lanes[18], a19 = lanes[19];
    ULONGLONG a20 = lanes[20], a21 = lanes[21], a22 = lanes[22], a23 = lanes[23], a24 = lanes[24];
    int round;

    // Each round computes all its b lanes from the a lanes before it writes any a lane, so no lane
    // is read half updated. The round constant enters lane 0 alone, and the constants must be used
    // in table order.
    for (round = 0; round < 24; round++)
        KECCAK_ROUND(kRoundConstants[round]);
    // The rounds worked on copies, so without these stores the permutation would be lost.
    lanes[0] = a00, lanes[1] = a01, lanes[2] = a02, lanes[3] = a03, lanes[4] = a04;
    lanes[5] = a05, lanes[6] = a06, lanes[7] = a07, lanes[8] = a08, lanes[9] = a09;
    lanes[10] = a10, lanes[11] = a11, lanes[12] = a12, lanes[13] = a13, lanes[14] = a14;
    lanes[15] = a15, lanes[16] = a16, lanes[17] = a17, lanes[18] = a18, lanes[19] = a19;
    lanes[20] = a20, lanes[21] = a21, lanes[22] = a22, lanes[23] = a23, lanes[24] = a24;
}

// One whole block of the rate (a multiple of 8 bytes) into the lanes, and the permutation.
static void AbsorbBlock(ULONGLONG lanes[25], const BYTE* block, DWORD rate)
{
    DWORD i;
    // Input is XORed over what earlier blocks left, not assigned. Only the first rate / 8 lanes
    // take it: at a rate of 136 that is 17 lanes, and the other 8 change only through Permute.
    for (i = 0; i < rate / 8; i++)
        lanes[i] ^= LoadLittle64(block + 8 * i);
    Permute(lanes);
}

// The lanes must start at zero because absorbing XORs into them. Sizes 28, 32, 48 and 64 give
// rates 144, 136, 104 and 72: all multiples of 8, as AbsorbBlock needs, and within the 168 bytes
// of block. A new size must meet both conditions.
static DWORD BeginSha3(VDIGEST_STATE* state, DWORD size)
{
    VDIGEST_SHA3* s = &state->u.sha3;
    memset(s->lanes, 0, sizeof(s->lanes));
    s->rate = 200 - 2 * size;
    s->used = 0;
    s->size = size;
    return 0;
}

// The four public begins differ only in the size they pass, which is why their table rows can
// share StepSha3 and the finishes.
DWORD BeginSha3_224(VDIGEST_STATE* state)
{
    return BeginSha3(state, 28);
}

DWORD BeginSha3_256(VDIGEST_STATE* state)
{
    return BeginSha3(state, 32);
}

DWORD BeginSha3_384(VDIGEST_STATE* state)
{
    return BeginSha3(state, 48);
}

DWORD BeginSha3_512(VDIGEST_STATE* state)
{
    return BeginSha3(state, 64);
}

// Splitting the message differently between calls does not change the digest. No byte count is
// kept, since SHA-3 padding does not include the length.
DWORD StepSha3(VDIGEST_STATE* state, const BYTE* data, SIZE_T length)
{
    VDIGEST_SHA3* s = &state->u.sha3;
    const SIZE_T rate = s->rate;

    if (length == 0)
        return 0;
    if (s->used > 0) {
        // Fills the waiting block first. At rate 136 with used = 130 and length = 300, 6 bytes
        // complete it, two blocks (272 bytes) are absorbed straight from data and 22 bytes are
        // kept.
        SIZE_T take = rate - s->used < length ? rate - s->used : length;
        memcpy(s->block + s->used, data, take);
        s->used += (DWORD)take;
        data += take;
        length -= take;
        // The block is still incomplete, and absorbing it now would permute too early and change
        // the digest.
        if (s->used < rate)
            return 0;
        AbsorbBlock(s->lanes, s->block, s->rate);
        s->used = 0;
    }
    // Runs only with an empty block buffer, so the bytes enter the lanes in message order.
    for (; length >= rate; data += rate, length -= rate)
        AbsorbBlock(s->lanes, data, s->rate);
    if (length > 0)
        memcpy(s->block, data, length);
    // used stays below rate between calls, which leaves the finish at least one byte for padding.
    s->used = (DWORD)length;
    return 0;
}

DWORD FinishSha3Bytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity)
{
    VDIGEST_SHA3* s = &state->u.sha3;
    DWORD i;

    // Tested before any padding, so after this error the state is still good for another finish.
    if (capacity < s->size)
        return ERROR_INSUFFICIENT_BUFFER;
    // Clears what an earlier block left behind the tail; the XORs below count on zeros there. If
    // the message ended on a block boundary, used is 0 and the whole block becomes padding.
    memset(s->block + s->used, 0, s->rate - s->used);
    // 0x06 carries the SHA-3 domain bits and the first padding bit; the older Keccak padding
    // starts with 0x01 and gives other digests.
    s->block[s->used] ^= 0x06;
    // XOR rather than assignment, because both marks can fall on the same byte: with used = rate -
    // 1 that byte becomes 0x86.
    s->block[s->rate - 1] ^= 0x80;
    AbsorbBlock(s->lanes, s->block, s->rate);
    // Lanes are read low byte first, the reverse of SHA-2: i = 9 reads lanes[1] >> 8. The longest
    // digest, 64 bytes, is below its rate of 72, so one read suffices and no further permutation
    // is needed.
    for (i = 0; i < s->size; i++)
        digest[i] = (BYTE)(s->lanes[i / 8] >> (8 * (i % 8)));
    return 0;
}

DWORD FinishSha3(VDIGEST_STATE* state, WCHAR* text, size_t capacity)
{
    BYTE digest[VDIGEST_MAX_BYTES];
    DWORD size = state->u.sha3.size;

    // A 64-byte digest needs 129 WCHARs, which is VDIGEST_TEXT_SIZE. Refusing here keeps the state
    // unpadded.
    if (capacity < (size_t)size * 2 + 1)
        return ERROR_INSUFFICIENT_BUFFER;
    // Cannot fail, as the largest size set by the begins, 64, just fills the local buffer.
    FinishSha3Bytes(state, digest, sizeof(digest));
    return FormatDigestHex(digest, size, text, capacity);
}
