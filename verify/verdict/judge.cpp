// The judging of the verdict: each expected digest against the fields' results and the
// verification-only digests, by what the coordination gives it of the file (VERDICT_KNOWN).
#include "verify/verdict/judge.h"

#include <string.h>

// A list whose signature the verifier found BAD: nothing it gives counts as a match.
BOOL SourceIsBad(const VERDICT_KNOWN* known, int source)
{
    return source != SOURCE_CLIPBOARD && source - 1 < LIST_READ_MAX && known->lists[source - 1] != NULL &&
           SignatureIsBad(&known->lists[source - 1]->signature);
}

// A list whose good signature is by a key of full or ultimate validity: its matches have a seal.
static BOOL SourceIsSealed(const VERDICT_KNOWN* known, int source)
{
    return source != SOURCE_CLIPBOARD && source - 1 < LIST_READ_MAX && known->lists[source - 1] != NULL &&
           SignatureIsSealed(&known->lists[source - 1]->signature);
}

static void AddVerdict(VERDICT* verdicts, int* count, const VERIFY_ROW* row, const VDIGEST* vdigest, int source,
                       BOOL differs, const char* named)
{
    int i;

    for (i = 0; i < *count; i++) {
        if (verdicts[i].row == row && verdicts[i].vdigest == vdigest && verdicts[i].source == source &&
            verdicts[i].differs == differs)
            return;
    }
    if (*count >= VERDICT_MAX)
        return;
    verdicts[*count].row = row;
    verdicts[*count].vdigest = vdigest;
    verdicts[*count].source = source;
    verdicts[*count].differs = differs;
    verdicts[*count].named = named;
    (*count)++;
}

static BOOL Compares(const EXPECTED_DIGEST* expected, const BYTE* value, DWORD size)
{
    return expected->size == size && memcmp(expected->value, value, size) == 0;
}

static void AddUnmatched(VERDICT_SET* set, int source, DWORD size)
{
    int i;

    for (i = 0; i < set->unmatchedCount; i++) {
        if (set->unmatched[i].source == source && set->unmatched[i].size == size)
            return;
    }
    if (set->unmatchedCount >= VERDICT_MAX)
        return;
    set->unmatched[set->unmatchedCount].source = source;
    set->unmatched[set->unmatchedCount].size = size;
    set->unmatchedCount++;
}

// A verification-only digest of the file: TRUE with its value once the verification read has
// computed it; else FALSE, and the digest is wanted unless the read could not give it.
static BOOL VdigestValue(const VERDICT_KNOWN* known, VERDICT_SET* set, const VDIGEST* vdigest, const BYTE** value)
{
    int i = (int)(vdigest - g_vdigests);

    if (known->vdigestState[i] == VDIGEST_DONE) {
        *value = known->vdigestValue[i];
        return TRUE;
    }
    if (known->vdigestState[i] != VDIGEST_FAILED)
        set->wanted[i] = TRUE;
    return FALSE;
}

