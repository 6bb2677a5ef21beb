// What the main dialog shows of the verdict: the results its fields hold, the rows' marks and the
// verdict line. The window thread's alone.
#pragma once

#include "win32.h"

#include "verify/verdict/judge.h"

// The rows' results as the fields show them, in the order the dialog shows the rows, top to bottom
// (at most capacity, and 16): how many there are.
int ReadRowResults(HWND dialog, ROW_RESULT* results, int capacity);

// Each row's mark and its words, then the verdict line (a screen reader is told when it changes).
void ShowMarksAndLine(HWND dialog, const VERDICT_KNOWN* known, const VERDICT_SET* set, const ROW_RESULT* results,
                      int resultCount);
