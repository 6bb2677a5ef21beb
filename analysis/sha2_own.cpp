// SHA-224 and SHA-512/256: the SHA-256 and SHA-512 compressions with their own initial values and
// a digest cut short. The program's SHA-256 and SHA-512 fields come from CryptoAPI; these two
// only verify.
#include <cstring>

#include "analysis/vdigests.h"

// Takes a message in pieces and turns it into a SHA-2 digest, as bytes or as hexadecimal text. A
// begin loads the start values, the steps pass data through Absorb, which compresses whole blocks,
// and a finish pads what is left, compresses it and reads the digest out of the chaining words h.
// Absorb and Pad are templates over state, word, block size and compression, so both digests share
// the same buffering and length rules. All running data sits in the caller's state; padding alters
// it, so a successful finish must be followed by a new begin.
static const DWORD kRounds256[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

// The upper 32 bits of the first 64 entries equal the entries of kRounds256, which gives a quick
// check after an edit to either table.
static const ULONGLONG kRounds512[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull,
    0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull,
    0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull,
    0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull,
    0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull,
    0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull,
    0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull,
    0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull,
    0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull,
    0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull,
    0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull,
    0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull,
    0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull,
    0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull,
    0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull,
    0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull,
    0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

static const DWORD kStart224[8] = {
    0xc1059ed8u, 0x367cd507u, 0x3070dd17u, 0xf70e5939u, 0xffc00b31u, 0x68581511u, 0x64f98fa7u, 0xbefa4fa4u,
};

// These differ from the SHA-512 start values, so the result is not the first half of the SHA-512
// digest of the same data.
static const ULONGLONG kStart512_256[8] = {
    0x22312194fc2bf72cull, 0x9f555fa3c84c64c2ull, 0x2393b86b6f53b151ull, 0x963877195940eabdull,
    0x96283ee2a88effe3ull, 0xbe5e1e2553863992ull, 0x2b0199fc2c85b8aaull, 0x0eb72ddc81c52ca2ull,
};

// n must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value. The callers pass constants from 2 to 25.
static inline DWORD Rotr32(DWORD x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// n must lie in 1 to 63, for the same reason as in Rotr32.
static inline ULONGLONG Rotr64(ULONGLONG x, int n)
{
    return (x >> n) | (x << (64 - n));
}

static inline DWORD LoadBig32(const BYTE* p)
{
    // The casts come before the shifts because a BYTE is promoted to signed int, where a top byte
    // of 0x80 or more would run into the sign bit. Bytes 61 62 63 80 give 0x61626380 on any host
    // byte order and at any alignment.
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | (DWORD)p[3];
}

static inline ULONGLONG LoadBig64(const BYTE* p)
{
    return ((ULONGLONG)LoadBig32(p) << 32) | LoadBig32(p + 4);
}

static inline void StoreBig64(BYTE* p, ULONGLONG v)
{
    int i;
    for (i = 0; i < 8; i++)
        p[i] = (BYTE)(v >> (56 - 8 * i));
}

// The compressions over count whole blocks. The message schedule is a ring of 16 words.
static void Compress256(DWORD h[8], const BYTE* data, SIZE_T count)
{
    while (count-- > 0) {
        DWORD w[16];
        // k is the eighth working word, since h already names the chaining value.
        DWORD a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        int i;

        for (i = 0; i < 64; i++) {
            DWORD word, t1, t2;
            if (i < 16) {
                word = LoadBig32(data + 4 * i);
            } else {
                // Masking with 15 maps word i to its slot in the ring. At i = 16 the words needed
                // are 1, 14, 9 and 0, and slot 0 still holds word 0, the one from 16 rounds back.
                DWORD w15 = w[(i - 15) & 15], w2 = w[(i - 2) & 15];
                word = w[i & 15] + (Rotr32(w15, 7) ^ Rotr32(w15, 18) ^ (w15 >> 3)) + w[(i - 7) & 15] +
                       (Rotr32(w2, 17) ^ Rotr32(w2, 19) ^ (w2 >> 10));
            }
            // Stored only after the sum above has read this slot, because the new word replaces
            // the one from 16 rounds ago.
            w[i & 15] = word;
            t1 = k + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) + ((e & f) ^ (~e & g)) + kRounds256[i] + word;
            t2 = (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The order matters: each variable takes its neighbour's old value, so the moves run
            // from k up to a, and e must use d before d is overwritten.
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The working words are added to the chaining value they started from, modulo 2^32, and
        // the sum is the input to the next block.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += k;
        data += 64;
    }
}

// The same shape as Compress256 with 64-bit words: 128-byte blocks, 80 rounds, and other rotation
// and shift counts, which must not be mixed up between the two.
static void Compress512(ULONGLONG h[8], const BYTE* data, SIZE_T count)
{
    while (count-- > 0) {
        ULONGLONG w[16];
        ULONGLONG a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        int i;

        for (i = 0; i < 80; i++) {
            ULONGLONG word, t1, t2;
            if (i < 16) {
                word = LoadBig64(data + 8 * i);
            } else {
                ULONGLONG w15 = w[(i - 15) & 15], w2 = w[(i - 2) & 15];
                word = w[i & 15] + (Rotr64(w15, 1) ^ Rotr64(w15, 8) ^ (w15 >> 7)) + w[(i - 7) & 15] +
                       (Rotr64(w2, 19) ^ Rotr64(w2, 61) ^ (w2 >> 6));
            }
            w[i & 15] = word;
            t1 = k + (Rotr64(e, 14) ^ Rotr64(e, 18) ^ Rotr64(e, 41)) + ((e & f) ^ (~e & g)) + kRounds512[i] + word;
            t2 = (Rotr64(a, 28) ^ Rotr64(a, 34) ^ Rotr64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += k;
        data += 128;
    }
}

// Buffers what does not fill a block and compresses the rest straight from the data.
template <typename Hash, typename Word, SIZE_T kBlock, void (*kCompress)(Word*, const BYTE*, SIZE_T)>
static void Absorb(Hash* s, const BYTE* data, SIZE_T length)
{
    // An empty piece changes nothing, and its pointer, which may be null, never reaches memcpy.
    if (length == 0)
        return;
    s->bytes += length;
    if (s->used > 0) {
        // Takes the smaller of the free room and the data. With 64-byte blocks, used = 60 and
        // length = 100, 4 bytes complete the block, 64 are then compressed in place and 32 are
        // kept.
        SIZE_T take = kBlock - s->used < length ? kBlock - s->used : length;
        memcpy(s->block + s->used, data, take);
        s->used += (DWORD)take;
        data += take;
        length -= take;
        // Still short of a block: used must keep its new value, so the code below, which sets it
        // afresh, is not reached.
        if (s->used < kBlock)
            return;
        kCompress(s->h, s->block, 1);
        s->used = 0;
    }
    if (length >= kBlock) {
        kCompress(s->h, data, length / kBlock);
        // Advance data before reducing length, since the distance is worked out from the old
        // length.
        data += length - length % kBlock;
        length %= kBlock;
    }
    if (length > 0)
        memcpy(s->block, data, length);
    // used is below kBlock whenever Absorb returns; Pad relies on this to have room for its first
    // byte.
    s->used = (DWORD)length;
}

// The padding: 0x80, zeros, and the message's length in bits, big-endian, in the last 8 (SHA-256)
// or 16 (SHA-512) bytes of the last block; a 64-bit byte count gives SHA-512's 128 bits whole.
template <typename Hash, typename Word, SIZE_T kBlock, SIZE_T kLengthBytes,
          void (*kCompress)(Word*, const BYTE*, SIZE_T)>
static void Pad(Hash* s)
{
    const ULONGLONG bytes = s->bytes;
    BYTE* block = s->block;

    block[s->used++] = 0x80;
    // The length field needs its own room. In SHA-224 a 55-byte tail makes used 56 and fits in one
    // block; a 56-byte tail makes it 57, so this block is closed with zeros and the length goes
    // into another.
    if (s->used > kBlock - kLengthBytes) {
        memset(block + s->used, 0, kBlock - s->used);
        kCompress(s->h, block, 1);
        s->used = 0;
    }
    memset(block + s->used, 0, kBlock - s->used);
    // The bit count is the byte count times 8, up to 67 bits, so the part above 64 bits is at most
    // 7 and fits one byte. The 64-byte block must skip this: there index 55 can hold the 0x80
    // marker.
    if constexpr (kLengthBytes == 16)
        block[kBlock - 9] = (BYTE)(bytes >> 61);  // the count's bits above 64
    // The shift drops the three top bits, which the line above has saved where they count. A
    // 3-byte message stores 24, so the last byte is 0x18.
    StoreBig64(block + kBlock - 8, bytes << 3);
    kCompress(s->h, block, 1);
}

DWORD BeginSha224(VDIGEST_STATE* state)
{
    VDIGEST_SHA256* s = &state->u.sha256;
    memcpy(s->h, kStart224, sizeof(s->h));
    // block needs no clearing, because with used at 0 none of its old bytes are read.
    s->bytes = 0;
    s->used = 0;
    s->size = 28;
    return 0;
}

DWORD StepSha224(VDIGEST_STATE* state, const BYTE* data, SIZE_T length)
{
    Absorb<VDIGEST_SHA256, DWORD, 64, Compress256>(&state->u.sha256, data, length);
    return 0;
}

DWORD FinishSha224Bytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity)
{
    VDIGEST_SHA256* s = &state->u.sha256;
    DWORD i;

    // Checked before Pad, so a call that fails leaves the state unpadded and can be repeated with
    // a larger buffer.
    if (capacity < s->size)
        return ERROR_INSUFFICIENT_BUFFER;
    Pad<VDIGEST_SHA256, DWORD, 64, 8, Compress256>(s);
    // Bytes leave each word from the top down: i = 5 reads h[1] >> 16. The 28 bytes end with h[6];
    // h[7] takes part in the compression but is not given out.
    for (i = 0; i < s->size; i++)
        digest[i] = (BYTE)(s->h[i / 4] >> (24 - 8 * (i % 4)));
    return 0;
}

DWORD FinishSha224(VDIGEST_STATE* state, WCHAR* text, size_t capacity)
{
    BYTE digest[VDIGEST_MAX_BYTES];
    DWORD size = state->u.sha256.size;

    // 28 bytes need 57 WCHARs. Testing here, before the state is padded, keeps a failed call
    // repeatable.
    if (capacity < (size_t)size * 2 + 1)
        return ERROR_INSUFFICIENT_BUFFER;
    // The result can be ignored: the local buffer has 64 bytes and the digest 28, so the one
    // failure cannot occur.
    FinishSha224Bytes(state, digest, sizeof(digest));
    return FormatDigestHex(digest, size, text, capacity);
}

DWORD BeginSha512_256(VDIGEST_STATE* state)
{
    VDIGEST_SHA512* s = &state->u.sha512;
    memcpy(s->h, kStart512_256, sizeof(s->h));
    s->bytes = 0;
    s->used = 0;
    s->size = 32;
    return 0;
}

DWORD StepSha512_256(VDIGEST_STATE* state, const BYTE* data, SIZE_T length)
{
    Absorb<VDIGEST_SHA512, ULONGLONG, 128, Compress512>(&state->u.sha512, data, length);
    return 0;
}

DWORD FinishSha512_256Bytes(VDIGEST_STATE* state, BYTE* digest, size_t capacity)
{
    VDIGEST_SHA512* s = &state->u.sha512;
    DWORD i;

    if (capacity < s->size)
        return ERROR_INSUFFICIENT_BUFFER;
    Pad<VDIGEST_SHA512, ULONGLONG, 128, 16, Compress512>(s);
    // The 32 bytes are h[0] to h[3], high byte first: i = 9 reads h[1] >> 48.
    for (i = 0; i < s->size; i++)
        digest[i] = (BYTE)(s->h[i / 8] >> (56 - 8 * (i % 8)));
    return 0;
}

DWORD FinishSha512_256(VDIGEST_STATE* state, WCHAR* text, size_t capacity)
{
    BYTE digest[VDIGEST_MAX_BYTES];
    DWORD size = state->u.sha512.size;

    // 32 bytes need 65 WCHARs, and again the test precedes the padding.
    if (capacity < (size_t)size * 2 + 1)
        return ERROR_INSUFFICIENT_BUFFER;
    FinishSha512_256Bytes(state, digest, sizeof(digest));
    return FormatDigestHex(digest, size, text, capacity);
}
