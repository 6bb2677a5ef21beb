// The words of the verdict: what outside text gives, said so that no name can write a phrase of
// the line (a name, what a signature says of its signers), and the phrases of the line and of
// each mark, from the verdicts and what is known of the file.
#include "verify/verdict/words.h"

#include <string.h>

#include "analysis/analysis.h"
#include "state/messages.h"

// A name said in the line, and a path that a list's line gives: longer ones are cut in the middle.
#define NAME_SAID_MAX 40
#define PATH_SAID_MAX 64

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

static void SayName(const WCHAR* name, WCHAR* out, size_t capacity)
{
    SayText(name, out, capacity, NAME_SAID_MAX);
}

// The name a list's line gives (a path, or another file's name), as the line says it: a path's
// "/" is plain, and a path may be longer than a name before it is cut.
static void SayNamed(const char* named, WCHAR* out, size_t capacity)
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

// ", 2 signatures that cannot be checked": a count of signatures, after what is said before it.
static void AppendCount(WCHAR* out, size_t capacity, int count, const WCHAR* one, const WCHAR* many)
{
    WCHAR part[2 * OPENPGP_SIGNER_SIZE];

    if (count <= 0)
        return;
    swprintf_s(part, 2 * OPENPGP_SIGNER_SIZE, L"%ls%d %ls", out[0] != L'\0' ? L", " : L"", count,
               count == 1 ? one : many);
    wcscat_s(out, capacity, part);
}

// What the verifier said of a signature that was checked and is not bad: "signed by A and B,
// and by 3 keys you do not have". Each signature is counted; the keys the person has are named.
// Those past the most a check keeps are only counted: nothing is known of their keys.
static void SaySigners(const SIGNATURE_OUTCOME* outcome, WCHAR* out, size_t capacity)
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
    if (missing == 1) {
        SayKey(&outcome->check.signatures[missingAt], key, OPENPGP_FINGERPRINT_SIZE * 2);
        swprintf_s(part, 2 * OPENPGP_SIGNER_SIZE, L"%lsby a key you do not have (%ls)",
                   named > 0 ? L", and " : L"signed ", key);
        wcscat_s(out, capacity, part);
    } else if (missing > 0) {
        swprintf_s(part, 2 * OPENPGP_SIGNER_SIZE, L"%lsby %d keys you do not have", named > 0 ? L", and " : L"signed ",
                   missing);
        wcscat_s(out, capacity, part);
    }
    AppendCount(out, capacity, unchecked, L"signature that cannot be checked", L"signatures that cannot be checked");
    AppendCount(out, capacity, outcome->check.total - outcome->check.count, L"more signature not looked at",
                L"more signatures not looked at");
}

// Why a signature was not checked: "not an OpenPGP signature", "no answer in 5 s", or the
// system's text for the error.
static void SayUnchecked(DWORD error, WCHAR* out, size_t capacity)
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

// ---- The line and the marks' words

// Where an expected digest comes from, as the line names it: the clipboard, or a list by its name.
static void SourceName(const VERDICT_KNOWN* known, int source, WCHAR* out, size_t capacity)
{
    memset(out, 0, capacity * sizeof(WCHAR));
    if (source == SOURCE_CLIPBOARD || known->finding == NULL || source - 1 >= known->finding->count) {
        wcscat_s(out, capacity, L"the clipboard");
        return;
    }
    SayName(known->finding->lists[source - 1].name, out, capacity);
}

// The words a list's signature adds after its name in the line: ", signed by ...", ", its
// signature SHA256.sig not checked: not an OpenPGP signature"; nothing where no signature was
// looked at or there is no OpenPGP implementation to check it with.
static void SayListSignature(const VERDICT_KNOWN* known, int source, WCHAR* out, size_t capacity)
{
    const LIST_READING* list;
    WCHAR words[VERDICT_TEXT_SIZE / 2];
    WCHAR name[MAX_PATH];

    memset(out, 0, capacity * sizeof(WCHAR));
    if (source == SOURCE_CLIPBOARD || source - 1 >= LIST_READ_MAX || (list = known->lists[source - 1]) == NULL ||
        !list->signature.tried || list->signature.error == ERROR_NOT_SUPPORTED)
        return;
    if (list->signature.error != 0) {
        SayUnchecked(list->signature.error, words, VERDICT_TEXT_SIZE / 2);
        memset(name, 0, sizeof(name));
        if (!list->signature.clearSigned && known->finding != NULL)
            SayName(known->finding->lists[source - 1].signature, name, MAX_PATH);
        swprintf_s(out, capacity, L", its signature%ls%ls not checked: %ls", name[0] != L'\0' ? L" " : L"", name, words);
        return;
    }
    SaySigners(&list->signature, words, VERDICT_TEXT_SIZE / 2);
    if (words[0] != L'\0') {
        wcscat_s(out, capacity, L", ");
        wcscat_s(out, capacity, words);
    }
}

