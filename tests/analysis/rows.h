// The rows of the table of data analysers run over bytes held in memory, as the pass runs them
// over the pieces of a file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "analysis/analysis.h"

namespace qtest {

// The row that fills a result field.
inline const DATA_ANALYSER& analyserFor(int field)
{
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        if (row.field == field)
            return row;
    ADD_FAILURE() << "no analyser fills field " << field;
    return g_dataAnalysers[0];
}

// The name by which a test's fault picks one digest's CryptoAPI calls ("CryptHashData:CALG_MD5").
inline const char* faultKey(ALG_ID algorithm)
{
    switch (algorithm) {
    case CALG_MD5: return "CALG_MD5";
    case CALG_SHA1: return "CALG_SHA1";
    case CALG_SHA_256: return "CALG_SHA_256";
    case CALG_SHA_384: return "CALG_SHA_384";
    case CALG_SHA_512: return "CALG_SHA_512";
    default: ADD_FAILURE() << "no fault key for algorithm " << algorithm; return "";
    }
}

// Begins, takes the data in one step (or in two, split where asked) and finishes: 0 and the text
// in *text, or the error of the step that failed with *text as it was.
inline DWORD runAnalyser(const DATA_ANALYSER& row, const BYTE* data, SIZE_T length, std::wstring* text,
                         SIZE_T split = 0)
{
    ANALYSER_STATE state;
    WCHAR made[DIGEST_TEXT_SIZE] = {0};
    DWORD status = BeginAnalyser(&row, &state);
    if (status == 0 && split != 0)
        status = StepAnalyser(&row, &state, data, split);
    if (status == 0)
        status = StepAnalyser(&row, &state, data + split, length - split);
    if (status == 0)
        status = FinishAnalyser(&row, &state, made, DIGEST_TEXT_SIZE);
    if (status == 0)
        *text = made;
    return status;
}

// The text of a row that cannot fail, or of one that must not here.
inline std::wstring analyserText(const DATA_ANALYSER& row, const BYTE* data, SIZE_T length)
{
    std::wstring text;
    EXPECT_EQ(runAnalyser(row, data, length, &text), 0u) << "analyser of field " << row.field;
    return text;
}

}  // namespace qtest