// One expected digest against the results. A named one is compared with its row, or with its
// verification-only digest once that is computed. A guessed one matches a row of its length whose
// result it equals; when it equals none, the verification-only digests of its length are asked
// for and it matches one it equals. When it equals none of those either, a copied one differs from
// each row (the person copied it for this file), while a list's line is only said to match none:
// other digests of that length (BLAKE3, SM3, xxh128 ...) are not computed.
static void Judge(const VERDICT_KNOWN* known, VERDICT_SET* set, const ROW_RESULT* results, int resultCount,
                  const EXPECTED_DIGEST* expected, const char* named)
{
    BOOL matched = FALSE, candidates = FALSE, waiting = FALSE, unknown = FALSE;
    const BYTE* value;
    int r, i;

    if (!expected->guessed && expected->vdigest != NULL) {
        if (VdigestValue(known, set, expected->vdigest, &value))
            AddVerdict(set->verdicts, &set->count, NULL, expected->vdigest, expected->source,
                       !Compares(expected, value, expected->vdigest->digestBytes), named);
        return;
    }
    for (r = 0; r < resultCount; r++) {
        const ROW_RESULT* result = &results[r];
        if (!result->have)
            continue;
        if (!expected->guessed) {
            if (result->row == expected->row)
                AddVerdict(set->verdicts, &set->count, result->row, NULL, expected->source,
                           !Compares(expected, result->value, result->size), named);
            continue;
        }
        if (result->row->textLength <= 0 || (DWORD)result->row->textLength != expected->size * 2)
            continue;
        candidates = TRUE;
        if (Compares(expected, result->value, result->size)) {
            AddVerdict(set->verdicts, &set->count, result->row, NULL, expected->source, FALSE, named);
            matched = TRUE;
        }
    }
    if (!expected->guessed || matched || !candidates)
        return;
    for (i = 0; i < VDIGEST_COUNT; i++) {
        if (g_vdigests[i].digestBytes != expected->size)
            continue;
        if (VdigestValue(known, set, &g_vdigests[i], &value)) {
            if (Compares(expected, value, g_vdigests[i].digestBytes)) {
                AddVerdict(set->verdicts, &set->count, NULL, &g_vdigests[i], expected->source, FALSE, named);
                matched = TRUE;
            }
        } else if (known->vdigestState[i] == VDIGEST_FAILED) {
            unknown = TRUE;
        } else {
            waiting = TRUE;
        }
    }
    if (matched || waiting)
        return;
    if (expected->source != SOURCE_CLIPBOARD) {
        AddUnmatched(set, expected->source, expected->size);
        return;
    }
    if (unknown)
        return;  // a digest of its length could not be computed: no cross on a guess
    for (r = 0; r < resultCount; r++) {
        if (results[r].have && results[r].row->textLength > 0 && (DWORD)results[r].row->textLength == expected->size * 2)
            AddVerdict(set->verdicts, &set->count, results[r].row, NULL, expected->source, TRUE, named);
    }
}

// A named verification-only digest that is computed and equals the line's.
static BOOL VdigestEquals(const VERDICT_KNOWN* known, const EXPECTED_DIGEST* expected)
{
    int i;

    if (expected->guessed || expected->vdigest == NULL)
        return FALSE;
    i = (int)(expected->vdigest - g_vdigests);
    return known->vdigestState[i] == VDIGEST_DONE &&
           Compares(expected, known->vdigestValue[i], expected->vdigest->digestBytes);
}

static int OrderOf(const ROW_RESULT* results, int resultCount, const VERIFY_ROW* row)
{
    int i;

    for (i = 0; i < resultCount; i++) {
        if (results[i].row == row)
            return results[i].order;
    }
    return resultCount;
}

// The rows (by their index in results) that the expected digest may be of: its algorithm's row,
// or every row of its length for a guessed one; which of them it equals goes in equal.
static void RowsOf(const ROW_RESULT* results, int resultCount, const EXPECTED_DIGEST* expected, BOOL* may,
                   BOOL* equal)
{
    int r;

    for (r = 0; r < resultCount; r++) {
        const ROW_RESULT* result = &results[r];
        may[r] = result->have && (expected->guessed ? result->row->textLength > 0 &&
                                                          (DWORD)result->row->textLength == expected->size * 2
                                                    : result->row == expected->row);
        equal[r] = may[r] && Compares(expected, result->value, result->size);
    }
}

// One list's lines for the file. Lines naming it by its own name are all that count when there
// are any. Else the lines that name it by a path (or the one line of its own list, naming another
// file): one counts as any line does; of several (one per language), a row has a match when one
// of them equals its result, and a difference only when none does.
static void JudgeList(const VERDICT_KNOWN* known, VERDICT_SET* set, const ROW_RESULT* results, int resultCount,
                      const LIST_READING* list)
{
    BOOL matched[16], may[16], equal[16], vmatched[VDIGEST_COUNT];
    int i, r, byName = 0, byPath = 0;

    for (i = 0; i < list->count; i++) {
        if (list->expected[i].naming == NAMES_FILE)
            byName++;
        else
            byPath++;
    }
    for (i = 0; i < list->count; i++) {
        const char* named = list->namedAt[i] != LIST_NO_NAME ? list->names + list->namedAt[i] : NULL;
        if (byName > 0 && list->expected[i].naming == NAMES_FILE)
            Judge(known, set, results, resultCount, &list->expected[i], NULL);
        else if (byName == 0 && byPath == 1)
            Judge(known, set, results, resultCount, &list->expected[i], named);
    }
    if (byName > 0 || byPath <= 1)
        return;
    memset(matched, 0, sizeof(matched));
    memset(vmatched, 0, sizeof(vmatched));
    for (i = 0; i < list->count; i++) {
        BOOL any = VdigestEquals(known, &list->expected[i]);
        if (any)
            vmatched[list->expected[i].vdigest - g_vdigests] = TRUE;
        RowsOf(results, resultCount, &list->expected[i], may, equal);
        for (r = 0; r < resultCount; r++) {
            any = any || equal[r];
            matched[r] = matched[r] || equal[r];
        }
        if (any)
            Judge(known, set, results, resultCount, &list->expected[i], list->names + list->namedAt[i]);
    }
    for (i = 0; i < list->count; i++) {
        BOOL settled = !list->expected[i].guessed && list->expected[i].vdigest != NULL &&
                       vmatched[list->expected[i].vdigest - g_vdigests];
        RowsOf(results, resultCount, &list->expected[i], may, equal);
        for (r = 0; r < resultCount; r++)
            settled = settled || (may[r] && matched[r]);
        if (!settled)
            Judge(known, set, results, resultCount, &list->expected[i], NULL);
    }
}

