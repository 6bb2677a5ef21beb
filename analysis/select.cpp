// The Select command: the open-file dialog, then a pass of the engine over the chosen file (its
// open, its size and its reads all off the window thread) while the window thread keeps serving
// its queue and shows a progress dialog when the pass takes a while; then the result fields are
// written, or a message box says why the file could not be analysed.
#include "analysis/analysis.h"

#include <cstring>

#include "analysis/engine.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "state/messages.h"

// The progress dialog appears once a pass has taken this long.
#define PROGRESS_DELAY_MS 500
// How often the progress dialog is brought up to date.
#define PROGRESS_PERIOD_MS 100
// The speed is that of about the last second, measured from samples this far apart; there is no
// estimate until the reading has gone on for half a second.
#define SPEED_WINDOW_MS 1000
#define SPEED_SAMPLES 16
#define SPEED_FIRST_ESTIMATE_MS 500

// Samples of how far the pass had come, oldest first in the ring; the window thread's alone.
typedef struct tagSPEED_SAMPLES {
    DWORD firstTick;
    int count;
    int next;
    DWORD ticks[SPEED_SAMPLES];
    ULONGLONG done[SPEED_SAMPLES];
} SPEED_SAMPLES_RING;

static WCHAR g_fieldBeforeChoice[MAX_PATH];
static BOOL g_haveFieldBeforeChoice;
// Set by the progress dialog's Cancel; both live on the window thread.
static BOOL g_cancelRequested;

void ShowRefusedName(HWND dialog, DWORD error)
{
    WCHAR reason[256];
    WCHAR text[512];

    memset(reason, 0, sizeof(reason));
    memset(text, 0, sizeof(text));
    FormatErrorText(error, reason, 256);
    swprintf_s(text, 512, L"The file cannot be analysed: %ls", reason);
    MessageBoxW(dialog, text, g_titleText, MB_OK | MB_ICONERROR);
}

