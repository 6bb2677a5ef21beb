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

// The progress dialog that a long pass shows (IDD_PROGRESS).
INT_PTR CALLBACK ProgressDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Bounds of the pass's reading, for tests: the size of each read, and the largest block that the
// pass asks of the heap before it streams the file through a ring of a few pieces instead.
// 0 restores the default.
void SetPassPieceSize(DWORD bytes);
void SetPassWholeBlockLimit(ULONGLONG bytes);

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
// The running register over more data (start with 0xFFFFFFFF; the checksum is its complement),
// by carry-less multiplication where the processor has it and by eight derived tables otherwise.
DWORD UpdateCrc32(DWORD crc, const BYTE* data, SIZE_T length);
BOOL FormatCrc32Value(DWORD crc, WCHAR* text, size_t capacity);
// FALSE keeps the table method even on a processor with carry-less multiplication (for tests).
void AllowCrcFolding(BOOL allowed);

// Shannon entropy of the bytes in bits per byte, "%.2f", into IDC_ENTROPY.
BOOL FormatEntropyText(const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity);
void ShowEntropy(HWND dialog, const BYTE* data, SIZE_T length);
// Adds the bytes' values to 256 running counts; the entropy of counts over total bytes.
void CountBytes(ULONGLONG counts[256], const BYTE* data, SIZE_T length);
BOOL FormatEntropyOfCounts(const ULONGLONG counts[256], ULONGLONG total, WCHAR* text, size_t capacity);

// A CryptoAPI digest as lower-case hexadecimal. The result is 0 when the text was made (and, for
// the Show procedures, written), otherwise the error code of the failing CryptoAPI step; on failure
// the text and the field are left as they were.
DWORD FormatDigestText(ALG_ID algorithm, const BYTE* data, SIZE_T length, WCHAR* text, size_t capacity);
// The same in steps, for data that arrives in pieces: BeginDigest obtains the context and the hash
// object (nothing is left held when it fails), HashMoreData adds a piece, FinishDigest makes the
// text and gives both back, EndDigest only gives them back.
DWORD BeginDigest(ALG_ID algorithm, HCRYPTPROV* provider, HCRYPTHASH* hash);
DWORD HashMoreData(HCRYPTHASH hash, const BYTE* data, SIZE_T length);
DWORD FinishDigest(HCRYPTPROV provider, HCRYPTHASH hash, WCHAR* text, size_t capacity);
void EndDigest(HCRYPTPROV provider, HCRYPTHASH hash);
DWORD ShowDigest(HWND dialog, int control, ALG_ID algorithm, const BYTE* data, SIZE_T length);
DWORD ShowMd5(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha1(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha256(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha384(HWND dialog, const BYTE* data, SIZE_T length);
DWORD ShowSha512(HWND dialog, const BYTE* data, SIZE_T length);
