// CRC-32 of ISO-HDLC / IEEE 802.3 (polynomial 0x04C11DB7, reflected, initial value and final
// exclusive-or 0xFFFFFFFF) of the loaded bytes, shown as "0x%X".
#include "analysis.h"

#include <cstring>

#include "resource.h"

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

// The data pass takes eight bytes a step through eight tables derived from g_crcTable (entry k of
// table n is the register after entry k and n zero bytes), which gives exactly the checksum of one
// lookup per byte at several times its speed. The last bytes go one at a time.
BOOL FormatCrc32Text(const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity)
{
    DWORD slices[8][256];
    DWORD crc = 0xFFFFFFFFu;
    SIZE_T i = 0;
    int n, k;

    BuildCrcTable();
    for (k = 0; k < 256; k++)
        slices[0][k] = g_crcTable[k];
    for (n = 1; n < 8; n++) {
        for (k = 0; k < 256; k++)
            slices[n][k] = (slices[n - 1][k] >> 8) ^ g_crcTable[slices[n - 1][k] & 0xFF];
    }

    for (; length - i >= 8; i += 8) {
        const BYTE* p = data + i;
        DWORD low = crc ^ ((DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24));
        DWORD high = (DWORD)p[4] | ((DWORD)p[5] << 8) | ((DWORD)p[6] << 16) | ((DWORD)p[7] << 24);
        crc = slices[7][low & 0xFF] ^ slices[6][(low >> 8) & 0xFF] ^ slices[5][(low >> 16) & 0xFF] ^
              slices[4][low >> 24] ^ slices[3][high & 0xFF] ^ slices[2][(high >> 8) & 0xFF] ^
              slices[1][(high >> 16) & 0xFF] ^ slices[0][high >> 24];
    }
    for (; i < length; i++)
        crc = (crc >> 8) ^ g_crcTable[(crc ^ data[i]) & 0xFF];

    return swprintf_s(text, capacity, L"0x%X", (unsigned int)~crc) >= 0;
}

DWORD ShowCrc32(HWND dialog, const BYTE* data, SIZE_T length)
{
    WCHAR text[RESULT_TEXT_SIZE];

    memset(text, 0, sizeof(text));
    FormatCrc32Text(data, length, text, RESULT_TEXT_SIZE);
    SetDlgItemTextW(dialog, IDC_CRC32, text);
    return 0;
}
