// The sums-line reader: expected digests in the forms that sums files and web pages write them.
// It reads bounded byte ranges only, never past the length it is given, and copies nothing but an
// escaped name (into a buffer of fixed size) and the digest's bytes.
#include "verify/sums.h"

#include <string.h>

typedef struct DIGEST_TAG {
    const char* tag;
    ALG_ID algorithm;
} DIGEST_TAG;

// The tags of BSD's and OpenSSL's tagged lines for the digests the program computes. Any other
// tag (SHA512/256, SHA3-256, BLAKE2b ...) names a digest the program does not compute.
static const DIGEST_TAG g_digestTags[] = {
    {"MD5", CALG_MD5},          {"SHA1", CALG_SHA1},         {"SHA-1", CALG_SHA1},
    {"SHA256", CALG_SHA_256},   {"SHA2-256", CALG_SHA_256},  {"SHA-256", CALG_SHA_256},
    {"SHA384", CALG_SHA_384},   {"SHA2-384", CALG_SHA_384},  {"SHA-384", CALG_SHA_384},
    {"SHA512", CALG_SHA_512},   {"SHA2-512", CALG_SHA_512},  {"SHA-512", CALG_SHA_512},
    {"CRC32", VERIFY_ALG_CRC32}, {"CRC-32", VERIFY_ALG_CRC32},
};

static BOOL IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static BOOL IsHex(char c)
{
    return HexValue(c) >= 0;
}

static BOOL IsTagChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == '_';
}

static char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// The algorithm of a tag (case aside), or 0 for a tag the program does not compute.
static ALG_ID AlgorithmOfTag(const char* tag, size_t length)
{
    size_t i, k;

    for (i = 0; i < sizeof(g_digestTags) / sizeof(g_digestTags[0]); i++) {
        const char* known = g_digestTags[i].tag;
        if (strlen(known) != length)
            continue;
        for (k = 0; k < length && UpperAscii(tag[k]) == known[k]; k++) {
        }
        if (k == length)
            return FindVerifyRowByAlgorithm(g_digestTags[i].algorithm) != NULL ? g_digestTags[i].algorithm : 0;
    }
    return 0;
}

// TRUE when some digest row's text has this many hexadecimal digits.
static BOOL IsDigestLength(size_t length)
{
    int count;
    const VERIFY_ROW* rows = GetVerifyRows(&count);
    int i;

    for (i = 0; i < count; i++) {
        if (rows[i].textLength > 0 && (size_t)rows[i].textLength == length)
            return TRUE;
    }
    return FALSE;
}

// A tag of tag characters that names some digest: the algorithm when a row computes it,
// VERIFY_ALG_UNSHOWN when none does.
static ALG_ID AlgorithmOfAnyTag(const char* tag, size_t length)
{
    ALG_ID algorithm = AlgorithmOfTag(tag, length);
    size_t i;

    if (algorithm != 0)
        return algorithm;
    if (length == 0)
        return 0;
    for (i = 0; i < length; i++) {
        if (!IsTagChar(tag[i]))
            return 0;
    }
    return VERIFY_ALG_UNSHOWN;
}

// A CRC-32 of 1 to 8 hexadecimal digits as its four bytes, high first: leading zeros or none,
// the value is the same.
static BOOL DecodeCrc(const char* hex, size_t length, EXPECTED_DIGEST* expected)
{
    DWORD value = 0;
    size_t i;

    if (length == 0 || length > 8)
        return FALSE;
    for (i = 0; i < length; i++) {
        int v = HexValue(hex[i]);
        if (v < 0)
            return FALSE;
        value = (value << 4) | (DWORD)v;
    }
    expected->value[0] = (BYTE)(value >> 24);
    expected->value[1] = (BYTE)(value >> 16);
    expected->value[2] = (BYTE)(value >> 8);
    expected->value[3] = (BYTE)value;
    expected->size = 4;
    return TRUE;
}

static BOOL DecodeHex(const char* hex, size_t length, BYTE* value, DWORD* size)
{
    size_t i;

    if (length == 0 || length % 2 != 0 || length / 2 > VERIFY_DIGEST_MAX)
        return FALSE;
    for (i = 0; i < length; i += 2) {
        int high = HexValue(hex[i]);
        int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return FALSE;
        value[i / 2] = (BYTE)((high << 4) | low);
    }
    *size = (DWORD)(length / 2);
    return TRUE;
}

