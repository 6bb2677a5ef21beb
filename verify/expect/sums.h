// Expected digests read from outside text: the lines of sums files (GNU, BSD tagged, OpenSSL's,
// SFV, a digest alone) and the clipboard's text. Everything here works on bounded byte ranges
// and touches no window, so that it can be tested and fuzzed on its own.
#pragma once

#include "win32.h"

#include "analysis/vdigests.h"

// Which digest a tag, a section header, a list's name or a label names, as the verification
// knows it: a shown row (VERIFY_ID_ROW plus its index among the verify rows), a verification-only
// digest (VERIFY_ID_VDIGEST plus its index in g_vdigests), or one of the two below. 0 names none.
typedef int VERIFY_ID;
#define VERIFY_ID_ROW 0x100
#define VERIFY_ID_VDIGEST 0x200
// A digest that a tag, a section header or a list's name names but that the program does not
// compute at all (BLAKE3, xxh128 ...): lines of it are left alone.
#define VERIFY_ID_UNSHOWN 0x0FE
// "sha3" in a list's name says SHA-3 but not which: each line's length does.
#define VERIFY_ID_SHA3 0x0FF
// The longest digest the program computes, in bytes (SHA-512).
#define VERIFY_DIGEST_MAX 64
// The longest name of the analysed file, in UTF-8 bytes.
#define VERIFY_NAME_MAX (MAX_PATH * 4)

// How a row's value is compared: as a number (a CRC-32: "0x" and 1 to 8 digits, leading zeros or
// none) or as the bytes of a digest of fixed length.
#define VERIFY_AS_NUMBER 1
#define VERIFY_AS_BYTES 2

// What the verification needs of one result row, read from the table of analysers.
typedef struct VERIFY_ROW {
    int field;           // the result field's control identifier
    const WCHAR* name;   // its name in the verdict line: "MD5" ... "CRC-32"
    int compare;         // VERIFY_AS_NUMBER or VERIFY_AS_BYTES
    const char* const* tags;  // how lists name it (the row's tags[], NULL after the last)
    DWORD valueBytes;    // its value's length in bytes
    int textLength;      // the digest text's fixed length; 0 for a number ("0x" and 1 to 8 digits)
} VERIFY_ROW;

// The rows that can be verified, in the table's order, and their count.
const VERIFY_ROW* GetVerifyRows(int* count);
// The identifier of a row, and the row of an identifier (NULL for one that is none).
VERIFY_ID IdOfVerifyRow(const VERIFY_ROW* row);
const VERIFY_ROW* VerifyRowOfId(VERIFY_ID id);
// The row compared as a number (the CRC-32), or NULL when the table has none.
const VERIFY_ROW* FindNumberRow(void);

// The identifier of a verification-only digest, and the digest of an identifier (NULL for one
// that is none).
VERIFY_ID IdOfVdigest(const VDIGEST* vdigest);
const VDIGEST* VdigestOfId(VERIFY_ID id);

// The digest that a tag names (its bytes, without regard to ASCII case): a shown row's
// identifier, else a verification-only digest's, else 0. FindRowIdByTag looks at the shown rows only.
VERIFY_ID FindRowIdByTag(const char* tag, size_t length);
VERIFY_ID FindVerifyIdByTag(const char* tag, size_t length);

// One expected digest: what it is of (a shown row, or a verification-only digest; the algorithm
// is the identifier that named it), the value's bytes (a CRC-32 as its four bytes, high first)
// and the index of the source it came from. A digest that nothing names (no tag, section header
// or list name) is guessed: its algorithm is 0, and only its length says which rows it may be of.
// How a line names the file: by its own name (plain or as ./NAME), by a path whose last part is
// its name, or by another file's name (taken only where the reader asks for it: the one line of
// the file's own list).
#define NAMES_FILE 0
#define NAMES_PATH 1
#define NAMES_OTHER 2

typedef struct EXPECTED_DIGEST {
    VERIFY_ID algorithm;
    const VERIFY_ROW* row;     // the shown row it is of, or NULL
    const VDIGEST* vdigest;    // the verification-only digest it is of, or NULL
    BOOL guessed;
    int naming;          // NAMES_FILE, NAMES_PATH or NAMES_OTHER
    BYTE value[VERIFY_DIGEST_MAX];
    DWORD size;
    int source;
} EXPECTED_DIGEST;