// One row and one source never say both: a list that gives a row a digest that differs and one
// that matches has a line that differs, and the row is crossed. The rest goes in the dialog's
// row order, then by source.
static void SettleVerdicts(VERDICT_SET* set, const ROW_RESULT* results, int resultCount)
{
    int i, k, n = 0;

    for (i = 0; i < set->count; i++) {
        BOOL contradicted = FALSE;
        for (k = 0; k < set->count && !set->verdicts[i].differs; k++) {
            if (set->verdicts[k].differs && set->verdicts[k].row == set->verdicts[i].row &&
                set->verdicts[k].vdigest == set->verdicts[i].vdigest &&
                set->verdicts[k].source == set->verdicts[i].source)
                contradicted = TRUE;
        }
        if (!contradicted)
            set->verdicts[n++] = set->verdicts[i];
    }
    set->count = n;
    for (i = 1; i < set->count; i++) {
        VERDICT moving = set->verdicts[i];
        int order = OrderOf(results, resultCount, moving.row);
        for (k = i; k > 0; k--) {
            const VERDICT* before = &set->verdicts[k - 1];
            int beforeOrder = OrderOf(results, resultCount, before->row);
            if (beforeOrder < order || (beforeOrder == order && before->source <= moving.source))
                break;
            set->verdicts[k] = *before;
        }
        set->verdicts[k] = moving;
    }
}

void JudgeVerdicts(const VERDICT_KNOWN* known, VERDICT_SET* set, const ROW_RESULT* results, int resultCount)
{
    int i, l;

    memset(set, 0, sizeof(*set));
    for (i = 0; i < known->copiedCount; i++)
        Judge(known, set, results, resultCount, &known->copied[i], NULL);
    for (l = 0; l < LIST_READ_MAX; l++) {
        if (known->lists[l] != NULL)
            JudgeList(known, set, results, resultCount, known->lists[l]);
    }
    SettleVerdicts(set, results, resultCount);
}

// Of the lists that give the row a digest, the best ranked one decides its mark (an older
// release's list beside the file may name the same asset); the line says every one. A list with a
// BAD signature crosses every row it gives a digest, whatever the digest.
int MarkOf(const VERDICT_KNOWN* known, const VERDICT_SET* set, const VERIFY_ROW* row)
{
    BOOL any = FALSE, differs = FALSE, sealed = FALSE;
    int best = 0, i;

    for (i = 0; i < set->count; i++) {
        const VERDICT* verdict = &set->verdicts[i];
        if (verdict->row == row && verdict->source != SOURCE_CLIPBOARD && (best == 0 || verdict->source < best))
            best = verdict->source;
    }
    for (i = 0; i < set->count; i++) {
        const VERDICT* verdict = &set->verdicts[i];
        if (verdict->row != row)
            continue;
        any = TRUE;
        if (SourceIsBad(known, verdict->source))
            differs = TRUE;
        else if (verdict->source == SOURCE_CLIPBOARD || verdict->source == best)
            differs = differs || verdict->differs;
        if (!verdict->differs && SourceIsSealed(known, verdict->source))
            sealed = TRUE;
    }
    if (!any)
        return MARK_NONE;
    return differs ? MARK_DIFFERS : (sealed ? MARK_SEALED : MARK_MATCH);
}