// The expected digest from its hexadecimal text: the algorithm from the tag, else from the
// section header, else from the sums file's name; a text of another length than the algorithm's
// is none. With none of them the digest is only guessed, from a length that some row has: which
// of the digests of that length it is (a BLAKE2b-512 is as long as a SHA-512) nobody said.
static BOOL ResolveDigest(const SUMS_FORMAT* format, ALG_ID tagged, const char* hex, size_t length,
                          EXPECTED_DIGEST* expected)
{
    const VERIFY_ROW* row;
    ALG_ID algorithm = tagged != 0 ? tagged : format->section != 0 ? format->section : format->algorithm;

    if (algorithm == VERIFY_ALG_UNSHOWN)
        return FALSE;
    memset(expected, 0, sizeof(*expected));
    if (algorithm == 0) {
        if (!IsDigestLength(length))
            return FALSE;
        expected->guessed = TRUE;
        return DecodeHex(hex, length, expected->value, &expected->size);
    }
    expected->algorithm = algorithm;
    if (algorithm == VERIFY_ALG_CRC32)
        return DecodeCrc(hex, length, expected);
    row = FindVerifyRowByAlgorithm(algorithm);
    if (row == NULL || (size_t)row->textLength != length)
        return FALSE;
    return DecodeHex(hex, length, expected->value, &expected->size);
}

static BOOL KeepName(const SUMS_FORMAT* format, const char* name, size_t length)
{
    if (length > VERIFY_NAME_MAX)
        return FALSE;
    memcpy(format->named->text, name, length);
    format->named->text[length] = '\0';
    format->named->length = length;
    return TRUE;
}

// The line names the analysed file: its own name, plain or as "./name"; where the reader asks
// for more (format->named), a path whose last part is the name, or any name at all.
static BOOL NamesTheFile(const SUMS_FORMAT* format, const char* name, size_t length)
{
    const char* slash;

    if (format->named != NULL)
        format->named->length = 0;
    if (length == format->nameLength && memcmp(name, format->name, length) == 0)
        return TRUE;
    if (length == format->nameLength + 2 && name[0] == '.' && name[1] == '/' &&
        memcmp(name + 2, format->name, format->nameLength) == 0)
        return TRUE;
    if (format->named == NULL || length == 0 || memchr(name, '\0', length) != NULL)
        return FALSE;
    if (format->otherNames)
        return KeepName(format, name, length);
    slash = name + length;
    while (slash > name && slash[-1] != '/')
        slash--;
    if (slash == name || (size_t)(name + length - slash) != format->nameLength ||
        memcmp(slash, format->name, format->nameLength) != 0)
        return FALSE;
    return KeepName(format, name, length);
}

// GNU's undoing of its escapes in a name that contains a backslash or a line break.
static BOOL UnescapeName(const char* name, size_t length, char* out, size_t capacity, size_t* outLength)
{
    size_t i, n = 0;

    for (i = 0; i < length; i++) {
        char c = name[i];
        if (c == '\\') {
            if (++i >= length)
                return FALSE;
            if (name[i] == '\\')
                c = '\\';
            else if (name[i] == 'n')
                c = '\n';
            else if (name[i] == 'r')
                c = '\r';
            else
                return FALSE;
        }
        if (n >= capacity)
            return FALSE;
        out[n++] = c;
    }
    *outLength = n;
    return TRUE;
}