// Appends one phrase after a "; ". A line that would not fit ends where it is full: the control
// shows an ellipsis then.
static void AppendPhrase(WCHAR* text, const WCHAR* phrase)
{
    if (wcslen(text) + 2 + wcslen(phrase) >= VERDICT_TEXT_SIZE)
        return;
    if (text[0] != L'\0')
        wcscat_s(text, VERDICT_TEXT_SIZE, L"; ");
    wcscat_s(text, VERDICT_TEXT_SIZE, phrase);
}

// "<name> matches <source>" or "<name> differs from <source>" for every verdict of the kind asked
// (of one row, or of all when row is NULL). A list's signature is said after its name the first
// time the list is named (said keeps track, by source). Nothing from a list with a BAD signature
// counts: AppendBad says that instead.
static void AppendVerdicts(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT* verdicts, int count, BOOL differs,
                           const VERIFY_ROW* row, BOOL* said)
{
    WCHAR phrase[3 * MAX_PATH + VERDICT_TEXT_SIZE / 2];
    WCHAR source[MAX_PATH];
    WCHAR named[MAX_PATH];
    WCHAR signature[VERDICT_TEXT_SIZE / 2];
    int i;

    for (i = 0; i < count; i++) {
        if (verdicts[i].differs != differs || (row != NULL && verdicts[i].row != row) ||
            SourceIsBad(known, verdicts[i].source))
            continue;
        SourceName(known, verdicts[i].source, source, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, sizeof(phrase) / sizeof(phrase[0]), L"%ls %ls %ls",
                   verdicts[i].row != NULL ? verdicts[i].row->name : verdicts[i].vdigest->name,
                   differs ? L"differs from" : L"matches", source);
        if (verdicts[i].named != NULL) {
            SayNamed(verdicts[i].named, named, MAX_PATH);
            wcscat_s(phrase, sizeof(phrase) / sizeof(phrase[0]), L", which names ");
            wcscat_s(phrase, sizeof(phrase) / sizeof(phrase[0]), named);
        }
        if (!said[verdicts[i].source]) {
            said[verdicts[i].source] = TRUE;
            SayListSignature(known, verdicts[i].source, signature, VERDICT_TEXT_SIZE / 2);
            wcscat_s(phrase, sizeof(phrase) / sizeof(phrase[0]), signature);
        }
        AppendPhrase(text, phrase);
    }
}

// "SHA256SUMS has a BAD signature": for every list the verifier found changed since it was signed
// (of those giving the row a digest, when row is not NULL).
static void AppendBad(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT* verdicts, int count, const VERIFY_ROW* row)
{
    WCHAR phrase[MAX_PATH + 32];
    WCHAR name[MAX_PATH];
    int l, i;

    for (l = 0; known->finding != NULL && l < known->finding->count; l++) {
        BOOL concerns = row == NULL;
        if (!SourceIsBad(known, 1 + l))
            continue;
        for (i = 0; i < count && !concerns; i++)
            concerns = verdicts[i].source == 1 + l && verdicts[i].row == row;
        if (!concerns)
            continue;
        SayName(known->finding->lists[l].name, name, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 32, L"%ls has a BAD signature", name);
        AppendPhrase(text, phrase);
    }
}

