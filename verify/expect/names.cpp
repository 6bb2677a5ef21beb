// The table of name rules: which entries of the analysed file's folder are lists of digests for
// it, and what each name says of its list. Every name is compared without regard to case.
#include "verify/expect/lists.h"

#include <string.h>

// A rule's pattern, in lower case: literal characters, "*" for any run of characters, and
//   {name}   the analysed file's own name
//   {alg}    an algorithm's spelling in list names (md5, sha256, b2 ...), which gives the algorithm
//   {bits}   a SHA's number of bits (1, 256 ...), which gives the algorithm
//   {start}  the start of the name, or any run of characters that ends in "_", "-" or "."
typedef struct NAME_RULE {
    const WCHAR* pattern;
    const char* tag;     // the digest that a pattern without {alg} or {bits} implies, by a tag of its row; or NULL
    BOOL ownFile;
    BOOL sfv;
} NAME_RULE;

// As publishers name their lists: Fedora's NAME-CHECKSUM, FreeBSD's CHECKSUM.SHA256-..., OpenBSD's
// SHA256, Node's SHASUMS256.txt, HashiCorp's terraform_1.10.2_SHA256SUMS, goreleaser's
// mytool_1.4.0_checksums.txt, Temurin's NAME.sha256.txt, Gentoo's NAME.DIGESTS, Tor's
// sha256sums-signed-build.txt, kernel.org's sha256sums.asc, Arch's b2sums.txt.
static const NAME_RULE g_nameRules[] = {
    {L"{name}.{alg}", NULL, TRUE, FALSE},
    {L"{name}.{alg}sum", NULL, TRUE, FALSE},
    {L"{name}.{alg}.txt", NULL, TRUE, FALSE},
    {L"{name}.digests", NULL, TRUE, FALSE},
    {L"*.sfv", "CRC32", FALSE, TRUE},
    {L"{start}{alg}sums", NULL, FALSE, FALSE},
    {L"{start}{alg}sum", NULL, FALSE, FALSE},
    {L"{start}{alg}sums.txt", NULL, FALSE, FALSE},
    {L"{start}{alg}sum.txt", NULL, FALSE, FALSE},
    {L"{start}{alg}sums.asc", NULL, FALSE, FALSE},
    {L"shasums{bits}.txt", NULL, FALSE, FALSE},
    {L"{alg}sums-*.txt", NULL, FALSE, FALSE},
    {L"*checksums.txt", NULL, FALSE, FALSE},
    {L"*checksum.txt", NULL, FALSE, FALSE},
    {L"*-checksum", NULL, FALSE, FALSE},
    {L"checksum.{alg}", NULL, FALSE, FALSE},
    {L"checksum.{alg}-*", NULL, FALSE, FALSE},
    {L"checksum", NULL, FALSE, FALSE},
    {L"checksums", NULL, FALSE, FALSE},
    {L"sha256", "SHA256", FALSE, FALSE},
    {L"sha512", "SHA512", FALSE, FALSE},
    {L"sha1", "SHA1", FALSE, FALSE},
    {L"md5", "MD5", FALSE, FALSE},
};

typedef struct NAME_SPELLING {
    const WCHAR* text;
    const char* tag;     // the digest it spells, by a tag of its row (shown or verification-only);
                         // NULL for "sha3", which says SHA-3 but not which
} NAME_SPELLING;

// How list names spell the algorithms. A name may give a digest that no row shows (b2sums.txt,
// NAME.sha224): the verification computes it on its own.
static const NAME_SPELLING g_algorithmSpellings[] = {
    {L"md5", "MD5"},
    {L"sha1", "SHA1"},
    {L"sha224", "SHA-224"},
    {L"sha256", "SHA256"},
    {L"sha384", "SHA384"},
    {L"sha512", "SHA512"},
    {L"b2", "BLAKE2b-512"},
    {L"blake2b", "BLAKE2b-512"},
    {L"blake2s", "BLAKE2s-256"},
    {L"sha3", NULL},
};

static const NAME_SPELLING g_bitSpellings[] = {
    {L"1", "SHA1"},
    {L"224", "SHA-224"},
    {L"256", "SHA256"},
    {L"384", "SHA384"},
    {L"512", "SHA512"},
};

