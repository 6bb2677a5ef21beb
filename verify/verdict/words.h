// The words of the verdict: the line's phrases and each mark's, from the verdicts and what is
// known of the file. Every name that outside text gives is said so that it cannot write a phrase.
#pragma once

#include "win32.h"

#include "verify/verdict/judge.h"

// The verdict line and a mark's words.
#define VERDICT_TEXT_SIZE 2048

// A row's mark's words, into words (VERDICT_TEXT_SIZE): the lists with a BAD signature that give
// it a digest, then what differs, then what matches.
void SayMarkWords(const VERDICT_KNOWN* known, const VERDICT_SET* set, const VERIFY_ROW* row, WCHAR* words);

// The verdict line, into line (VERDICT_TEXT_SIZE): the BAD signatures (the lists' and the file's
// own), what differs, the digests that match none, what matches, what the file's own signature
// says, then what was not read and what the verification read does: "SHA-256 differs from the
// clipboard; SHA-256 matches SHA256SUMS".
void SayLine(const VERDICT_KNOWN* known, const VERDICT_SET* set, const ROW_RESULT* results, int resultCount, WCHAR* line);
