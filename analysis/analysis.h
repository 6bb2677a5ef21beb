// The analysis behind the Select button: the table of data analysers, the size and extension
// texts, and the Select command that fills the main dialog's result fields.
#pragma once

#include "win32.h"

// Size of the text buffers of the path and of the short results, terminator included.
#define RESULT_TEXT_SIZE 260
// Size of the digest text buffers, terminator included.
#define DIGEST_TEXT_SIZE 2048

// ---------------------------------------------------------------------------------------------
// The data analysers: each turns the file's bytes, as they arrive in pieces, into the text of one
// result field.

// The running state of one analyser over data that arrives in pieces.
typedef struct tagANALYSER_STATE {
    HCRYPTPROV provider;   // a digest's context and hash object
    HCRYPTHASH hash;
    ULONGLONG counts[256]; // the entropy's count of each byte value
    ULONGLONG total;       // bytes taken so far
    DWORD crc;             // the CRC-32's running register
} ANALYSER_STATE;

// How an analyser that is no CryptoAPI digest makes its text: begin, one step for each piece,
// then the text at the end.
typedef DWORD (*ANALYSER_BEGIN)(ANALYSER_STATE* state);
typedef DWORD (*ANALYSER_STEP)(ANALYSER_STATE* state, const BYTE* data, SIZE_T length);
typedef DWORD (*ANALYSER_FINISH)(ANALYSER_STATE* state, WCHAR* text, size_t capacity);

// Longest report label a row may have, terminator included.
#define REPORT_LABEL_SIZE 16
// How many spellings of a checksum's or digest's name a row lists.
#define ANALYSER_TAG_COUNT 4

// What a row's result is, which says how it is compared with what a list or copied text expects:
// a CRC-32 as the number it is (whatever digits it is written with), a digest as its bytes, and
// the entropy not at all. The size and the extension are no rows: they need none of the data, so
// the pass does not run them, and nothing verifies them.
typedef enum tagANALYSER_KIND {
    ANALYSER_CRC,
    ANALYSER_ENTROPY,
    ANALYSER_DIGEST,
} ANALYSER_KIND;

typedef struct tagDATA_ANALYSER {
    ANALYSER_KIND kind;
    int field;                            // the main dialog's result field (IDC_...)
    char reportLabel[REPORT_LABEL_SIZE];  // its report entry's label: a line feed first, ": " last
    const WCHAR* name;                    // its name in messages ("entropy", "SHA-1")
    const WCHAR* shortName;               // a checksum's display name ("CRC-32"); NULL if none
    const WCHAR* helpName;                // its name in the command line's help ("byte entropy")
    ALG_ID algorithm;                     // a CryptoAPI digest's algorithm; 0 for the others
    ANALYSER_BEGIN begin;                 // the others' steps (a digest of our own too); NULL for CryptoAPI's
    ANALYSER_STEP step;
    ANALYSER_FINISH finish;
    DWORD textLength;                     // the length of its text where fixed; 0 where it varies
    const char* tags[ANALYSER_TAG_COUNT]; // how lists and copied text name it (tags, section headers,
                                          // labels, list names), compared without regard to case;
                                          // NULL after the last; none for the entropy
    DWORD valueBytes;                     // its value's length in bytes (a CRC-32's four); 0 for the entropy
} DATA_ANALYSER;

// The rows, in the order in which the report and the help list them.
#define DATA_ANALYSER_COUNT 7
extern const DATA_ANALYSER g_dataAnalysers[DATA_ANALYSER_COUNT];

// One row's analysis, whatever makes its text. BeginAnalyser holds nothing when it fails;
// StepAnalyser takes one more piece and gives everything back when it fails; FinishAnalyser makes
// the text (left as it was on failure) and gives everything back; AbandonAnalyser gives back what
// a begun analysis holds. Each gives 0, or the error of the step that failed (never 0).
DWORD BeginAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state);
DWORD StepAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state, WCHAR* text, size_t capacity);
void AbandonAnalyser(const DATA_ANALYSER* analyser, ANALYSER_STATE* state);

