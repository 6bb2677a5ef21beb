// The analysis pass behind the Select button and the nine analysers that fill the main dialog's
// result fields. Each data analyser is a computation that yields its text and a step that shows it.
#pragma once

#include "win32.h"

// Size of the text buffers of the path and of the short results, terminator included.
#define RESULT_TEXT_SIZE 260
// Size of the digest text buffers, terminator included.
#define DIGEST_TEXT_SIZE 2048

// The Select command: choose a file, read it whole and run the nine analysers on it.
int PickFileToHash(HWND dialog);
void RunAnalysisPass(HWND dialog);
// Analyses the file that the path field names, as Select does once a file is chosen (a file named
// on the command line or dropped on the window comes this way too).
void AnalyseSelectedFile(HWND dialog);

// Size text ("%llu bytes.", "KB.", "MB.", "GB.") of a full 64-bit size, into IDC_SIZE of a dialog.
BOOL FormatSizeText(ULONGLONG size, WCHAR* text, size_t capacity);
void ShowSizeText(HWND dialog, ULONGLONG size);

// The last three characters of a path, shown as its extension in IDC_EXT; ShowExtText reads
// g_selectedPath.
BOOL FormatExtText(const WCHAR* path, WCHAR* text, size_t capacity);
void ShowExtText(HWND dialog);

// CRC-32 (reflected 0x04C11DB7) as "0x%X" into IDC_CRC32.
extern DWORD g_crcTable[256];
void BuildCrcTable(void);
BOOL FormatCrc32Text(const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity);
DWORD ShowCrc32(HWND dialog, const BYTE* data, SIZE_T length);

// Shannon entropy of the bytes in bits per byte, "%.2f", into IDC_ENTROPY.
BOOL FormatEntropyText(const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity);
void ShowEntropy(HWND dialog, const BYTE* data, SIZE_T length);

// A CryptoAPI digest as lower-case hexadecimal. The result is 0 when the text was made (and, for
// the Show procedures, written), otherwise the error code of the failing CryptoAPI step; on failure
// the text and the field are left as they were.
DWORD FormatDigestText(ALG_ID algorithm, const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity);
DWORD ShowDigest(HWND dialog, int control, ALG_ID algorithm, const BYTE* data, SIZE_T length);
DWORD ShowMd5(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha1(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha256(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha384(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha512(HWND dialog, const BYTE* data, SIZE_T length);
