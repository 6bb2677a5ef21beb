// What the main dialog shows of the verdict: the rows' results as its fields hold them, in the
// order it shows them, each row's mark (its picture and its words) and the verdict line.
#include "verify/verdict/show.h"

#include <string.h>

#include "analysis/analysis.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "verify/verdict/words.h"

static HICON g_matchIcon;
static HICON g_differIcon;
static HICON g_sealedIcon;

static void LoadMarkIcons(void)
{
    int cx = GetSystemMetrics(SM_CXSMICON);
    int cy = GetSystemMetrics(SM_CYSMICON);

    if (g_matchIcon == NULL)
        g_matchIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_MATCH), IMAGE_ICON, cx, cy, LR_SHARED);
    if (g_differIcon == NULL)
        g_differIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_DIFFER), IMAGE_ICON, cx, cy, LR_SHARED);
    if (g_sealedIcon == NULL)
        g_sealedIcon = (HICON)LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_MARK_SEALED), IMAGE_ICON, cx, cy, LR_SHARED);
}

// A row's mark: its words first (an icon static's text is its name for a screen reader; Windows
// may take a new text as an icon's name, so the picture is set after it), then its picture.
static void ShowMark(HWND dialog, const VERIFY_ROW* row, HICON icon, const WCHAR* words)
{
    HWND mark = GetDlgItem(dialog, row->field + IDC_MARK_OFFSET);

    if (mark == NULL)
        return;
    SetWindowTextW(mark, words);
    SendMessageW(mark, STM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
    ShowWindow(mark, icon != NULL ? SW_SHOWNA : SW_HIDE);
}

static void ShowLine(HWND dialog, const WCHAR* line)
{
    static WCHAR shown[VERDICT_TEXT_SIZE];
    HWND control = GetDlgItem(dialog, IDC_VERDICT);

    if (control == NULL)
        return;
    memset(shown, 0, sizeof(shown));
    GetWindowTextW(control, shown, VERDICT_TEXT_SIZE);
    if (wcscmp(shown, line) == 0)
        return;
    SetWindowTextW(control, line);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

// The rows in the order the dialog shows them, top to bottom.
static int RowsInDialogOrder(HWND dialog, const VERIFY_ROW** ordered, int capacity)
{
    LONG tops[16];
    int count, n = 0, i, k;
    const VERIFY_ROW* rows = GetVerifyRows(&count);

    for (i = 0; i < count && n < capacity && n < 16; i++) {
        RECT rect;
        HWND field = GetDlgItem(dialog, rows[i].field);
        LONG top = 0;
        if (field != NULL && GetWindowRect(field, &rect))
            top = rect.top;
        for (k = n; k > 0 && tops[k - 1] > top; k--) {
            tops[k] = tops[k - 1];
            ordered[k] = ordered[k - 1];
        }
        tops[k] = top;
        ordered[k] = &rows[i];
        n++;
    }
    return n;
}

int ReadRowResults(HWND dialog, ROW_RESULT* results, int capacity)
{
    const VERIFY_ROW* rows[16];
    int rowCount = RowsInDialogOrder(dialog, rows, capacity);
    int r;

    memset(results, 0, (size_t)capacity * sizeof(ROW_RESULT));
    for (r = 0; r < rowCount; r++) {
        WCHAR text[DIGEST_TEXT_SIZE];
        memset(text, 0, sizeof(text));
        GetDlgItemTextW(dialog, rows[r]->field, text, DIGEST_TEXT_SIZE);
        results[r].row = rows[r];
        results[r].order = r;
        results[r].have = ParseResultText(rows[r], text, results[r].value, &results[r].size);
    }
    return rowCount;
}

void ShowMarksAndLine(HWND dialog, const VERDICT_KNOWN* known, const VERDICT_SET* set, const ROW_RESULT* results,
                      int resultCount)
{
    static WCHAR line[VERDICT_TEXT_SIZE];
    static WCHAR words[VERDICT_TEXT_SIZE];
    int r;

    LoadMarkIcons();
    for (r = 0; r < resultCount; r++) {
        int mark = MarkOf(known, set, results[r].row);
        HICON icon = mark == MARK_NONE ? NULL
                     : mark == MARK_DIFFERS ? g_differIcon
                     : mark == MARK_SEALED && g_sealedIcon != NULL ? g_sealedIcon
                     : g_matchIcon;
        SayMarkWords(known, set, results[r].row, words);
        ShowMark(dialog, results[r].row, icon, words);
    }
    SayLine(known, set, results, resultCount, line);
    ShowLine(dialog, line);
}
