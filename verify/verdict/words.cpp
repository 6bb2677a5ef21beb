// The words of the verdict that say what outside text gives: a name as the line says it (no
// name can write a phrase of the line) and what a signature says of its signers.
#include "verify/verdict/words.h"

#include <string.h>

#include "state/messages.h"

// Characters that could make a name look like more than one: line breaks and other controls,
// quotation marks, the "; " between phrases, and the marks that turn the direction of text.
static BOOL IsUnsafeInName(WCHAR c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == L'"' || c == L'\'' || c == L'`' || c == L';' ||
           c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201C || c == 0x201D || c == 0x201E || c == 0x00AB ||
           c == 0x00BB || c == 0x2039 || c == 0x203A || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

static BOOL IsPlainInName(WCHAR c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
           c == L'_' || c == L'-' || c == L'+' || c == L'/';
}

// A name as the line says it. A plain one (letters, digits, ". _ - +", not too long) stands as it
// is: it cannot look like anything but one name. Any other stands in quotation marks, with every
// character that could end the quotation or a phrase shown as "?", and cut in the middle when
// long, so that no name, however chosen, can write a phrase of the verdict.
static void SayText(const WCHAR* name, WCHAR* out, size_t capacity, size_t most)
{
    WCHAR clean[MAX_PATH];
    size_t length = 0, i, head, tail;
    BOOL plain = name[0] != L'\0';

    memset(clean, 0, sizeof(clean));
    for (i = 0; name[i] != L'\0' && length < MAX_PATH - 1; i++) {
        clean[length++] = IsUnsafeInName(name[i]) ? L'?' : name[i];
        if (!IsPlainInName(name[i]))
            plain = FALSE;
    }
    memset(out, 0, capacity * sizeof(WCHAR));
    if (plain && length <= most) {
        wcscat_s(out, capacity, clean);
        return;
    }
    wcscat_s(out, capacity, L"\x201C");
    if (length <= most) {
        wcscat_s(out, capacity, clean);
    } else {
        // The start and the end, never half of a UTF-16 pair.
        head = most / 2;
        tail = length - (most - head - 1);
        if (clean[head - 1] >= 0xD800 && clean[head - 1] <= 0xDBFF)
            head--;
        if (clean[tail] >= 0xDC00 && clean[tail] <= 0xDFFF)
            tail++;
        clean[head] = L'\0';
        wcscat_s(out, capacity, clean);
        wcscat_s(out, capacity, L"\x2026");
        wcscat_s(out, capacity, clean + tail);
    }
    wcscat_s(out, capacity, L"\x201D");
}

void SayName(const WCHAR* name, WCHAR* out, size_t capacity)
{
    SayText(name, out, capacity, NAME_SAID_MAX);
}

// The name a list's line gives (a path, or another file's name), as the line says it: a path's
// "/" is plain, and a path may be longer than a name before it is cut.
void SayNamed(const char* named, WCHAR* out, size_t capacity)
{
    WCHAR wide[MAX_PATH];
    int length;

    memset(wide, 0, sizeof(wide));
    length = MultiByteToWideChar(CP_UTF8, 0, named, -1, wide, MAX_PATH);
    if (length <= 0)
        wcscat_s(wide, MAX_PATH, L"?");
    wide[MAX_PATH - 1] = L'\0';
    SayText(wide, out, capacity, PATH_SAID_MAX);
}

// ---- What a signature says

// A signer's name (the name of a key's user id) as the line says it: letters, digits, spaces and
// ". - _" stand as they are, anything else as "?", so that no user id can write a phrase of the
// verdict; cut at the end when long.
#define SIGNER_SAID_MAX 48

// ASCII letters and digits, and the letters of other scripts (no punctuation, spaces or marks
// that turn the direction of text).
static BOOL IsLetterOfSigner(WCHAR c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           (c >= 0x00C0 && c < 0x2000 && c != 0x00D7 && c != 0x00F7) || (c >= 0x3040 && c < 0xD800 && c != 0xFEFF);
}

static void SaySigner(const WCHAR* signer, WCHAR* out, size_t capacity)
{
    size_t i, length = 0;

    memset(out, 0, capacity * sizeof(WCHAR));
    for (i = 0; signer[i] != L'\0' && length + 2 < capacity; i++) {
        WCHAR c = signer[i];
        if (length == SIGNER_SAID_MAX) {
            out[length++] = 0x2026;
            break;
        }
        out[length++] = IsLetterOfSigner(c) || c == L' ' || c == L'.' || c == L'-' || c == L'_' ? c : L'?';
    }
}

// A fingerprint or key id in groups of four digits: "7E3E 3B2D ...".
static void SayKey(const OPENPGP_SIGNATURE* signature, WCHAR* out, size_t capacity)
{
    const WCHAR* digits = signature->fingerprint[0] != L'\0' ? signature->fingerprint : signature->keyId;
    size_t i, length = 0;

    memset(out, 0, capacity * sizeof(WCHAR));
    if (signature->fingerprint[0] == L'\0')
        wcscat_s(out, capacity, L"key ID ");
    length = wcslen(out);
    for (i = 0; digits[i] != L'\0' && length + 2 < capacity; i++) {
        if (i > 0 && i % 4 == 0)
            out[length++] = L' ';
        WCHAR c = digits[i];
        out[length++] = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f') ? c : L'?';
    }
}

// "Debian CD signing key", "Other Publisher (uncertified key 1234 ...)", "X (expired key)".
static void SayKnownSigner(const OPENPGP_SIGNATURE* signature, WCHAR* out, size_t capacity)
{
    WCHAR name[SIGNER_SAID_MAX + 4];
    WCHAR key[OPENPGP_FINGERPRINT_SIZE * 2];

    SaySigner(signature->signer, name, SIGNER_SAID_MAX + 4);
    SayKey(signature, key, OPENPGP_FINGERPRINT_SIZE * 2);
    memset(out, 0, capacity * sizeof(WCHAR));
    if (name[0] == L'\0')
        swprintf_s(out, capacity, L"the key %ls", key);
    else
        wcscat_s(out, capacity, name);
    if (signature->status == OPENPGP_EXPIRED_KEY)
        wcscat_s(out, capacity, L" (expired key)");
    else if (signature->status == OPENPGP_REVOKED_KEY)
        wcscat_s(out, capacity, L" (revoked key)");
    else if (signature->status == OPENPGP_EXPIRED)
        wcscat_s(out, capacity, L" (expired signature)");
    else if (signature->validity == OPENPGP_VALIDITY_NEVER) {
        wcscat_s(out, capacity, L" (a key you do not trust, ");
        wcscat_s(out, capacity, key);
        wcscat_s(out, capacity, L")");
    } else if (signature->validity != OPENPGP_VALIDITY_FULL && signature->validity != OPENPGP_VALIDITY_ULTIMATE) {
        wcscat_s(out, capacity, L" (uncertified key ");
        wcscat_s(out, capacity, key);
        wcscat_s(out, capacity, L")");
    }
}

// What the verifier said of a signature that was checked and is not bad: "signed by A and B,
// and by 3 keys you do not have". Each signature is counted; the keys the person has are named.
void SaySigners(const SIGNATURE_OUTCOME* outcome, WCHAR* out, size_t capacity)
{
    WCHAR part[2 * OPENPGP_SIGNER_SIZE];
    WCHAR key[OPENPGP_FINGERPRINT_SIZE * 2];
    int i, named = 0, missing = 0, unchecked = 0, missingAt = -1;

    memset(out, 0, capacity * sizeof(WCHAR));
    for (i = 0; i < outcome->check.count; i++) {
        const OPENPGP_SIGNATURE* signature = &outcome->check.signatures[i];
        if (signature->status == OPENPGP_NO_KEY) {
            if (missing++ == 0)
                missingAt = i;
            continue;
        }
        if (signature->status == OPENPGP_UNCHECKABLE || signature->status == OPENPGP_BAD) {
            unchecked++;
            continue;
        }
        SayKnownSigner(signature, part, 2 * OPENPGP_SIGNER_SIZE);
        wcscat_s(out, capacity, named++ == 0 ? L"signed by " : L" and ");
        wcscat_s(out, capacity, part);
    }
    missing += outcome->check.total - outcome->check.count;
    if (missing == 1 && missingAt >= 0) {
        SayKey(&outcome->check.signatures[missingAt], key, OPENPGP_FINGERPRINT_SIZE * 2);
        swprintf_s(part, 2 * OPENPGP_SIGNER_SIZE, L"%lsby a key you do not have (%ls)",
                   named > 0 ? L", and " : L"signed ", key);
        wcscat_s(out, capacity, part);
    } else if (missing > 0) {
        swprintf_s(part, 2 * OPENPGP_SIGNER_SIZE, L"%lsby %d keys you do not have", named > 0 ? L", and " : L"signed ",
                   missing);
        wcscat_s(out, capacity, part);
    }
    if (unchecked > 0) {
        swprintf_s(part, 2 * OPENPGP_SIGNER_SIZE, unchecked == 1 ? L"%ls%d signature that cannot be checked"
                                                                 : L"%ls%d signatures that cannot be checked",
                   out[0] != L'\0' ? L", " : L"", unchecked);
        wcscat_s(out, capacity, part);
    }
}

// Why a signature was not checked: "not an OpenPGP signature", "no answer in 5 s", or the
// system's text for the error.
void SayUnchecked(DWORD error, WCHAR* out, size_t capacity)
{
    WCHAR reason[256];
    size_t length;

    memset(out, 0, capacity * sizeof(WCHAR));
    if (error == ERROR_INVALID_DATA) {
        wcscat_s(out, capacity, L"not an OpenPGP signature");
        return;
    }
    if (error == ERROR_TIMEOUT) {
        wcscat_s(out, capacity, L"no answer in 5 s");
        return;
    }
    FormatErrorText(error, reason, 256);
    length = wcslen(reason);
    while (length > 0 && (reason[length - 1] == L'.' || reason[length - 1] == L' '))
        reason[--length] = L'\0';
    wcscat_s(out, capacity, reason);
}