int PickFileToHash(HWND dialog)
{
    OPENFILENAMEW chooser;
    WCHAR chosen[MAX_PATH];

    memset(&chooser, 0, sizeof(chooser));
    memset(chosen, 0, sizeof(chosen));

    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = g_mainDialog;
    chooser.lpstrFilter = L"All\0*.*\0";
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = chosen;
    chooser.nMaxFile = MAX_PATH;
    chooser.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

    if (GetOpenFileNameW(&chooser) != TRUE) {
        // A name longer than the buffer was chosen: refused as one named on the command line is,
        // rather than dropped without a word.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            ShowRefusedName(g_mainDialog, ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }

    // A pass that is cancelled puts back what the field showed before the choice.
    memset(g_fieldBeforeChoice, 0, sizeof(g_fieldBeforeChoice));
    GetDlgItemTextW(dialog, IDC_PATH, g_fieldBeforeChoice, MAX_PATH);
    g_haveFieldBeforeChoice = TRUE;
    SetDlgItemTextW(dialog, IDC_PATH, chosen);
    return 1;
}

void RunAnalysisPass(HWND dialog)
{
    if (PickFileToHash(dialog) != 1)
        return;
    AnalyseSelectedFile(dialog);
}

static void ClearResultFields(HWND dialog)
{
    int i;

    SetDlgItemTextW(dialog, IDC_SIZE, L"");
    SetDlgItemTextW(dialog, IDC_EXT, L"");
    for (i = 0; i < DATA_ANALYSER_COUNT; i++)
        SetDlgItemTextW(dialog, g_dataAnalysers[i].field, L"");
}

// A pass that could not analyse the file leaves no earlier file's results beside its path.
static void ReportPassFailure(HWND dialog, DWORD error)
{
    WCHAR reason[512];
    WCHAR message[1024];

    memset(reason, 0, sizeof(reason));
    memset(message, 0, sizeof(message));
    ClearResultFields(dialog);
    SendMessageW(dialog, WM_PASS_ENDED, PASS_ENDED_FAILED, 0);
    FormatErrorText(error, reason, 512);
    swprintf_s(message, 1024, L"Could not analyse \"%ls\": %ls", g_selectedPath, reason);
    MessageBoxW(g_mainDialog != NULL ? g_mainDialog : dialog, message, g_titleText, MB_OK | MB_ICONERROR);
}

// Writes the size, the extension and each analyser's field in the table's order; an analyser that
// failed empties its field, and one box names all that could not be computed.
static void ShowPassResults(HWND dialog, const PASS_OUTCOME* outcome)
{
    WCHAR names[256];
    WCHAR reason[512];
    WCHAR message[1024];
    DWORD firstError = 0;
    int failures = 0;
    int i;

    memset(names, 0, sizeof(names));
    ShowSizeText(dialog, outcome->bytesRead);
    ShowExtText(dialog);
    for (i = 0; i < DATA_ANALYSER_COUNT; i++) {
        if (outcome->status[i] == 0) {
            SetDlgItemTextW(dialog, g_dataAnalysers[i].field, outcome->text[i]);
            continue;
        }
        SetDlgItemTextW(dialog, g_dataAnalysers[i].field, L"");
        if (failures++ == 0)
            firstError = outcome->status[i];
        else
            wcscat_s(names, 256, L", ");
        wcscat_s(names, 256, g_dataAnalysers[i].name);
    }
    if (failures == 0)
        return;
    memset(reason, 0, sizeof(reason));
    memset(message, 0, sizeof(message));
    FormatErrorText(firstError, reason, 512);
    swprintf_s(message, 1024, L"Could not compute the %ls of \"%ls\": %ls", names, g_selectedPath, reason);
    MessageBoxW(g_mainDialog != NULL ? g_mainDialog : dialog, message, g_titleText, MB_OK | MB_ICONERROR);
}

INT_PTR CALLBACK ProgressDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SendMessageW(GetDlgItem(hwnd, IDC_PROGRESS_BAR), PBM_SETRANGE32, 0, 1000);
        return TRUE;
    case WM_COMMAND:
        // Cancel, Esc and the close box end the pass; the pass takes the dialog down.
        if (LOWORD(wParam) == IDCANCEL) {
            g_cancelRequested = TRUE;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A time left in words: whole seconds (rounded up, so never 0 before the end) under a minute,
// then the nearest minutes, then the nearest hours.
static void FormatTimeLeft(ULONGLONG seconds, WCHAR* text, size_t capacity)
{
    if (seconds < 60)
        swprintf_s(text, capacity, L", about %llu s left", (unsigned long long)seconds);
    else if (seconds < 3570)
        swprintf_s(text, capacity, L", about %llu min left", (unsigned long long)((seconds + 30) / 60));
    else
        swprintf_s(text, capacity, L", about %llu h left", (unsigned long long)((seconds + 1800) / 3600));
}

// A count of MiB: whole from 10 MiB, in tenths below (cut, never rounded up), so that the first
// MiB of a slow read shows as it comes.
static void FormatMiB(ULONGLONG bytes, WCHAR* text, size_t capacity)
{
    ULONGLONG tenths = bytes * 10 >> 20;

    if (bytes >= (10ull << 20))
        swprintf_s(text, capacity, L"%llu", (unsigned long long)(bytes >> 20));
    else
        swprintf_s(text, capacity, L"%llu.%llu", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10));
}

BOOL FormatProgressText(ULONGLONG done, ULONGLONG length, ULONGLONG bytesPerSecond, WCHAR* text, size_t capacity)
{
    WCHAR speed[64];
    WCHAR left[64];
    WCHAR doneText[32];
    WCHAR lengthText[32];
    BOOL known = length != 0 && done <= length;

    memset(speed, 0, sizeof(speed));
    memset(left, 0, sizeof(left));
    memset(doneText, 0, sizeof(doneText));
    memset(lengthText, 0, sizeof(lengthText));
    FormatMiB(done, doneText, 32);
    FormatMiB(length, lengthText, 32);
    if (bytesPerSecond != 0) {
        // Whole numbers from 10 MiB/s, tenths below, KiB/s under 1 MiB/s; no locale's decimal
        // point comes into it.
        ULONGLONG tenths = bytesPerSecond * 10 >> 20;
        if (tenths >= 100)
            swprintf_s(speed, 64, L", %llu MiB/s", (unsigned long long)(tenths / 10));
        else if (tenths >= 10)
            swprintf_s(speed, 64, L", %llu.%llu MiB/s", (unsigned long long)(tenths / 10),
                       (unsigned long long)(tenths % 10));
        else
            swprintf_s(speed, 64, L", %llu KiB/s", (unsigned long long)(bytesPerSecond >> 10));
        if (known && done < length)
            FormatTimeLeft((length - done + bytesPerSecond - 1) / bytesPerSecond, left, 64);
    }
    if (known)
        return swprintf_s(text, capacity, L"%ls of %ls MiB%ls%ls", doneText, lengthText, speed, left) >= 0;
    return swprintf_s(text, capacity, L"%ls MiB read%ls", doneText, speed) >= 0;
}

// Takes a sample of how far the pass has come, at most one each PROGRESS_PERIOD_MS, and gives the
// speed over about the last second in bytes a second: 0 in the first half second of reading.
static ULONGLONG MeasureSpeed(SPEED_SAMPLES_RING* samples, DWORD now, ULONGLONG done)
{
    int i;

    if (samples->count == 0)
        samples->firstTick = now;
    if (samples->count == 0 ||
        now - samples->ticks[(samples->next + SPEED_SAMPLES - 1) % SPEED_SAMPLES] >= PROGRESS_PERIOD_MS) {
        samples->ticks[samples->next] = now;
        samples->done[samples->next] = done;
        samples->next = (samples->next + 1) % SPEED_SAMPLES;
        if (samples->count < SPEED_SAMPLES)
            samples->count++;
    }
    if (now - samples->firstTick < SPEED_FIRST_ESTIMATE_MS)
        return 0;
    // The oldest sample still inside the window.
    for (i = samples->count; i > 0; i--) {
        int at = (samples->next + SPEED_SAMPLES - i) % SPEED_SAMPLES;
        DWORD age = now - samples->ticks[at];
        if (age <= SPEED_WINDOW_MS && age > 0 && done >= samples->done[at])
            return (done - samples->done[at]) * 1000 / age;
    }
    return 0;
}

static void UpdateProgress(HWND progress, ANALYSIS_PASS* pass, SPEED_SAMPLES_RING* samples)
{
    WCHAR text[RESULT_TEXT_SIZE];
    ULONGLONG done = 0;
    ULONGLONG length = 0;
    ULONGLONG perMille;
    ULONGLONG speed;

    memset(text, 0, sizeof(text));
    if (!GetPassProgress(pass, &done, &length)) {
        // The file system has yet to answer the open or the size query.
        if (progress != NULL)
            SetDlgItemTextW(progress, IDC_PROGRESS_TEXT, L"Opening the file");
        return;
    }
    speed = MeasureSpeed(samples, GetTickCount(), done);
    if (progress == NULL)
        return;
    perMille = length != 0 && done <= length ? done * 1000 / length : 0;
    FormatProgressText(done, length, speed, text, RESULT_TEXT_SIZE);
    SetDlgItemTextW(progress, IDC_PROGRESS_TEXT, text);
    SendMessageW(GetDlgItem(progress, IDC_PROGRESS_BAR), PBM_SETPOS, (WPARAM)perMille, 0);
}

// What ended the window thread's wait.
#define PASS_FINISHED 0
#define PASS_CANCELLED 1
#define PASS_QUIT 2

// Serves the window thread's queue until the pass has finished, the person cancels or the program
// is asked to end. The main window takes no input meanwhile; after half a second a progress dialog
// owned by it shows how far the pass has come.
static int WaitForPass(HWND dialog, ANALYSIS_PASS* pass, int* quitCode)
{
    HANDLE finished = PassFinishedEvent(pass);
    DWORD started = GetTickCount();
    HWND progress = NULL;
    int outcome = PASS_FINISHED;
    INITCOMMONCONTROLSEX controls;
    SPEED_SAMPLES_RING samples;

    memset(&samples, 0, sizeof(samples));
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
    g_cancelRequested = FALSE;

    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &finished, FALSE, PROGRESS_PERIOD_MS, QS_ALLINPUT);
        MSG msg;

        if (woke == WAIT_OBJECT_0)
            break;
        if (woke == WAIT_FAILED) {
            // Nothing to wait on: the pass can only be given up.
            outcome = PASS_CANCELLED;
            break;
        }
        while (outcome == PASS_FINISHED && PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                *quitCode = (int)msg.wParam;
                outcome = PASS_QUIT;
                break;
            }
            if (progress != NULL && IsDialogMessageW(progress, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (outcome == PASS_FINISHED && g_cancelRequested)
            outcome = PASS_CANCELLED;
        if (outcome != PASS_FINISHED)
            break;
        if (progress == NULL && GetTickCount() - started >= PROGRESS_DELAY_MS) {
            progress = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_PROGRESS), dialog, ProgressDlgProc, 0);
            if (progress != NULL)
                ShowWindow(progress, SW_SHOW);
        }
        // Sampled from the start, so that the dialog's first text can have a speed.
        UpdateProgress(progress, pass, &samples);
    }

    // The main window takes input again before the progress dialog goes, so that it is the
    // window that is active afterwards, as when a modal dialog ends.
    EnableWindow(dialog, TRUE);
    if (progress != NULL)
        DestroyWindow(progress);
    return outcome;
}

