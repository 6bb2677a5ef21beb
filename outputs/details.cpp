// The File Details dialog: what the file system and the shell say about the path in
// g_selectedPath. The queries run on a thread of their own, so that a file system that does not
// answer never holds the window: the dialog shows at once, busy (its button reads Cancel) until
// the answers are in, and may be closed meanwhile. A query given up so goes on alone and gives
// back what it holds when its last call returns.
#include <cstring>

#include "analysis/analysis.h"
#include "state/globals.h"
#include "state/messages.h"
#include "outputs/outputs.h"
#include "resources/resource.h"
#include "win32.h"

#define TIME_TEXT_CAPACITY 128
// Answers that come this quickly are in the dialog when it first shows.
#define DETAILS_QUICK_WAIT_MS 300
// How often the busy dialog looks again, besides whenever a message comes.
#define DETAILS_WAIT_STEP_MS 100
// Posted to the dialog to wait for the answers once it shows.
#define WM_DETAILS_WAIT (WM_APP + 1)

typedef struct tagATTRIBUTEBOX {
    int boxId;
    DWORD attribute;
} ATTRIBUTEBOX;

static const ATTRIBUTEBOX attributeBoxes[] = {
    {IDC_ATTR_READONLY, FILE_ATTRIBUTE_READONLY},
    {IDC_ATTR_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
    {IDC_ATTR_SYSTEM, FILE_ATTRIBUTE_SYSTEM},
    {IDC_ATTR_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
    {IDC_ATTR_COMPRESSED, FILE_ATTRIBUTE_COMPRESSED},
    {IDC_ATTR_OFFLINE, FILE_ATTRIBUTE_OFFLINE},
    {IDC_ATTR_ENCRYPTED, FILE_ATTRIBUTE_ENCRYPTED},
    {IDC_ATTR_NORMAL, FILE_ATTRIBUTE_NORMAL},
};

// One query: the path, and what the file system and the shell answered. The dialog and the
// query's thread each hold a reference; the last one to let go frees it.
typedef struct tagDETAILSQUERY {
    LONG volatile references;
    HANDLE answered;  // manual-reset: every answer is in
    WCHAR path[MAX_PATH];
    BOOL sizeRead;
    ULONGLONG size;
    SHFILEINFOW info;
    BOOL attributesRead;
    WIN32_FILE_ATTRIBUTE_DATA data;
} DETAILSQUERY;

// The query that the open dialog waits for; null once it is shown or given up. Commands never
// overlap, so there is at most one.
static DETAILSQUERY* g_detailsQuery = NULL;

static void ReleaseQuery(DETAILSQUERY* query)
{
    if (InterlockedDecrement(&query->references) != 0) {
        return;
    }
    CloseHandle(query->answered);
    HeapFree(GetProcessHeap(), 0, query);
}

// The query's thread: touches nothing but the system and its query.
static DWORD WINAPI QueryDetails(LPVOID parameter)
{
    DETAILSQUERY* query = (DETAILSQUERY*)parameter;

    HANDLE file = CreateFileW(query->path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              NULL);
    if (file != INVALID_HANDLE_VALUE) {
        // The whole size, so that a file of 4 GiB or more reads as what it is.
        LARGE_INTEGER size;
        size.QuadPart = 0;
        if (GetFileSizeEx(file, &size)) {
            query->sizeRead = TRUE;
            query->size = (ULONGLONG)size.QuadPart;
        }
        CloseHandle(file);
    }
    SHGetFileInfoW(query->path, 0, &query->info, (UINT)sizeof(query->info),
                   SHGFI_EXETYPE | SHGFI_TYPENAME | SHGFI_DISPLAYNAME);
    query->info.szTypeName[sizeof(query->info.szTypeName) / sizeof(query->info.szTypeName[0]) - 1] = L'\0';
    query->attributesRead = GetFileAttributesExW(query->path, GetFileExInfoStandard, &query->data);
    SetEvent(query->answered);
    ReleaseQuery(query);
    return 0;
}

// Starts the query of g_selectedPath; null with the error when it could not be had.
static DETAILSQUERY* StartQuery(void)
{
    DETAILSQUERY* query = (DETAILSQUERY*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DETAILSQUERY));
    if (query == NULL) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    memcpy(query->path, g_selectedPath, sizeof(query->path));
    query->path[MAX_PATH - 1] = L'\0';
    query->references = 2;
    query->answered = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE thread = query->answered != NULL ? CreateThread(NULL, 0, QueryDetails, query, 0, NULL) : NULL;
    if (thread == NULL) {
        DWORD error = GetLastError();
        if (query->answered != NULL) {
            CloseHandle(query->answered);
        }
        HeapFree(GetProcessHeap(), 0, query);
        SetLastError(error);
        return NULL;
    }
    CloseHandle(thread);
    return query;
}

// " month/day/year hour:minute:second " in UTC, fractions of a second dropped. A time that the
// file system does not keep comes as zero, and one the calendar cannot hold fails to convert:
// either leaves the field empty rather than showing a made-up date.
static void ShowFileTime(HWND dialog, int fieldId, const FILETIME* time)
{
    WCHAR text[TIME_TEXT_CAPACITY];
    SYSTEMTIME fields;

    wmemset(text, 0, TIME_TEXT_CAPACITY);
    memset(&fields, 0, sizeof(fields));
    if ((time->dwLowDateTime != 0 || time->dwHighDateTime != 0) && FileTimeToSystemTime(time, &fields)) {
        swprintf_s(text, TIME_TEXT_CAPACITY, L" %d/%d/%d %d:%d:%d ", fields.wMonth, fields.wDay, fields.wYear,
                   fields.wHour, fields.wMinute, fields.wSecond);
    }
    SetDlgItemTextW(dialog, fieldId, text);
}

// The answers into the dialog: the size when the file opened, the type, and the boxes and times
// when the attributes were read (else every box stays unchecked and the times empty).
static void ShowAnswers(HWND dialog, const DETAILSQUERY* query)
{
    if (query->sizeRead) {
        ShowSizeText(dialog, query->size);
    }
    SetDlgItemTextW(dialog, IDC_DET_TYPE, query->info.szTypeName);
    if (!query->attributesRead) {
        return;
    }
    for (size_t i = 0; i < sizeof(attributeBoxes) / sizeof(attributeBoxes[0]); ++i) {
        if (query->data.dwFileAttributes & attributeBoxes[i].attribute) {
            CheckDlgButton(dialog, attributeBoxes[i].boxId, BST_CHECKED);
        }
    }
    ShowFileTime(dialog, IDC_DET_CREATED, &query->data.ftCreationTime);
    ShowFileTime(dialog, IDC_DET_WRITTEN, &query->data.ftLastWriteTime);
    ShowFileTime(dialog, IDC_DET_ACCESSED, &query->data.ftLastAccessTime);
}

// The dialog no longer waits: its query goes on alone, or is freed when it is done.
static void GiveUpQuery(void)
{
    if (g_detailsQuery != NULL) {
        ReleaseQuery(g_detailsQuery);
        g_detailsQuery = NULL;
    }
}

static void ShowQueryFailure(HWND dialog, DWORD error)
{
    WCHAR reason[256];
    WCHAR text[MAX_PATH + 320];

    FormatErrorText(error, reason, 256);
    swprintf_s(text, sizeof(text) / sizeof(text[0]), L"The details of \"%ls\" could not be read: %ls", g_selectedPath,
               reason);
    MessageBoxW(g_mainDialog != NULL ? g_mainDialog : dialog, text, g_titleText, MB_OK | MB_ICONERROR);
}

static void OnInitDetails(HWND dialog)
{
    SetDlgItemTextW(dialog, IDC_DET_NAME, g_selectedPath);
    for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id) {
        CheckDlgButton(dialog, id, BST_UNCHECKED);
    }
    GiveUpQuery();
    g_detailsQuery = StartQuery();
    if (g_detailsQuery == NULL) {
        ShowQueryFailure(dialog, GetLastError());
        EndDialog(dialog, IDCANCEL);
        return;
    }
    if (WaitForSingleObject(g_detailsQuery->answered, DETAILS_QUICK_WAIT_MS) == WAIT_OBJECT_0) {
        ShowAnswers(dialog, g_detailsQuery);
        GiveUpQuery();
        return;
    }
    // Busy: the button is the way out until the answers come.
    SetDlgItemTextW(dialog, IDOK, L"Cancel");
    PostMessageW(dialog, WM_DETAILS_WAIT, 0, 0);
}