// CRC-32 (reflected 0x04C11DB7) as "0x%X". The first CRC-32 of the process fills the table.
extern DWORD g_crcTable[256];
void BuildCrcTable(void);
DWORD BeginCrc32(ANALYSER_STATE* state);
DWORD StepCrc32(ANALYSER_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishCrc32(ANALYSER_STATE* state, WCHAR* text, size_t capacity);
// FALSE keeps the table method even on a processor with carry-less multiplication (for tests).
void AllowCrcFolding(BOOL allowed);

// Shannon entropy of the bytes in bits per byte, "%.2f".
DWORD BeginEntropy(ANALYSER_STATE* state);
DWORD StepEntropy(ANALYSER_STATE* state, const BYTE* data, SIZE_T length);
DWORD FinishEntropy(ANALYSER_STATE* state, WCHAR* text, size_t capacity);

// A CryptoAPI digest as lower-case hexadecimal, in steps: BeginDigest obtains the context and the
// hash object (nothing is left held when it fails), HashMoreData adds a piece, FinishDigest makes
// the text and gives both back, EndDigest only gives them back. Each gives 0, or the error of the
// failing CryptoAPI step.
DWORD BeginDigest(ALG_ID algorithm, HCRYPTPROV* provider, HCRYPTHASH* hash);
DWORD HashMoreData(HCRYPTHASH hash, const BYTE* data, SIZE_T length);
DWORD FinishDigest(HCRYPTPROV provider, HCRYPTHASH hash, WCHAR* text, size_t capacity);
void EndDigest(HCRYPTPROV provider, HCRYPTHASH hash);

// ---------------------------------------------------------------------------------------------
// The size and extension texts, which need no data.

// Size text ("%llu bytes.", "KB.", "MB.", "GB.") of a full 64-bit size, into IDC_SIZE of a dialog.
BOOL FormatSizeText(ULONGLONG size, WCHAR* text, size_t capacity);
void ShowSizeText(HWND dialog, ULONGLONG size);

// The last three characters of a path, shown as its extension in IDC_EXT; ShowExtText reads
// g_selectedPath.
BOOL FormatExtText(const WCHAR* path, WCHAR* text, size_t capacity);
void ShowExtText(HWND dialog);

// ---------------------------------------------------------------------------------------------
// The Select command: choose a file, read it through the analysers and show their results.
int PickFileToHash(HWND dialog);
void RunAnalysisPass(HWND dialog);
// Analyses the file that the path field names, as Select does once a file is chosen (a file named
// on the command line or dropped on the window comes this way too).
void AnalyseSelectedFile(HWND dialog);
// The box for a file that cannot be analysed because of its name (too long, or no full path can be
// made of it): "The file cannot be analysed: " and the system's text for the error.
void ShowRefusedName(HWND dialog, DWORD error);

// The Select command tells the dialog it fills when a pass starts and how it ended, by sending
// it these (the dialog's handling is done before the command goes on). WM_PASS_ENDED's wParam:
// the pass finished (the fields show the file that g_selectedPath names), was cancelled (the
// fields are as before it) or failed (the fields are empty).
#define WM_PASS_STARTING (WM_APP + 15)
#define WM_PASS_ENDED (WM_APP + 16)
#define PASS_ENDED_FINISHED 0
#define PASS_ENDED_CANCELLED 1
#define PASS_ENDED_FAILED 2

// The progress dialog that a long pass shows (IDD_PROGRESS).
INT_PTR CALLBACK ProgressDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Its text: "412 of 1024 MiB, 690 MiB/s, about 1 s left" for bytes done of a length at a speed in
// bytes a second (0 while there is no estimate yet: then the counts alone); counts under 10 MiB in
// tenths ("0.5 of 64 MiB"). A length of 0, or one the bytes done have passed (a pseudo-file, a file
// that grows), is not known: "412 MiB read, 690 MiB/s", with no time left.
BOOL FormatProgressText(ULONGLONG done, ULONGLONG length, ULONGLONG bytesPerSecond, WCHAR* text, size_t capacity);

// The size of each read of a pass, for tests; the pass streams the file through a ring of a few
// such pieces, or of the file's size when it is smaller. 0 restores the default.
void SetPassPieceSize(DWORD bytes);
DWORD GetPassPieceSize(void);

// What the verification asks of the Select command's pass, on the window thread: while
// WM_PASS_STARTING is handled, that it will decide which verification-only digests (of
// g_vdigests, a bit each) the pass computes; then the decision, as soon as the lists beside the
// file are known (before the pass has started, or while it runs), and before it what is known to
// be wanted so far (the pass takes that when it waits no longer). Too late a decision asks nothing.
void ExpectPassVdigests(void);
void AddPassVdigests(LONG mask);
void DecidePassVdigests(LONG mask);
// A verification-only digest that the last finished pass computed (its bytes), or NULL.
const BYTE* GetAnalysedVdigest(int index);