// The verification's say in the pass: whether it will decide, what it decided before the pass
// started, the pass while it runs, and what the last finished one computed.
static BOOL g_vdigestsLater;
static BOOL g_vdigestsDecidedEarly;
static LONG g_vdigestsEarly;
static ANALYSIS_PASS* g_runningPass;
static LONG g_analysedVdigestMask;
static BYTE g_analysedVdigests[VDIGEST_COUNT][VDIGEST_MAX_BYTES];

void ExpectPassVdigests(void)
{
    g_vdigestsLater = TRUE;
}

void AddPassVdigests(LONG mask)
{
    if (g_runningPass != NULL)
        AddPassVdigests(g_runningPass, mask);
    else
        g_vdigestsEarly |= mask;
}

void DecidePassVdigests(LONG mask)
{
    if (g_runningPass != NULL) {
        DecidePassVdigests(g_runningPass, mask);
        return;
    }
    g_vdigestsDecidedEarly = TRUE;
    g_vdigestsEarly |= mask;
}

const BYTE* GetAnalysedVdigest(int index)
{
    if (index < 0 || index >= VDIGEST_COUNT || (g_analysedVdigestMask & (1L << index)) == 0)
        return NULL;
    return g_analysedVdigests[index];
}

void AnalyseSelectedFile(HWND dialog)
{
    WCHAR previousPath[MAX_PATH];
    WCHAR previousField[MAX_PATH];
    ANALYSIS_PASS* pass;
    const PASS_OUTCOME* outcome;
    HCURSOR previousCursor;
    DWORD error = 0;
    int ending;
    int quitCode = 0;

    // What a cancelled pass puts back: the path field as it was before the picker's choice (for a
    // file named some other way, the path of the file analysed before), and g_selectedPath.
    memcpy(previousPath, g_selectedPath, sizeof(previousPath));
    memcpy(previousField, g_haveFieldBeforeChoice ? g_fieldBeforeChoice : g_selectedPath, sizeof(previousField));
    g_haveFieldBeforeChoice = FALSE;
    GetDlgItemTextW(dialog, IDC_PATH, g_selectedPath, MAX_PATH);
    g_vdigestsLater = FALSE;
    g_vdigestsDecidedEarly = FALSE;
    g_vdigestsEarly = 0;
    SendMessageW(dialog, WM_PASS_STARTING, 0, 0);

    // The pass opens the file itself, off this thread: a file system that does not answer holds
    // the pass, which may be cancelled, never the window.
    pass = StartPassDecidingLater(g_selectedPath, g_vdigestsLater, &error);
    if (pass == NULL) {
        ReportPassFailure(dialog, error);
        return;
    }
    g_runningPass = pass;
    if (g_vdigestsDecidedEarly)
        DecidePassVdigests(pass, g_vdigestsEarly);
    else if (g_vdigestsEarly != 0)
        AddPassVdigests(pass, g_vdigestsEarly);

    EnableWindow(dialog, FALSE);
    previousCursor = SetCursor(LoadCursorW(NULL, IDC_WAIT));
    ending = WaitForPass(dialog, pass, &quitCode);
    SetCursor(previousCursor);
    g_runningPass = NULL;

    if (ending != PASS_FINISHED) {
        CancelPass(pass);
        ReleasePass(pass);
        // Everything is as before Select: the chosen path gives way to the one shown before.
        memcpy(g_selectedPath, previousPath, sizeof(previousPath));
        SetDlgItemTextW(dialog, IDC_PATH, previousField);
        SendMessageW(dialog, WM_PASS_ENDED, PASS_ENDED_CANCELLED, 0);
        if (ending == PASS_QUIT)
            PostQuitMessage(quitCode);  // the quit belongs to the program's own loop
        return;
    }

    outcome = GetPassOutcome(pass);
    if (outcome->readError != 0) {
        ReportPassFailure(dialog, outcome->readError);
    } else {
        ShowPassResults(dialog, outcome);
        // The fields now show this file: it is the analysed one, as the pass found it.
        memcpy(g_analysedPath, g_selectedPath, sizeof(g_analysedPath));
        g_analysedSize = outcome->bytesRead;
        g_analysedWritten = outcome->written;
        g_analysedVdigestMask = outcome->vdigestMask;
        memcpy(g_analysedVdigests, outcome->vdigests, sizeof(g_analysedVdigests));
        SendMessageW(dialog, WM_PASS_ENDED, PASS_ENDED_FINISHED, 0);
    }
    ReleasePass(pass);
}