// What the file's own signature says: "the file is signed by ... (NAME.sig)", "the file has a BAD
// signature (NAME.sig)" (bad is TRUE: said with the differences), "NAME.sig not checked: ...", or
// "checking NAME.sig" while its worker reads the file.
static void AppendFileSignature(const VERDICT_KNOWN* known, WCHAR* text, BOOL bad)
{
    WCHAR phrase[VERDICT_TEXT_SIZE];
    WCHAR words[VERDICT_TEXT_SIZE / 2];
    WCHAR name[MAX_PATH];
    const SIGNATURE_OUTCOME* outcome = known->fileSigning != NULL ? &known->fileSigning->signature : NULL;

    if (known->finding == NULL || known->finding->fileSignature[0] == L'\0')
        return;
    SayName(known->finding->fileSignature, name, MAX_PATH);
    memset(phrase, 0, sizeof(phrase));
    if (bad) {
        if (outcome != NULL && !known->fileSigning->changed && SignatureIsBad(outcome))
            swprintf_s(phrase, VERDICT_TEXT_SIZE, L"the file has a BAD signature (%ls)", name);
    } else if (known->fileSigningPending) {
        WCHAR count[RESULT_TEXT_SIZE];
        memset(count, 0, sizeof(count));
        if (known->signingFed > 0)
            FormatProgressText(known->signingFed, known->signingLength, 0, count, RESULT_TEXT_SIZE);
        swprintf_s(phrase, VERDICT_TEXT_SIZE, count[0] != L'\0' ? L"checking %ls (%ls)" : L"checking %ls", name, count);
    } else if (outcome == NULL || outcome->error == ERROR_NOT_SUPPORTED || SignatureIsBad(outcome)) {
        return;
    } else if (known->fileSigning->changed) {
        swprintf_s(phrase, VERDICT_TEXT_SIZE, L"%ls not checked: the file changed while it was read", name);
    } else if (outcome->error != 0) {
        SayUnchecked(outcome->error, words, VERDICT_TEXT_SIZE / 2);
        swprintf_s(phrase, VERDICT_TEXT_SIZE, L"%ls not checked: %ls", name, words);
    } else {
        SaySigners(outcome, words, VERDICT_TEXT_SIZE / 2);
        if (words[0] != L'\0')
            swprintf_s(phrase, VERDICT_TEXT_SIZE, L"the file is %ls (%ls)", words, name);
    }
    if (phrase[0] != L'\0')
        AppendPhrase(text, phrase);
}

// What was not read, and why: after the verdicts, in the line only.
static void AppendNotes(const VERDICT_KNOWN* known, WCHAR* text)
{
    const LIST_FINDING* finding = known->finding;
    WCHAR phrase[MAX_PATH + 64];
    WCHAR name[MAX_PATH];
    int i;

    if (known->folderSilent)
        AppendPhrase(text, L"the folder does not answer");
    for (i = 0; finding != NULL && i < finding->count; i++) {
        if (known->slotState[i] != SLOT_SILENT && known->slotState[i] != SLOT_LARGE)
            continue;
        SayName(finding->lists[i].name, name, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 64, known->slotState[i] == SLOT_SILENT ? L"%ls does not answer" : L"%ls is over 1 MiB, not read",
                   name);
        AppendPhrase(text, phrase);
    }
    if (finding != NULL && finding->unread > 0) {
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, MAX_PATH + 64, finding->unread == 1 ? L"%d more list not read" : L"%d more lists not read",
                   finding->unread);
        AppendPhrase(text, phrase);
    }
    if (finding != NULL && finding->cut)
        AppendPhrase(text, L"the folder has more names than were looked at");
}

// The verification-only digests in the order the line names them: the SHA-3s, the BLAKE2s, then
// the other SHA-2s ("matches none of SHA-512, SHA3-512, BLAKE2b-512").
static int VdigestRank(const VDIGEST* vdigest)
{
    return wcsncmp(vdigest->name, L"SHA3", 4) == 0 ? 0 : wcsncmp(vdigest->name, L"BLAKE", 5) == 0 ? 1 : 2;
}

static void VdigestsInLineOrder(const VDIGEST** ordered)
{
    int n = 0, rank, i;

    for (rank = 0; rank < 3; rank++) {
        for (i = 0; i < VDIGEST_COUNT; i++) {
            if (VdigestRank(&g_vdigests[i]) == rank)
                ordered[n++] = &g_vdigests[i];
        }
    }
}

