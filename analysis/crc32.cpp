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

BOOL FormatCrc32Text(const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity)
{
    DWORD crc = 0xFFFFFFFFu;
    SIZE_T i;

    BuildCrcTable();

    for (i = 0; i < length; i++)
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