// How a sums file's lines are read: the analysed file's own name (UTF-8), the algorithm that the
// sums file's name gives (0 when it gives none), whether the file is the analysed file's own
// (NAME.sha256: a digest alone on its line counts) and whether it is an SFV file. section is the
// algorithm of the section header ("# SHA512 HASH") that the lines stand under, 0 before any:
// ReadSumsText follows the headers itself.
// named, when not NULL, takes lines that name the file by a path (and, with otherNames, lines
// for any file) and receives the name each such line gives; with NULL only the file's own name
// counts.
typedef struct SUMS_NAMED {
    size_t length;
    char text[VERIFY_NAME_MAX + 2];
} SUMS_NAMED;

typedef struct SUMS_FORMAT {
    const char* name;
    size_t nameLength;
    VERIFY_ID algorithm;
    BOOL ownFile;
    BOOL sfv;
    VERIFY_ID section;
    SUMS_NAMED* named;
    BOOL otherNames;
} SUMS_FORMAT;

// One line, without its line end: TRUE with the expected digest when the line gives one for the
// analysed file. Its algorithm is the line's tag, else its section's, else the list name's: a
// shown row or a verification-only digest; a line of an algorithm that the program does not
// compute is left alone. Blank and comment lines, lines for
// other files, unknown tags and digests of a length that does not fit give FALSE.
BOOL ParseSumsLine(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected);

// A whole sums file, line by line: a UTF-8 byte-order mark, LF and CRLF line ends are taken in
// stride, and gpg --print-md's digests, grouped and wrapped over several lines, are joined. Each
// expected digest found (with source) goes to sink as it is read, with the name its line gives
// when it names the file otherwise than by its own name (NULL and 0 then); a sink that gives FALSE
// ends the reading. Gives how many went to the sink.
typedef BOOL (*SUMS_SINK)(void* context, const EXPECTED_DIGEST* expected, const char* named, size_t namedLength);
int ReadSumsText(const SUMS_FORMAT* format, const BYTE* data, size_t size, int source, SUMS_SINK sink,
                 void* context);

// The same into an array: stores at most capacity digests and gives how many it stored.
int ParseSumsText(const SUMS_FORMAT* format, const BYTE* data, size_t size, int source, EXPECTED_DIGEST* out,
                  int capacity);

// Copied text (the clipboard's), as people copy it from download pages, terminals and tools: at
// most COPIED_LINES_MAX lines that are not blank, giving at most one value of each digest length
// (a page may give SHA-256 and SHA-512 together). A value is a hexadecimal digest, alone or in
// groups of one width (bytes, or eight digits) that together make one digest's length; after a
// label ("SHA256:", "SHA-256", "SHA256 for data:", certutil's "SHA256 hash of NAME:",
// Get-FileHash's table or row), a prefix ("sha256:", "SHA256=", "--hash=sha256:") or as an SRI
// value ("sha384-<base64>") it is of that algorithm and held to its length; else it is guessed
// from its length. A CRC-32 is "0x" and 1 to 8 digits, or digits after a CRC32 label. Sums lines
// naming the file (wrapped over lines too) count as a list's would. A text with two different
// values of one length, or that names another file and not this one, gives nothing. Stores at
// most capacity digests and gives how many; name and nameLength are the analysed file's name as
// in SUMS_FORMAT.
#define COPIED_LINES_MAX 10
#define COPIED_MAX 8
int ParseCopiedText(const char* name, size_t nameLength, const char* text, size_t length, EXPECTED_DIGEST* out,
                    int capacity);

// A list written in UTF-16 (with its byte-order mark, as PowerShell 5.1's ">" writes) as UTF-8
// into out, which has room for size * 3 / 2 bytes: TRUE with its length, FALSE for a text
// without that mark.
BOOL DecodeUtf16Text(const BYTE* data, size_t size, BYTE* out, size_t* outSize);

// Where the lines of a list file are: the whole of it, or the signed text of a clear-signed one
// (the lines between its header and its signature, wherever the block begins: lines before or
// after it are not read). FALSE for an OpenPGP signature or message,
// armoured or binary, which is no list whatever its name (SHA256SUMS.asc may be either).
BOOL FindListText(const BYTE* data, size_t size, size_t* start, size_t* end);

// The section header of a list ("# SHA512 HASH", "# BLAKE2B HASH"): TRUE with its algorithm
// (a verification-only digest's identifier, or VERIFY_ID_UNSHOWN for one that the program does
// not compute) when the line is one.
BOOL ParseSectionHeader(const char* line, size_t length, VERIFY_ID* algorithm);

// A result field's text as a value of its row's kind; FALSE for a text that is none (empty).
BOOL ParseResultText(const VERIFY_ROW* row, const WCHAR* text, BYTE* value, DWORD* size);
