// The main dialog's commands and the About box.
#include <string.h>

#include "analysis/analysis.h"
#include "app/app.h"
#include "state/globals.h"
#include "app/online.h"
#include "outputs/outputs.h"
#include "resources/resource.h"
#include "verify/verify.h"

// Routes the main dialog's messages: commands go to OnMainCommand, and dropped files go through
// OnDropFiles to AnalyseNamedFile. AnalyseSelectedFile sends WM_PASS_STARTING before it starts a
// pass and WM_PASS_ENDED when the pass finishes, fails or is cancelled, and the dialog hands both
// to the verify functions. The path is shared through g_selectedPath, which is read again from its
// field before the details dialog opens.
static void ShowDetailsDialog(HWND dialog)
{
    GetDlgItemTextW(dialog, IDC_PATH, g_selectedPath, MAX_PATH);
    DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_DETAILS), dialog, DetailsDlgProc, 0);
}

static INT_PTR OnMainCommand(HWND hwnd, WORD command)
{
    switch (command) {
    case IDOK:
    case IDCANCEL:
        EndDialog(hwnd, command);
        // The dialog is modeless, so EndDialog ends no loop; this quit is what makes GetMessageW
        // in wWinMain return 0.
        PostQuitMessage(0);
        return TRUE;
    case IDC_SELECT:
        RunAnalysisPass(hwnd);
        return FALSE;
    case IDC_ABOUT:
        DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_ABOUT), hwnd, AboutDlgProc, 0);
        return FALSE;
    case IDC_SAVE_AS:
        SaveReport(hwnd);
        return FALSE;
    case IDC_CHECK_ONLINE:
        OpenOnlineReport(hwnd);
        return FALSE;
    case IDC_DETAILS:
        ShowDetailsDialog(hwnd);
        return FALSE;
    default:
        return FALSE;
    }
}

// A file dropped on the window is analysed as if chosen with Select; of several, the first.
static void OnDropFiles(HWND hwnd, HDROP drop)
{
    WCHAR name[MAX_PATH];
    UINT length;

    memset(name, 0, sizeof(name));
    if (DragQueryFileW(drop, 0xFFFFFFFF, NULL, 0) == 0) {
        DragFinish(drop);
        return;
    }
    // The length leaves out the terminator: 259 characters still fit in name, 260 are refused.
    length = DragQueryFileW(drop, 0, NULL, 0);
    if (length >= MAX_PATH) {
        DragFinish(drop);
        ShowRefusedName(hwnd, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    DragQueryFileW(drop, 0, name, MAX_PATH);
    // The name is copied by now, so the drop handle is released before the analysis, which returns
    // only when the pass is over.
    DragFinish(drop);
    AnalyseNamedFile(hwnd, name);
}

INT_PTR CALLBACK MainDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        DragAcceptFiles(hwnd, TRUE);
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles(hwnd, (HDROP)wParam);
        return TRUE;
    case WM_COMMAND:
        return OnMainCommand(hwnd, LOWORD(wParam));
    case WM_ACTIVATE:
        // Copying a digest elsewhere and coming back is enough to have it compared. The default
        // handling (the focus back where it was) still applies.
        VerifyOnActivate(hwnd, wParam);
        return FALSE;
    case WM_PASS_STARTING:
        VerifyBeforePass(hwnd);
        return TRUE;
    case WM_PASS_ENDED:
        // Sent synchronously, after the result fields are written or cleared, or after a cancelled
        // pass has put the earlier path back; wParam says which ending it was.
        VerifyAfterPass(hwnd, (int)wParam);
        return TRUE;
    case WM_VERIFY_SUMS_READ:
        VerifyOnSumsRead(hwnd, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hwnd, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
