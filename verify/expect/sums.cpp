// The sums-line reader: expected digests in the forms that sums files and web pages write them.
// It reads bounded byte ranges only, never past the length it is given, and copies nothing but an
// escaped name (into a buffer of fixed size) and the digest's bytes.
#include "verify/expect/sums.h"

#include <string.h>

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

// The shown row that a tag names (case aside), or 0: the rows' own tags say how lists name them.
static VERIFY_ID AlgorithmOfTag(const char* tag, size_t length)
{
    return FindRowIdByTag(tag, length);
}

// The identifier of the row compared as a number (the CRC-32), 0 when there is none, and whether
// an identifier is that row's.
static VERIFY_ID NumberId(void)
{
    return IdOfVerifyRow(FindNumberRow());
}

static BOOL IsNumberId(VERIFY_ID id)
{
    const VERIFY_ROW* row = VerifyRowOfId(id);
    return row != NULL && row->compare == VERIFY_AS_NUMBER;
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

// A tag of tag characters that names some digest: the algorithm when a row computes it, a
// verification-only digest's, else VERIFY_ID_UNSHOWN.
static VERIFY_ID AlgorithmOfAnyTag(const char* tag, size_t length)
{
    VERIFY_ID algorithm = AlgorithmOfTag(tag, length);
    const VDIGEST* vdigest;
    size_t i;

    if (algorithm != 0)
        return algorithm;
    if (length == 0)
        return 0;
    for (i = 0; i < length; i++) {
        if (!IsTagChar(tag[i]))
            return 0;
    }
    vdigest = FindVdigestByTag(tag, length);
    return vdigest != NULL ? IdOfVdigest(vdigest) : VERIFY_ID_UNSHOWN;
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
static BOOL ResolveDigest(const SUMS_FORMAT* format, VERIFY_ID tagged, const char* hex, size_t length,
                          EXPECTED_DIGEST* expected)
{
    const VERIFY_ROW* row;
    const VDIGEST* vdigest;
    VERIFY_ID algorithm = tagged != 0 ? tagged : format->section != 0 ? format->section : format->algorithm;
    int i;

    if (algorithm == VERIFY_ID_UNSHOWN)
        return FALSE;
    memset(expected, 0, sizeof(*expected));
    if (algorithm == 0) {
        if (!IsDigestLength(length))
            return FALSE;
        expected->guessed = TRUE;
        return DecodeHex(hex, length, expected->value, &expected->size);
    }
    if (algorithm == VERIFY_ID_SHA3) {
        static const char* const sha3[] = {"SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512"};
        algorithm = VERIFY_ID_UNSHOWN;
        for (i = 0; i < 4; i++) {
            vdigest = FindVdigestByTag(sha3[i], strlen(sha3[i]));
            if (vdigest != NULL && (size_t)vdigest->digestBytes * 2 == length)
                algorithm = IdOfVdigest(vdigest);
        }
        if (algorithm == VERIFY_ID_UNSHOWN)
            return FALSE;
    }
    expected->algorithm = algorithm;
    vdigest = VdigestOfId(algorithm);
    if (vdigest != NULL) {
        if ((size_t)vdigest->digestBytes * 2 != length)
            return FALSE;
        expected->vdigest = vdigest;
        return DecodeHex(hex, length, expected->value, &expected->size);
    }
    row = VerifyRowOfId(algorithm);
    expected->row = row;
    if (row != NULL && row->compare == VERIFY_AS_NUMBER)
        return DecodeCrc(hex, length, expected);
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
    VERIFY_ID algorithm;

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

    algorithm = AlgorithmOfAnyTag(line, tagEnd);
    if (algorithm == 0 || algorithm == VERIFY_ID_UNSHOWN)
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
    expected->row = FindNumberRow();
    expected->algorithm = IdOfVerifyRow(expected->row);
    return expected->row != NULL && DecodeCrc(line + hexStart, hexEnd - hexStart, expected);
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
    if (BeginsWith(data, size, at, "-----BEGIN PGP ") && !BeginsWith(data, size, at, "-----BEGIN PGP SIGNED MESSAGE-----"))
        return FALSE;
    // A clear-signed block, at the start or after other lines: only its text is read, never the
    // lines around it (they are not signed).
    at = FindLineStarting(data, size, at, "-----BEGIN PGP SIGNED MESSAGE-----");
    if (at < size) {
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
    *start = 0;
    *end = size;
    return TRUE;
}

BOOL ParseSectionHeader(const char* line, size_t length, VERIFY_ID* algorithm)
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
        VERIFY_ID section;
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

// ---- Copied text: what people copy from download pages, terminals and tools

// The digests of copied text as they are gathered: one for each length, and what the text says
// of the files it is about.
typedef struct COPIED {
    const char* name;
    size_t nameLength;
    EXPECTED_DIGEST* out;
    int capacity;
    int count;
    BOOL conflict;       // two different values of one length
    BOOL mentionsThis;   // the text names the analysed file
    BOOL mentionsOther;  // the text names some other file
} COPIED;

static void AddCopied(COPIED* copied, const EXPECTED_DIGEST* expected)
{
    int i;

    for (i = 0; i < copied->count; i++) {
        EXPECTED_DIGEST* kept = &copied->out[i];
        if (kept->size != expected->size)
            continue;
        if (memcmp(kept->value, expected->value, kept->size) != 0) {
            copied->conflict = TRUE;
            return;
        }
        if (kept->guessed && !expected->guessed)
            *kept = *expected;  // a label elsewhere in the text names it
        else if (!kept->guessed && !expected->guessed && kept->algorithm != expected->algorithm)
            copied->conflict = TRUE;
        return;
    }
    if (copied->count < copied->capacity)
        copied->out[copied->count++] = *expected;
}

static BOOL EqualsIgnoringCase(const char* a, size_t length, const char* b)
{
    size_t i;

    if (strlen(b) != length)
        return FALSE;
    for (i = 0; i < length; i++) {
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return FALSE;
    }
    return TRUE;
}

// The algorithm a word of copied text names ("SHA256", "sha-256", "CRC32", "SHA3-256"),
// VERIFY_ID_UNSHOWN for a digest that the program does not compute, 0 for any other word.
static VERIFY_ID AlgorithmOfWord(const char* word, size_t length)
{
    static const char* const unshown[] = {"SHA224", "SHA-224", "SHA3", "BLAKE", "SHA512/", "SHA-512/", "XXH",
                                          "RIPEMD", "WHIRLPOOL", "SM3", "B2"};
    VERIFY_ID algorithm;
    size_t i, k;

    if (length == 0)
        return 0;
    for (i = 0; i < length; i++) {
        if (!IsTagChar(word[i]))
            return 0;
    }
    algorithm = AlgorithmOfTag(word, length);
    if (algorithm != 0)
        return algorithm;
    if (FindVdigestByTag(word, length) != NULL)
        return IdOfVdigest(FindVdigestByTag(word, length));
    for (i = 0; i < sizeof(unshown) / sizeof(unshown[0]); i++) {
        size_t prefix = strlen(unshown[i]);
        if (length < prefix)
            continue;
        for (k = 0; k < prefix && UpperAscii(word[k]) == unshown[i][k]; k++) {
        }
        if (k == prefix && (prefix > 2 || length == prefix || IsHex(word[prefix]) || word[prefix] == 'b'))
            return VERIFY_ID_UNSHOWN;
    }
    return 0;
}

// The name is the analysed file's, alone or as the last part of a path.
static BOOL IsTheName(const COPIED* copied, const char* token, size_t length)
{
    if (copied->nameLength == 0 || length < copied->nameLength)
        return FALSE;
    if (memcmp(token + length - copied->nameLength, copied->name, copied->nameLength) != 0)
        return FALSE;
    return length == copied->nameLength || token[length - copied->nameLength - 1] == '/' ||
           token[length - copied->nameLength - 1] == '\\';
}

static void Mention(COPIED* copied, const char* token, size_t length)
{
    if (IsTheName(copied, token, length))
        copied->mentionsThis = TRUE;
    else
        copied->mentionsOther = TRUE;
}

// A name that runs to the end of a line, without the colon after it.
static void MentionText(COPIED* copied, const char* text, size_t length)
{
    while (length > 0 && (IsBlank(text[length - 1]) || text[length - 1] == ':'))
        length--;
    if (length > 0)
        Mention(copied, text, length);
}

static BOOL AllHex(const char* text, size_t length)
{
    size_t i;

    for (i = 0; i < length; i++) {
        if (!IsHex(text[i]))
            return FALSE;
    }
    return length > 0;
}

// One value of copied text, named by its algorithm (held to its length) or guessed from a length
// that some row has; a CRC-32 only with its label.
static void AddCopiedValue(COPIED* copied, VERIFY_ID label, const char* hex, size_t length)
{
    SUMS_FORMAT format;
    EXPECTED_DIGEST expected;

    if (label == VERIFY_ID_UNSHOWN)
        return;
    memset(&format, 0, sizeof(format));
    if (IsNumberId(label)) {
        memset(&expected, 0, sizeof(expected));
        expected.algorithm = label;
        expected.row = VerifyRowOfId(label);
        if (expected.row != NULL && DecodeCrc(hex, length, &expected))
            AddCopied(copied, &expected);
        return;
    }
    if (ResolveDigest(&format, label, hex, length, &expected))
        AddCopied(copied, &expected);
}

static BOOL IsBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

static int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

// An SRI value ("sha384-<base64>"), as a page's <script integrity> gives it.
static BOOL TakeSri(COPIED* copied, const char* token, size_t length)
{
    static const struct {
        const char* prefix;
        const char* tag;
    } kinds[] = {{"sha256-", "SHA256"}, {"sha384-", "SHA384"}, {"sha512-", "SHA512"}};
    size_t k, i;

    for (k = 0; k < sizeof(kinds) / sizeof(kinds[0]); k++) {
        const size_t prefix = strlen(kinds[k].prefix);
        const VERIFY_ID id = FindRowIdByTag(kinds[k].tag, strlen(kinds[k].tag));
        const VERIFY_ROW* row = VerifyRowOfId(id);
        EXPECTED_DIGEST expected;
        DWORD bits = 0, got = 0;
        size_t end = length;
        if (row == NULL || length <= prefix || !EqualsIgnoringCase(token, prefix, kinds[k].prefix))
            continue;
        while (end > prefix && token[end - 1] == '=')
            end--;
        memset(&expected, 0, sizeof(expected));
        expected.algorithm = id;
        expected.row = row;
        for (i = prefix; i < end; i++) {
            if (!IsBase64(token[i]) || expected.size >= VERIFY_DIGEST_MAX)
                return FALSE;
            bits = (bits << 6) | (DWORD)Base64Value(token[i]);
            got += 6;
            if (got >= 8) {
                got -= 8;
                expected.value[expected.size++] = (BYTE)(bits >> got);
            }
        }
        if (expected.size * 2 != (DWORD)row->textLength)
            return FALSE;
        AddCopied(copied, &expected);
        return TRUE;
    }
    return FALSE;
}

// "ALG:HEX", "ALG=HEX" and "--hash=ALG:HEX" (pip), as GitHub's release pages and tools write them.
static BOOL TakePrefixed(COPIED* copied, const char* token, size_t length)
{
    size_t split;

    if (length > 7 && memcmp(token, "--hash=", 7) == 0) {
        token += 7;
        length -= 7;
    }
    for (split = 1; split + 1 < length; split++) {
        VERIFY_ID algorithm;
        if (token[split] != ':' && token[split] != '=')
            continue;
        algorithm = AlgorithmOfWord(token, split);
        if (algorithm == 0 || !AllHex(token + split + 1, length - split - 1))
            return FALSE;
        AddCopiedValue(copied, algorithm, token + split + 1, length - split - 1);
        return TRUE;
    }
    return FALSE;
}

// A line of copied text that is a sums line (GNU's "HEX  NAME", BSD's "TAG (NAME) = HEX"): which
// file it names, so that a line for another file is never taken for this one.
static void MentionOfSumsLine(COPIED* copied, const char* line, size_t length)
{
    size_t j = 0, last;

    while (j < length && IsHex(line[j]))
        j++;
    if (j >= 32 && j < length && IsBlank(line[j])) {
        size_t name = j;
        while (name < length && (IsBlank(line[name]) || line[name] == '*'))
            name++;
        // 7-Zip's rows give a size between the digest and the name, and its total row a size alone.
        last = name;
        while (last < length && line[last] >= '0' && line[last] <= '9')
            last++;
        if (last == length)
            return;
        if (last > name && IsBlank(line[last])) {
            while (last < length && IsBlank(line[last]))
                last++;
        } else {
            last = name;
        }
        if (name == length)
            return;
        if (IsTheName(copied, line + name, length - name) || IsTheName(copied, line + last, length - last))
            copied->mentionsThis = TRUE;
        else
            copied->mentionsOther = TRUE;
        return;
    }
    for (j = 0; j < length && IsTagChar(line[j]); j++) {
    }
    if (j > 0 && AlgorithmOfWord(line, j) != 0) {
        const char* open;
        const char* close;
        if (j < length && line[j] == ' ')
            j++;
        if (j >= length || line[j] != '(')
            return;
        open = line + j + 1;
        close = line + length;
        while (close > open && close[-1] != ')')
            close--;
        if (close > open)
            Mention(copied, open, (size_t)(close - 1 - open));
    }
}

static BOOL AddCopiedLine(void* context, const EXPECTED_DIGEST* expected, const char* named, size_t namedLength)
{
    (void)named;
    (void)namedLength;
    AddCopied((COPIED*)context, expected);
    return TRUE;
}

// The lines joined, with a blank or with nothing between them, as one sums line for the file.
static void TakeJoinedLine(COPIED* copied, const char* joined, size_t length, BOOL blanks)
{
    char line[VERIFY_NAME_MAX + 4 * VERIFY_DIGEST_MAX];
    size_t i, n = 0;
    SUMS_FORMAT format;
    EXPECTED_DIGEST sums;

    for (i = 0; i < length && n < sizeof(line); i++) {
        if (joined[i] == '\n') {
            if (blanks)
                line[n++] = ' ';
            continue;
        }
        line[n++] = joined[i];
    }
    memset(&format, 0, sizeof(format));
    format.name = copied->name;
    format.nameLength = copied->nameLength;
    if (copied->nameLength > 0 && ParseSumsLine(&format, line, n, &sums)) {
        copied->mentionsThis = TRUE;
        AddCopied(copied, &sums);
    }
}

int ParseCopiedText(const char* name, size_t nameLength, const char* text, size_t length, EXPECTED_DIGEST* out,
                    int capacity)
{
    COPIED copied;
    size_t start = 0, end = length, at;
    int lines = 0;
    VERIFY_ID label = 0;
    BOOL nameNext = FALSE;
    char joined[VERIFY_NAME_MAX + 4 * VERIFY_DIGEST_MAX];
    size_t joinedLength = 0;
    BOOL joinable = TRUE;

    while (start < end && IsSpace(text[start]))
        start++;
    while (end > start && IsSpace(text[end - 1]))
        end--;
    if (start == end || capacity <= 0)
        return 0;
    memset(&copied, 0, sizeof(copied));
    copied.name = name;
    copied.nameLength = nameLength;
    copied.out = out;
    copied.capacity = capacity;
    // Sums lines naming the file, gpg --print-md's over several lines among them.
    if (nameLength > 0) {
        SUMS_FORMAT format;
        memset(&format, 0, sizeof(format));
        format.name = name;
        format.nameLength = nameLength;
        if (ReadSumsText(&format, (const BYTE*)text + start, end - start, 0, AddCopiedLine, &copied) > 0)
            copied.mentionsThis = TRUE;
    }

    for (at = start; at < end;) {
        const char* lineEnd = (const char*)memchr(text + at, '\n', end - at);
        size_t lineLength = lineEnd != NULL ? (size_t)(lineEnd - (text + at)) : end - at;
        const char* line = text + at;
        size_t i = 0, trimmed = lineLength;
        EXPECTED_DIGEST sums;
        SUMS_FORMAT format;
        const char* previous = NULL;
        size_t previousLength = 0;

        at += lineLength + 1;
        while (trimmed > 0 && IsSpace(line[trimmed - 1]))
            trimmed--;
        while (i < trimmed && IsBlank(line[i]))
            i++;
        if (i == trimmed)
            continue;
        if (++lines > COPIED_LINES_MAX)
            return 0;
        if (nameNext) {
            // The line after "Filename:" is the name, whole.
            MentionText(&copied, line + i, trimmed - i);
            nameNext = FALSE;
            continue;
        }
        // The line as it stands, for the line that a mail reader may have wrapped.
        if (joinedLength + (trimmed - i) + 1 < sizeof(joined)) {
            if (joinedLength > 0)
                joined[joinedLength++] = '\n';
            memcpy(joined + joinedLength, line + i, trimmed - i);
            joinedLength += trimmed - i;
        } else {
            joinable = FALSE;
        }

        // A sums line for the file (its own name or a path to it) gives its digest as a list's would.
        memset(&format, 0, sizeof(format));
        format.name = name;
        format.nameLength = nameLength;
        if (nameLength > 0 && ParseSumsLine(&format, line + i, trimmed - i, &sums)) {
            copied.mentionsThis = TRUE;
            AddCopied(&copied, &sums);
            label = 0;
            continue;
        }
        MentionOfSumsLine(&copied, line + i, trimmed - i);

        while (i < trimmed) {
            const char* token = line + i;
            size_t tokenLength = 0, word;
            VERIFY_ID algorithm;
            while (i + tokenLength < trimmed && !IsBlank(token[tokenLength]))
                tokenLength++;
            i += tokenLength;
            while (i < trimmed && IsBlank(line[i]))
                i++;
            word = tokenLength;
            while (word > 0 && (token[word - 1] == ':' || token[word - 1] == ',' || token[word - 1] == ';'))
                word--;

            if (nameNext || memchr(token, '\\', word) != NULL) {
                // A name runs to the line's end (it may hold blanks): after "hash of", "Path :",
                // or a Windows path, as Get-FileHash gives it.
                MentionText(&copied, token, (size_t)(line + trimmed - token));
                nameNext = FALSE;
                break;
            } else if (TakePrefixed(&copied, token, tokenLength) || TakeSri(&copied, token, tokenLength)) {
                label = 0;
            } else if ((algorithm = AlgorithmOfWord(token, word)) != 0) {
                label = algorithm;
            } else if (word > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') && AllHex(token + 2, word - 2)) {
                if (NumberId() != 0)
                    AddCopiedValue(&copied, NumberId(), token + 2, word - 2);
                label = 0;
            } else if (AllHex(token, word)) {
                // A run of hex groups of one width (bytes, pairs of bytes or eight digits) is one
                // value when together they are as long as a digest.
                char hex[VERIFY_DIGEST_MAX * 2];
                size_t digits = 0;
                if (word <= sizeof(hex)) {
                    memcpy(hex, token, word);
                    digits = word;
                }
                if (word == 2 || word == 4 || word == 8) {
                    while (i < trimmed) {
                        size_t next = 0;
                        while (i + next < trimmed && !IsBlank(line[i + next]))
                            next++;
                        if (next != word || !AllHex(line + i, next) || digits + next > sizeof(hex))
                            break;
                        memcpy(hex + digits, line + i, next);
                        digits += next;
                        i += next;
                        while (i < trimmed && IsBlank(line[i]))
                            i++;
                    }
                }
                if (digits > 0 && (IsDigestLength(digits) || (IsNumberId(label) && digits <= 8))) {
                    AddCopiedValue(&copied, label, hex, digits);
                    label = 0;
                }
            } else if ((EqualsIgnoringCase(token, word, "of") && previous != NULL &&
                        EqualsIgnoringCase(previous, previousLength, "hash")) ||
                       (word < tokenLength &&
                        (EqualsIgnoringCase(token, word, "filename") || EqualsIgnoringCase(token, word, "file") ||
                         EqualsIgnoringCase(token, word, "name") || EqualsIgnoringCase(token, word, "path")))) {
                nameNext = TRUE;  // certutil's "hash of NAME:", "Filename: NAME", "Path : NAME"
            } else if (word == 0 && previous != NULL &&
                       (EqualsIgnoringCase(previous, previousLength, "path") ||
                        EqualsIgnoringCase(previous, previousLength, "name"))) {
                nameNext = TRUE;
            } else if (IsTheName(&copied, token, word)) {
                copied.mentionsThis = TRUE;
            }
            previous = token;
            previousLength = word;
        }
    }
    // A BSD or GNU line that a mail reader wrapped: its parts joined give the line.
    if (copied.count == 0 && lines > 1 && joinable) {
        TakeJoinedLine(&copied, joined, joinedLength, TRUE);
        if (copied.count == 0)
            TakeJoinedLine(&copied, joined, joinedLength, FALSE);
    }
    if (copied.conflict || (copied.mentionsOther && !copied.mentionsThis))
        return 0;
    return copied.count;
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
    if (row->compare == VERIFY_AS_NUMBER) {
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
