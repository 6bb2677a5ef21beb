// CRC-32 of ISO-HDLC / IEEE 802.3 (polynomial 0x04C11DB7, reflected, initial value and final
// exclusive-or 0xFFFFFFFF) of the loaded bytes, shown as "0x%X".
#include "analysis/analysis.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CRC_HAVE_CLMUL 1
#endif

DWORD g_crcTable[256];

static DWORD ReflectBits(DWORD value, int bits)
{
    DWORD result = 0;
    int i;

    for (i = 0; i < bits; i++) {
        if (value & ((DWORD)1 << i))
            result |= (DWORD)1 << (bits - 1 - i);
    }
    return result;
}

// The table by the reflect method: each index reflected into the top byte, eight steps of the
// plain polynomial most significant bit first, and the whole register reflected back.
void BuildCrcTable(void)
{
    DWORD i;
    int step;

    for (i = 0; i < 256; i++) {
        DWORD r = ReflectBits(i, 8) << 24;
        for (step = 0; step < 8; step++) {
            if (r & 0x80000000u)
                r = (r << 1) ^ 0x04C11DB7u;
            else
                r = r << 1;
        }
        g_crcTable[i] = ReflectBits(r, 32);
    }
}

// Eight tables derived from g_crcTable: entry k of table n is the register after entry k and n
// zero bytes, so eight bytes go through in one step with exactly the one-lookup result.
static DWORD g_crcSlices[8][256];

static void BuildCrcSlices(void)
{
    int n, k;

    BuildCrcTable();
    for (k = 0; k < 256; k++)
        g_crcSlices[0][k] = g_crcTable[k];
    for (n = 1; n < 8; n++) {
        for (k = 0; k < 256; k++)
            g_crcSlices[n][k] = (g_crcSlices[n - 1][k] >> 8) ^ g_crcTable[g_crcSlices[n - 1][k] & 0xFF];
    }
}

static DWORD UpdateCrcSliced(DWORD crc, const BYTE* data, SIZE_T length)
{
    SIZE_T i = 0;

    for (; length - i >= 8; i += 8) {
        const BYTE* p = data + i;
        DWORD low = crc ^ ((DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24));
        DWORD high = (DWORD)p[4] | ((DWORD)p[5] << 8) | ((DWORD)p[6] << 16) | ((DWORD)p[7] << 24);
        crc = g_crcSlices[7][low & 0xFF] ^ g_crcSlices[6][(low >> 8) & 0xFF] ^ g_crcSlices[5][(low >> 16) & 0xFF] ^
              g_crcSlices[4][low >> 24] ^ g_crcSlices[3][high & 0xFF] ^ g_crcSlices[2][(high >> 8) & 0xFF] ^
              g_crcSlices[1][(high >> 16) & 0xFF] ^ g_crcSlices[0][high >> 24];
    }
    for (; i < length; i++)
        crc = (crc >> 8) ^ g_crcSlices[0][(crc ^ data[i]) & 0xFF];
    return crc;
}

#ifdef CRC_HAVE_CLMUL

// Folding with carry-less multiplication. Sixteen bytes loaded little-endian hold 128 message
// bits reflected (the first bit in time is bit 0). Moving a 128-bit value A = Ah*x^64 + Al
// forward by F bits is A*x^F mod P = Ah*(x^(F+64) mod P) + Al*(x^F mod P); a reflected product
// of two 64-bit values comes out one bit short, so the constants are x^(F+63) and x^(F-1)
// mod P, reflected into 64 bits. They are derived here from the polynomial itself.
static ULONGLONG ReflectedPowerOfX(int power)
{
    ULONGLONG r = 1;  // x^0, bit b standing for x^b
    ULONGLONG reflected = 0;
    int i;

    for (i = 0; i < power; i++) {
        r <<= 1;
        if (r & 0x100000000ull)
            r ^= 0x104C11DB7ull;
    }
    for (i = 0; i < 32; i++) {
        if (r & ((ULONGLONG)1 << i))
            reflected |= (ULONGLONG)1 << (63 - i);
    }
    return reflected;
}

typedef struct CRC_FOLD_KEYS {
    ULONGLONG by512[2];  // four lanes of 16 bytes, each moved 64 bytes on
    ULONGLONG by128[2];  // one lane moved 16 bytes on
} CRC_FOLD_KEYS;

static CRC_FOLD_KEYS g_foldKeys;

static void BuildFoldKeys(void)
{
    g_foldKeys.by512[0] = ReflectedPowerOfX(512 + 63);
    g_foldKeys.by512[1] = ReflectedPowerOfX(512 - 1);
    g_foldKeys.by128[0] = ReflectedPowerOfX(128 + 63);
    g_foldKeys.by128[1] = ReflectedPowerOfX(128 - 1);
}