// "TAG (name) = digest" (BSD) or "TAG(name)= digest" (OpenSSL), escaped as GNU's escapes
// (after a backslash that the caller took off) when the name holds a backslash or a line break.
// *tagged tells whether the line has this form at all: a tagged line with an unknown tag is
// ignored, never read another way.
static BOOL ParseTagged(const SUMS_FORMAT* format, const char* line, size_t length, BOOL escaped, BOOL* tagged,
                        EXPECTED_DIGEST* expected)
{
    char unescaped[VERIFY_NAME_MAX + 2];
    const char* name;
    size_t nameLength;
    size_t tagEnd = 0, open, nameStart, hexStart, hexEnd, j;
    ALG_ID algorithm;

    *tagged = FALSE;
    while (tagEnd < length && IsTagChar(line[tagEnd]))
        tagEnd++;
    if (tagEnd == 0)
        return FALSE;
    open = tagEnd;
    if (open < length && line[open] == ' ')
        open++;
    if (open >= length || line[open] != '(')
        return FALSE;
    nameStart = open + 1;

    j = length;
    while (j > nameStart && IsBlank(line[j - 1]))
        j--;
    hexEnd = j;
    while (j > nameStart && IsHex(line[j - 1]))
        j--;
    hexStart = j;
    if (hexStart == hexEnd)
        return FALSE;
    if (j > nameStart && line[j - 1] == ' ')
        j--;
    if (j <= nameStart || line[j - 1] != '=')
        return FALSE;
    j--;
    if (j > nameStart && line[j - 1] == ' ')
        j--;
    if (j <= nameStart || line[j - 1] != ')')
        return FALSE;
    *tagged = TRUE;

    algorithm = AlgorithmOfTag(line, tagEnd);
    if (algorithm == 0)
        return FALSE;
    name = line + nameStart;
    nameLength = j - 1 - nameStart;
    if (escaped) {
        if (!UnescapeName(name, nameLength, unescaped, sizeof(unescaped), &nameLength))
            return FALSE;
        name = unescaped;
    }
    if (!NamesTheFile(format, name, nameLength))
        return FALSE;
    return ResolveDigest(format, algorithm, line + hexStart, hexEnd - hexStart, expected);
}

// "digest  name", "digest *name", and the same after a backslash with an escaped name.
static BOOL ParseGnu(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected)
{
    char unescaped[VERIFY_NAME_MAX + 2];
    const char* name;
    size_t nameLength;
    BOOL escaped = length > 0 && line[0] == '\\';
    size_t hexStart = escaped ? 1 : 0;
    size_t j = hexStart;

    size_t hexEnd;

    while (j < length && IsHex(line[j]))
        j++;
    hexEnd = j;
    if (j == hexStart || j >= length || line[j] != ' ')
        return FALSE;
    if (j + 1 < length && (line[j + 1] == ' ' || line[j + 1] == '*'))
        j++;
    name = line + j + 1;
    nameLength = length - (j + 1);
    if (nameLength == 0)
        return FALSE;
    if (escaped) {
        if (!UnescapeName(name, nameLength, unescaped, sizeof(unescaped), &nameLength))
            return FALSE;
        name = unescaped;
    }
    if (!NamesTheFile(format, name, nameLength))
        return FALSE;
    return ResolveDigest(format, 0, line + hexStart, hexEnd - hexStart, expected);
}

// SFV: "name CRC32", eight hexadecimal digits after white space at the line's end.
static BOOL ParseSfv(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected)
{
    size_t j = length, hexEnd, hexStart;

    while (j > 0 && IsBlank(line[j - 1]))
        j--;
    hexEnd = j;
    while (j > 0 && IsHex(line[j - 1]))
        j--;
    hexStart = j;
    if (hexEnd - hexStart != 8 || j == 0 || !IsBlank(line[j - 1]))
        return FALSE;
    while (j > 0 && IsBlank(line[j - 1]))
        j--;
    if (j == 0 || !NamesTheFile(format, line, j))
        return FALSE;
    memset(expected, 0, sizeof(*expected));
    expected->algorithm = VERIFY_ALG_CRC32;
    return DecodeCrc(line + hexStart, hexEnd - hexStart, expected);
}

// A digest alone on its line, in the analysed file's own sums file (NAME.sha256).
static BOOL ParseLoneDigest(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected)
{
    size_t start = 0, end = length, i;

    if (!format->ownFile || format->algorithm == 0)
        return FALSE;
    while (start < end && IsBlank(line[start]))
        start++;
    while (end > start && IsBlank(line[end - 1]))
        end--;
    for (i = start; i < end; i++) {
        if (!IsHex(line[i]))
            return FALSE;
    }
    return ResolveDigest(format, 0, line + start, end - start, expected);
}

static BOOL ParseOneLine(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected);

BOOL ParseSumsLine(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected)
{
    if (!ParseOneLine(format, line, length, expected))
        return FALSE;
    expected->naming = format->named == NULL || format->named->length == 0 ? NAMES_FILE
                       : format->otherNames                                 ? NAMES_OTHER
                                                                            : NAMES_PATH;
    return TRUE;
}

