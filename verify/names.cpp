// The table of name rules: which entries of the analysed file's folder are lists of digests for
// it, and what each name says of its list. Every name is compared without regard to case.
#include "verify/lists.h"

#include <string.h>

// A rule's pattern, in lower case: literal characters, "*" for any run of characters, and
//   {name}   the analysed file's own name
//   {alg}    an algorithm's spelling in list names (md5, sha256, b2 ...), which gives the algorithm
//   {bits}   a SHA's number of bits (1, 256 ...), which gives the algorithm
//   {start}  the start of the name, or any run of characters that ends in "_", "-" or "."
typedef struct NAME_RULE {
    const WCHAR* pattern;
    ALG_ID algorithm;    // what a pattern without {alg} or {bits} implies, or 0
    BOOL ownFile;
    BOOL sfv;
} NAME_RULE;

// As publishers name their lists: Fedora's NAME-CHECKSUM, FreeBSD's CHECKSUM.SHA256-..., OpenBSD's
// SHA256, Node's SHASUMS256.txt, HashiCorp's terraform_1.10.2_SHA256SUMS, goreleaser's
// mytool_1.4.0_checksums.txt, Temurin's NAME.sha256.txt, Gentoo's NAME.DIGESTS, Tor's
// sha256sums-signed-build.txt, kernel.org's sha256sums.asc, Arch's b2sums.txt.
static const NAME_RULE g_nameRules[] = {
    {L"{name}.{alg}", 0, TRUE, FALSE},
    {L"{name}.{alg}sum", 0, TRUE, FALSE},
    {L"{name}.{alg}.txt", 0, TRUE, FALSE},
    {L"{name}.digests", 0, TRUE, FALSE},
    {L"*.sfv", VERIFY_ALG_CRC32, FALSE, TRUE},
    {L"{start}{alg}sums", 0, FALSE, FALSE},
    {L"{start}{alg}sum", 0, FALSE, FALSE},
    {L"{start}{alg}sums.txt", 0, FALSE, FALSE},
    {L"{start}{alg}sum.txt", 0, FALSE, FALSE},
    {L"{start}{alg}sums.asc", 0, FALSE, FALSE},
    {L"shasums{bits}.txt", 0, FALSE, FALSE},
    {L"{alg}sums-*.txt", 0, FALSE, FALSE},
    {L"*checksums.txt", 0, FALSE, FALSE},
    {L"*checksum.txt", 0, FALSE, FALSE},
    {L"*-checksum", 0, FALSE, FALSE},
    {L"checksum.{alg}", 0, FALSE, FALSE},
    {L"checksum.{alg}-*", 0, FALSE, FALSE},
    {L"checksum", 0, FALSE, FALSE},
    {L"checksums", 0, FALSE, FALSE},
    {L"sha256", CALG_SHA_256, FALSE, FALSE},
    {L"sha512", CALG_SHA_512, FALSE, FALSE},
    {L"sha1", CALG_SHA1, FALSE, FALSE},
    {L"md5", CALG_MD5, FALSE, FALSE},
};

typedef struct NAME_SPELLING {
    const WCHAR* text;
    ALG_ID algorithm;    // a shown row's; 0 for a verification-only digest, which the tag names
    const char* tag;
} NAME_SPELLING;

// How list names spell the algorithms. A name may give a digest that no row shows (b2sums.txt,
// NAME.sha224): the verification computes it on its own.
static const NAME_SPELLING g_algorithmSpellings[] = {
    {L"md5", CALG_MD5, NULL},
    {L"sha1", CALG_SHA1, NULL},
    {L"sha224", 0, "SHA-224"},
    {L"sha256", CALG_SHA_256, NULL},
    {L"sha384", CALG_SHA_384, NULL},
    {L"sha512", CALG_SHA_512, NULL},
    {L"b2", 0, "BLAKE2b-512"},
    {L"blake2b", 0, "BLAKE2b-512"},
    {L"blake2s", 0, "BLAKE2s-256"},
    {L"sha3", VERIFY_ALG_SHA3, NULL},
};

static const NAME_SPELLING g_bitSpellings[] = {
    {L"1", CALG_SHA1, NULL},
    {L"224", 0, "SHA-224"},
    {L"256", CALG_SHA_256, NULL},
    {L"384", CALG_SHA_384, NULL},
    {L"512", CALG_SHA_512, NULL},
};

static ALG_ID AlgorithmOfSpelling(const NAME_SPELLING* spelling)
{
    const VDIGEST* vdigest;

    if (spelling->tag == NULL)
        return spelling->algorithm;
    vdigest = FindVdigestByTag(spelling->tag, strlen(spelling->tag));
    return vdigest != NULL ? AlgorithmOfVdigest(vdigest) : VERIFY_ALG_UNSHOWN;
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

static BOOL MatchFrom(const WCHAR* pattern, const WCHAR* entry, const WCHAR* fileName, ALG_ID* algorithm);

static BOOL MatchSpelling(const NAME_SPELLING* spellings, size_t count, const WCHAR* rest, const WCHAR* entry,
                          const WCHAR* fileName, ALG_ID* algorithm)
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

static BOOL MatchFrom(const WCHAR* pattern, const WCHAR* entry, const WCHAR* fileName, ALG_ID* algorithm)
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
        ALG_ID algorithm = rule->algorithm;
        if (!MatchFrom(rule->pattern, entry, fileName, &algorithm))
            continue;
        kind->algorithm = algorithm;
        kind->ownFile = rule->ownFile;
        kind->sfv = rule->sfv;
        return TRUE;
    }
    return FALSE;
}