// Serves the queue while the query runs, as the dialog's own loop would, until the answers are in,
// the dialog ends (its button, Esc, the close box) or the program is asked to quit.
static void WaitForAnswers(HWND dialog)
{
    HCURSOR previousCursor = SetCursor(LoadCursorW(NULL, IDC_WAIT));

    while (g_detailsQuery != NULL) {
        HANDLE answered = g_detailsQuery->answered;
        DWORD woke = MsgWaitForMultipleObjects(1, &answered, FALSE, DETAILS_WAIT_STEP_MS, QS_ALLINPUT);
        MSG msg;

        if (woke == WAIT_OBJECT_0) {
            ShowAnswers(dialog, g_detailsQuery);
            GiveUpQuery();
            SetDlgItemTextW(dialog, IDOK, L"OK");
            break;
        }
        if (woke == WAIT_FAILED) {
            GiveUpQuery();
            SetDlgItemTextW(dialog, IDOK, L"OK");
            break;
        }
        while (g_detailsQuery != NULL && PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit belongs to the loop outside the dialog, which ends first.
                GiveUpQuery();
                EndDialog(dialog, IDCANCEL);
                PostQuitMessage((int)msg.wParam);
                break;
            }
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    SetCursor(previousCursor);
}

INT_PTR CALLBACK DetailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDetails(dialog);
        return TRUE;
    case WM_DETAILS_WAIT:
        WaitForAnswers(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            GiveUpQuery();
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        GiveUpQuery();
        return FALSE;
    }
    return FALSE;
}