static BOOL ParseOneLine(const SUMS_FORMAT* format, const char* line, size_t length, EXPECTED_DIGEST* expected)
{
    BOOL tagged;
    size_t start = 0;

    if (length > 0 && line[length - 1] == '\r')
        length--;
    while (start < length && IsBlank(line[start]))
        start++;
    if (start == length || line[start] == '#' || line[start] == ';')
        return FALSE;
    line += start;
    length -= start;

    if (ParseTagged(format, line, length, FALSE, &tagged, expected))
        return TRUE;
    if (tagged)
        return FALSE;
    if (length > 1 && line[0] == '\\') {
        if (ParseTagged(format, line + 1, length - 1, TRUE, &tagged, expected))
            return TRUE;
        if (tagged)
            return FALSE;
    }
    if (format->sfv)
        return ParseSfv(format, line, length, expected);
    if (ParseGnu(format, line, length, expected))
        return TRUE;
    if (format->algorithm == 0 && ParseSfv(format, line, length, expected))
        return TRUE;
    return ParseLoneDigest(format, line, length, expected);
}

static void PutUtf8(BYTE* out, size_t* n, DWORD c)
{
    if (c < 0x80) {
        out[(*n)++] = (BYTE)c;
    } else if (c < 0x800) {
        out[(*n)++] = (BYTE)(0xC0 | (c >> 6));
        out[(*n)++] = (BYTE)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out[(*n)++] = (BYTE)(0xE0 | (c >> 12));
        out[(*n)++] = (BYTE)(0x80 | ((c >> 6) & 0x3F));
        out[(*n)++] = (BYTE)(0x80 | (c & 0x3F));
    } else {
        out[(*n)++] = (BYTE)(0xF0 | (c >> 18));
        out[(*n)++] = (BYTE)(0x80 | ((c >> 12) & 0x3F));
        out[(*n)++] = (BYTE)(0x80 | ((c >> 6) & 0x3F));
        out[(*n)++] = (BYTE)(0x80 | (c & 0x3F));
    }
}