__attribute__((target("pclmul,sse2"))) static inline __m128i FoldLane(__m128i lane, __m128i keys, __m128i next)
{
    __m128i low = _mm_clmulepi64_si128(lane, keys, 0x00);
    __m128i high = _mm_clmulepi64_si128(lane, keys, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Takes all whole 16-byte blocks of at least 64 bytes and gives the register after them; the
// caller feeds the rest through the tables. The running register enters the first four bytes.
__attribute__((target("pclmul,sse2"))) static DWORD UpdateCrcFolded(DWORD crc, const BYTE* data, SIZE_T length,
                                                                    SIZE_T* taken)
{
    const __m128i keys512 = _mm_loadu_si128((const __m128i*)g_foldKeys.by512);
    const __m128i keys128 = _mm_loadu_si128((const __m128i*)g_foldKeys.by128);
    __m128i x0 = _mm_xor_si128(_mm_loadu_si128((const __m128i*)data), _mm_cvtsi32_si128((int)crc));
    __m128i x1 = _mm_loadu_si128((const __m128i*)(data + 16));
    __m128i x2 = _mm_loadu_si128((const __m128i*)(data + 32));
    __m128i x3 = _mm_loadu_si128((const __m128i*)(data + 48));
    SIZE_T done = 64;
    BYTE last[16];
    DWORD result = 0;
    int i;

    for (; length - done >= 64; done += 64) {
        x0 = FoldLane(x0, keys512, _mm_loadu_si128((const __m128i*)(data + done)));
        x1 = FoldLane(x1, keys512, _mm_loadu_si128((const __m128i*)(data + done + 16)));
        x2 = FoldLane(x2, keys512, _mm_loadu_si128((const __m128i*)(data + done + 32)));
        x3 = FoldLane(x3, keys512, _mm_loadu_si128((const __m128i*)(data + done + 48)));
    }
    x0 = FoldLane(x0, keys128, x1);
    x0 = FoldLane(x0, keys128, x2);
    x0 = FoldLane(x0, keys128, x3);
    for (; length - done >= 16; done += 16)
        x0 = FoldLane(x0, keys128, _mm_loadu_si128((const __m128i*)(data + done)));

    // The 128 folded bits have the same remainder as everything before them: their register,
    // from zero, is the register after all of it.
    _mm_storeu_si128((__m128i*)last, x0);
    for (i = 0; i < 16; i++)
        result = (result >> 8) ^ g_crcSlices[0][(result ^ last[i]) & 0xFF];
    *taken = done;
    return result;
}

static BOOL CpuHasClmul(void)
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") ? TRUE : FALSE;
}

#endif

// What the data pass may use, found out once for the process: the first CRC-32 to begin fills
// g_crcTable and derives the tables from it (and the folding keys where the processor can fold);
// one that begins meanwhile on another thread waits for them. Nothing writes the tables after,
// so analysers on several threads read them freely.
typedef struct CRC_METHODS {
    BOOL folding;
} CRC_METHODS;

static CRC_METHODS PrepareCrcMethods(void)
{
    CRC_METHODS methods;

    methods.folding = FALSE;
    BuildCrcSlices();
#ifdef CRC_HAVE_CLMUL
    methods.folding = CpuHasClmul();
    if (methods.folding)
        BuildFoldKeys();
#endif
    return methods;
}

static const CRC_METHODS* CrcMethods(void)
{
    static const CRC_METHODS methods = PrepareCrcMethods();
    return &methods;
}

static std::atomic<BOOL> g_crcFoldingAllowed(TRUE);

void AllowCrcFolding(BOOL allowed)
{
    g_crcFoldingAllowed.store(allowed);
}

// The running register over more data, by the fastest way this processor offers, each giving
// exactly the one-lookup checksum.
static DWORD UpdateCrc32(DWORD crc, const BYTE* data, SIZE_T length)
{
    const CRC_METHODS* methods = CrcMethods();

#ifdef CRC_HAVE_CLMUL
    if (length >= 64 && methods->folding && g_crcFoldingAllowed.load()) {
        SIZE_T taken = 0;
        crc = UpdateCrcFolded(crc, data, length, &taken);
        data += taken;
        length -= taken;
    }
#else
    (void)methods;
#endif
    return UpdateCrcSliced(crc, data, length);
}

DWORD BeginCrc32(ANALYSER_STATE* state)
{
    CrcMethods();
    state->crc = 0xFFFFFFFFu;
    return 0;
}

DWORD StepCrc32(ANALYSER_STATE* state, const BYTE* data, SIZE_T length)
{
    state->crc = UpdateCrc32(state->crc, data, length);
    return 0;
}

DWORD FinishCrc32(ANALYSER_STATE* state, WCHAR* text, size_t capacity)
{
    return swprintf_s(text, capacity, L"0x%X", (unsigned int)~state->crc) >= 0 ? 0 : ERROR_INSUFFICIENT_BUFFER;
}