static void AppendUnmatched(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT_SET* set, const ROW_RESULT* results,
                            int resultCount)
{
    WCHAR phrase[3 * MAX_PATH];
    WCHAR names[MAX_PATH];
    WCHAR file[MAX_PATH];
    WCHAR source[MAX_PATH];
    const VDIGEST* ordered[VDIGEST_COUNT];
    int i, r;

    VdigestsInLineOrder(ordered);
    for (i = 0; i < set->unmatchedCount; i++) {
        memset(names, 0, sizeof(names));
        for (r = 0; r < resultCount; r++) {
            if (!results[r].have || results[r].row->textLength <= 0 ||
                (DWORD)results[r].row->textLength != set->unmatched[i].size * 2)
                continue;
            if (names[0] != L'\0')
                wcscat_s(names, MAX_PATH, L", ");
            wcscat_s(names, MAX_PATH, results[r].row->name);
        }
        for (r = 0; r < VDIGEST_COUNT; r++) {
            int index = (int)(ordered[r] - g_vdigests);
            if (ordered[r]->digestBytes != set->unmatched[i].size || known->vdigestState[index] != VDIGEST_DONE)
                continue;
            if (names[0] != L'\0')
                wcscat_s(names, MAX_PATH, L", ");
            wcscat_s(names, MAX_PATH, ordered[r]->name);
        }
        SayName(known->name, file, MAX_PATH);
        SourceName(known, set->unmatched[i].source, source, MAX_PATH);
        memset(phrase, 0, sizeof(phrase));
        swprintf_s(phrase, 3 * MAX_PATH, L"the %u-digit digest for %ls in %ls matches none of %ls",
                   (unsigned)(set->unmatched[i].size * 2), file, source, names);
        AppendPhrase(text, phrase);
    }
}

// What the verification read does or could not do: after everything else, in the line only.
static void AppendVdigestNotes(const VERDICT_KNOWN* known, WCHAR* text, const VERDICT_SET* set)
{
    WCHAR phrase[MAX_PATH];
    const VDIGEST* ordered[VDIGEST_COUNT];
    int i;

    VdigestsInLineOrder(ordered);
    memset(phrase, 0, sizeof(phrase));
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if (!set->wanted[ordered[i] - g_vdigests])
            continue;
        wcscat_s(phrase, MAX_PATH, phrase[0] == L'\0' ? L"computing " : L", ");
        wcscat_s(phrase, MAX_PATH, ordered[i]->name);
    }
    if (phrase[0] != L'\0') {
        wcscat_s(phrase, MAX_PATH, L" \x2026");
        AppendPhrase(text, phrase);
    }
    if (known->vreadChanged)
        AppendPhrase(text, L"the file changed since it was analysed");
    else if (known->vreadFailed)
        AppendPhrase(text, L"the file could not be read again");
}

void SayMarkWords(const VERDICT_KNOWN* known, const VERDICT_SET* set, const VERIFY_ROW* row, WCHAR* words)
{
    BOOL said[1 + LIST_READ_MAX];

    memset(words, 0, VERDICT_TEXT_SIZE * sizeof(WCHAR));
    memset(said, 0, sizeof(said));
    AppendBad(known, words, set->verdicts, set->count, row);
    AppendVerdicts(known, words, set->verdicts, set->count, TRUE, row, said);
    AppendVerdicts(known, words, set->verdicts, set->count, FALSE, row, said);
}

void SayLine(const VERDICT_KNOWN* known, const VERDICT_SET* set, const ROW_RESULT* results, int resultCount, WCHAR* line)
{
    BOOL said[1 + LIST_READ_MAX];

    memset(line, 0, VERDICT_TEXT_SIZE * sizeof(WCHAR));
    memset(said, 0, sizeof(said));
    AppendBad(known, line, set->verdicts, set->count, NULL);
    AppendFileSignature(known, line, TRUE);
    AppendVerdicts(known, line, set->verdicts, set->count, TRUE, NULL, said);
    AppendUnmatched(known, line, set, results, resultCount);
    AppendVerdicts(known, line, set->verdicts, set->count, FALSE, NULL, said);
    AppendFileSignature(known, line, FALSE);
    AppendNotes(known, line);
    AppendVdigestNotes(known, line, set);
}