BOOL DecodeUtf16Text(const BYTE* data, size_t size, BYTE* out, size_t* outSize)
{
    BOOL little;
    size_t at, n = 0;

    if (size < 2 || !((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
        return FALSE;
    little = data[0] == 0xFF;
    // Each unit of two bytes becomes at most three, a pair of four at most four: size * 3 / 2.
    for (at = 2; at + 1 < size; at += 2) {
        DWORD c = little ? (DWORD)(data[at] | (data[at + 1] << 8)) : (DWORD)((data[at] << 8) | data[at + 1]);
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < size) {
            DWORD low = little ? (DWORD)(data[at + 2] | (data[at + 3] << 8)) : (DWORD)((data[at + 2] << 8) | data[at + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // half of a pair alone is no character
        PutUtf8(out, &n, c);
    }
    *outSize = n;
    return TRUE;
}

static BOOL BeginsWith(const BYTE* data, size_t size, size_t at, const char* text)
{
    size_t length = strlen(text);

    return at <= size && size - at >= length && memcmp(data + at, text, length) == 0;
}

// The first line at or after at that begins with text, or size.
static size_t FindLineStarting(const BYTE* data, size_t size, size_t at, const char* text)
{
    while (at < size) {
        const BYTE* end;
        if (BeginsWith(data, size, at, text))
            return at;
        end = (const BYTE*)memchr(data + at, '\n', size - at);
        if (end == NULL)
            break;
        at = (size_t)(end - data) + 1;
    }
    return size;
}

BOOL FindListText(const BYTE* data, size_t size, size_t* start, size_t* end)
{
    size_t at = 0;

    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        at = 3;
    while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n'))
        at++;
    // A binary packet: an old-format header is a byte that no UTF-8 text begins with; a new-format
    // signature packet (0xC2) is followed by a length, never by the continuation byte of a "\xC2?"
    // character.
    if (at < size && ((data[at] >= 0x80 && data[at] <= 0xBF) ||
                      (data[at] == 0xC2 && (at + 1 >= size || data[at + 1] < 0x80 || data[at + 1] > 0xBF))))
        return FALSE;
    if (BeginsWith(data, size, at, "-----BEGIN PGP SIGNED MESSAGE-----")) {
        // The armour headers ("Hash: SHA256") end at the first empty line; the text runs to the
        // signature.
        size_t text = FindLineStarting(data, size, at, "\n");
        size_t crlf = FindLineStarting(data, size, at, "\r\n");
        text = text < crlf ? text + 1 : crlf + 2;
        if (text > size)
            text = size;
        *start = text;
        *end = FindLineStarting(data, size, text, "-----BEGIN PGP SIGNATURE-----");
        return TRUE;
    }
    if (BeginsWith(data, size, at, "-----BEGIN PGP "))
        return FALSE;
    *start = 0;
    *end = size;
    return TRUE;
}

BOOL ParseSectionHeader(const char* line, size_t length, ALG_ID* algorithm)
{
    size_t start = 0, tagStart, tagEnd, i;
    static const char hash[] = "HASH";

    while (length > 0 && (IsBlank(line[length - 1]) || line[length - 1] == '\r'))
        length--;
    while (start < length && IsBlank(line[start]))
        start++;
    if (start >= length || line[start] != '#')
        return FALSE;
    start++;
    while (start < length && IsBlank(line[start]))
        start++;
    tagStart = start;
    while (start < length && IsTagChar(line[start]))
        start++;
    tagEnd = start;
    if (tagEnd == tagStart || start >= length || !IsBlank(line[start]))
        return FALSE;
    while (start < length && IsBlank(line[start]))
        start++;
    if (length - start != sizeof(hash) - 1)
        return FALSE;
    for (i = 0; i < sizeof(hash) - 1; i++) {
        if (UpperAscii(line[start + i]) != hash[i])
            return FALSE;
    }
    *algorithm = AlgorithmOfAnyTag(line + tagStart, tagEnd - tagStart);
    return *algorithm != 0;
}

// Hexadecimal digits in groups with blanks between them, as gpg --print-md writes a digest:
// adds them to hex (which holds at most VERIFY_DIGEST_MAX * 2) and gives 1; 0 when the text is
// anything else, -1 when the digits would be more than any digest has.
static int TakeHexGroups(const char* text, size_t length, char* hex, size_t* digits)
{
    size_t i, n = *digits;

    while (length > 0 && (IsBlank(text[length - 1]) || text[length - 1] == '\r'))
        length--;
    for (i = 0; i < length; i++) {
        if (IsBlank(text[i]))
            continue;
        if (!IsHex(text[i]))
            return 0;
        if (n >= VERIFY_DIGEST_MAX * 2)
            return -1;
        hex[n++] = text[i];
    }
    if (n == *digits)
        return 0;
    *digits = n;
    return 1;
}

// The first line of gpg --print-md's form, "NAME: 8AE893E7 09299645 ...", for the file: TRUE
// with the digits it holds.
static BOOL ParsePrintMdStart(const SUMS_FORMAT* format, const char* line, size_t length, char* hex, size_t* digits)
{
    size_t colon;

    for (colon = 1; colon + 1 < length; colon++) {
        if (line[colon] != ':' || line[colon + 1] != ' ')
            continue;
        *digits = 0;
        if (TakeHexGroups(line + colon + 2, length - colon - 2, hex, digits) == 1 && NamesTheFile(format, line, colon))
            return TRUE;
    }
    return FALSE;
}

static size_t LineLengthAt(const char* text, size_t size, size_t at)
{
    const char* end = (const char*)memchr(text + at, '\n', size - at);
    return end != NULL ? (size_t)(end - (text + at)) : size - at;
}

int ReadSumsText(const SUMS_FORMAT* givenFormat, const BYTE* data, size_t size, int source, SUMS_SINK sink,
                 void* context)
{
    const char* text = (const char*)data;
    size_t at = 0;
    int count = 0;
    EXPECTED_DIGEST expected;
    SUMS_FORMAT format = *givenFormat;
    char hex[VERIFY_DIGEST_MAX * 2];
    size_t digits;

    format.section = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        at = 3;
    while (at < size) {
        size_t lineLength = LineLengthAt(text, size, at);
        ALG_ID section;
        BOOL found = FALSE;
        if (ParseSectionHeader(text + at, lineLength, &section)) {
            format.section = section;
        } else if (ParsePrintMdStart(&format, text + at, lineLength, hex, &digits)) {
            // The digest goes on over the lines that begin with a blank and hold hex groups only.
            BOOL whole = TRUE;
            while (at + lineLength + 1 < size) {
                size_t next = at + lineLength + 1;
                size_t nextLength = LineLengthAt(text, size, next);
                int taken;
                if (nextLength == 0 || !IsBlank(text[next]))
                    break;
                taken = TakeHexGroups(text + next, nextLength, hex, &digits);
                if (taken == 0)
                    break;
                at = next;
                lineLength = nextLength;
                if (taken < 0) {
                    whole = FALSE;
                    break;
                }
            }
            found = whole && ResolveDigest(&format, 0, hex, digits, &expected);
            if (found)
                expected.naming = format.named == NULL || format.named->length == 0 ? NAMES_FILE
                                  : format.otherNames                                ? NAMES_OTHER
                                                                                     : NAMES_PATH;
        } else {
            found = ParseSumsLine(&format, text + at, lineLength, &expected);
        }
        if (found) {
            const BOOL byName = expected.naming != NAMES_FILE;
            expected.source = source;
            count++;
            if (!sink(context, &expected, byName ? format.named->text : NULL, byName ? format.named->length : 0))
                break;
        }
        at += lineLength + 1;
    }
    return count;
}

typedef struct SUMS_ARRAY {
    EXPECTED_DIGEST* out;
    int capacity;
    int count;
} SUMS_ARRAY;

static BOOL StoreInArray(void* context, const EXPECTED_DIGEST* expected, const char* named, size_t namedLength)
{
    (void)named;
    (void)namedLength;
    SUMS_ARRAY* array = (SUMS_ARRAY*)context;

    array->out[array->count++] = *expected;
    return array->count < array->capacity;
}

int ParseSumsText(const SUMS_FORMAT* format, const BYTE* data, size_t size, int source, EXPECTED_DIGEST* out,
                  int capacity)
{
    SUMS_ARRAY array;

    if (capacity <= 0)
        return 0;
    array.out = out;
    array.capacity = capacity;
    array.count = 0;
    ReadSumsText(format, data, size, source, StoreInArray, &array);
    return array.count;
}

static BOOL IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

BOOL ParseClipboardText(const char* name, size_t nameLength, const char* text, size_t length,
                        EXPECTED_DIGEST* expected)
{
    SUMS_FORMAT format;
    size_t start = 0, end = length, i;
    BOOL allHex = TRUE;

    while (start < end && IsSpace(text[start]))
        start++;
    while (end > start && IsSpace(text[end - 1]))
        end--;
    if (start == end)
        return FALSE;
    for (i = start; i < end; i++) {
        if (text[i] == '\n' || text[i] == '\r')
            return FALSE;  // more than one line
        if (!IsHex(text[i]))
            allHex = FALSE;
    }
    text += start;
    length = end - start;

    memset(&format, 0, sizeof(format));
    format.name = name;
    format.nameLength = nameLength;
    if (length >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        memset(expected, 0, sizeof(*expected));
        expected->algorithm = VERIFY_ALG_CRC32;
        if (DecodeCrc(text + 2, length - 2, expected))
            return TRUE;
    }
    if (allHex)
        return ResolveDigest(&format, 0, text, length, expected);
    return ParseSumsLine(&format, text, length, expected);
}

BOOL ParseResultText(const VERIFY_ROW* row, const WCHAR* text, BYTE* value, DWORD* size)
{
    char narrow[VERIFY_DIGEST_MAX * 2 + 1];
    EXPECTED_DIGEST crc;
    size_t length = 0;

    // Result texts are ASCII: anything else is no result of this kind.
    while (text[length] != L'\0') {
        if (length >= sizeof(narrow) - 1 || text[length] >= 0x80)
            return FALSE;
        narrow[length] = (char)text[length];
        length++;
    }
    if (row->algorithm == VERIFY_ALG_CRC32) {
        if (length < 3 || narrow[0] != '0' || narrow[1] != 'x' || !DecodeCrc(narrow + 2, length - 2, &crc))
            return FALSE;
        memcpy(value, crc.value, 4);
        *size = 4;
        return TRUE;
    }
    if ((size_t)row->textLength != length)
        return FALSE;
    return DecodeHex(narrow, length, value, size);
}