// The digest a tag names, a row's or a verification-only one; one that neither computes is left alone.
static VERIFY_ID IdOfSpelledTag(const char* tag)
{
    VERIFY_ID id = FindVerifyIdByTag(tag, strlen(tag));
    return id != 0 ? id : VERIFY_ID_UNSHOWN;
}

static VERIFY_ID AlgorithmOfSpelling(const NAME_SPELLING* spelling)
{
    return spelling->tag != NULL ? IdOfSpelledTag(spelling->tag) : VERIFY_ID_SHA3;
}

static WCHAR LowerAscii(WCHAR c)
{
    return c >= L'A' && c <= L'Z' ? (WCHAR)(c - L'A' + L'a') : c;
}

static BOOL StartsWith(const WCHAR* text, const WCHAR* prefix, size_t* length)
{
    size_t i;

    for (i = 0; prefix[i] != L'\0'; i++) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return FALSE;
    }
    *length = i;
    return TRUE;
}

static BOOL MatchFrom(const WCHAR* pattern, const WCHAR* entry, const WCHAR* fileName, VERIFY_ID* algorithm);

static BOOL MatchSpelling(const NAME_SPELLING* spellings, size_t count, const WCHAR* rest, const WCHAR* entry,
                          const WCHAR* fileName, VERIFY_ID* algorithm)
{
    size_t i, length;

    for (i = 0; i < count; i++) {
        if (StartsWith(entry, spellings[i].text, &length) && MatchFrom(rest, entry + length, fileName, algorithm)) {
            *algorithm = AlgorithmOfSpelling(&spellings[i]);
            return TRUE;
        }
    }
    return FALSE;
}

static BOOL MatchFrom(const WCHAR* pattern, const WCHAR* entry, const WCHAR* fileName, VERIFY_ID* algorithm)
{
    size_t length;

    for (;;) {
        if (*pattern == L'\0')
            return *entry == L'\0';
        if (*pattern == L'*') {
            for (;; entry++) {
                if (MatchFrom(pattern + 1, entry, fileName, algorithm))
                    return TRUE;
                if (*entry == L'\0')
                    return FALSE;
            }
        }
        if (StartsWith(pattern, L"{name}", &length)) {
            size_t nameLength;
            if (fileName[0] == L'\0' || !StartsWith(entry, fileName, &nameLength))
                return FALSE;
            pattern += length;
            entry += nameLength;
            continue;
        }
        if (StartsWith(pattern, L"{alg}", &length))
            return MatchSpelling(g_algorithmSpellings, sizeof(g_algorithmSpellings) / sizeof(g_algorithmSpellings[0]),
                                 pattern + length, entry, fileName, algorithm);
        if (StartsWith(pattern, L"{bits}", &length))
            return MatchSpelling(g_bitSpellings, sizeof(g_bitSpellings) / sizeof(g_bitSpellings[0]), pattern + length,
                                 entry, fileName, algorithm);
        if (StartsWith(pattern, L"{start}", &length)) {
            const WCHAR* at;
            if (MatchFrom(pattern + length, entry, fileName, algorithm))
                return TRUE;
            for (at = entry; *at != L'\0'; at++) {
                if ((*at == L'_' || *at == L'-' || *at == L'.') && MatchFrom(pattern + length, at + 1, fileName, algorithm))
                    return TRUE;
            }
            return FALSE;
        }
        if (LowerAscii(*entry) != *pattern)
            return FALSE;
        pattern++;
        entry++;
    }
}

BOOL MatchListName(const WCHAR* entry, const WCHAR* fileName, LIST_NAME* kind)
{
    size_t i, length;

    // The analysed file is no list of its own, whatever its name.
    if (StartsWith(entry, fileName, &length) && entry[length] == L'\0')
        return FALSE;

    for (i = 0; i < sizeof(g_nameRules) / sizeof(g_nameRules[0]); i++) {
        const NAME_RULE* rule = &g_nameRules[i];
        VERIFY_ID algorithm = rule->tag != NULL ? IdOfSpelledTag(rule->tag) : 0;
        if (!MatchFrom(rule->pattern, entry, fileName, &algorithm))
            continue;
        kind->algorithm = algorithm;
        kind->ownFile = rule->ownFile;
        kind->sfv = rule->sfv;
        return TRUE;
    }
    return FALSE;
}
