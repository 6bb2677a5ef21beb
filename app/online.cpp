// The Check Online command: builds the address of VirusTotal's report page for the SHA-256 that the
// main dialog shows and hands it to the shell, which opens it in the default web browser. When no
// browser could be started for it, a box says so.
#include <cstring>

#include "app/online.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "state/messages.h"
#include "win32.h"

// Scheme and host of the service's web interface, without a trailing slash and without a "%".
#define ONLINE_SERVICE_BASE L"https://www.virustotal.com"

static const WCHAR onlineReportFormat[] = ONLINE_SERVICE_BASE L"/#/file/%ls/detection";

#define ONLINE_TEXT_CAPACITY MAX_PATH
// ShellExecuteW's results from SE_ERR_SHARE (26) up are its own, not system error codes.
#define SHELL_OWN_RESULTS_FROM 26

// One box owned by the main dialog with the shell's reason. Where the shell set no last error,
// its results below SHELL_OWN_RESULTS_FROM are the system's error codes; the others have no text of theirs.
static void ReportOpenFailure(HWND dialog, INT_PTR code)
{
    WCHAR reason[256];
    WCHAR text[512];
    DWORD error = GetLastError();

    memset(text, 0, sizeof(text));
    if (error == ERROR_SUCCESS && code > 0 && code < SHELL_OWN_RESULTS_FROM) {
        error = (DWORD)code;
    }
    if (error == ERROR_SUCCESS) {
        swprintf_s(text, 512, L"The report page could not be opened in a web browser.");
    } else {
        FormatErrorText(error, reason, 256);
        swprintf_s(text, 512, L"The report page could not be opened in a web browser: %ls", reason);
    }
    MessageBoxW(dialog, text, g_titleText, MB_OK | MB_ICONERROR);
}

void OpenOnlineReport(HWND dialog)
{
    WCHAR digest[ONLINE_TEXT_CAPACITY];
    WCHAR address[ONLINE_TEXT_CAPACITY];

    wmemset(digest, 0, ONLINE_TEXT_CAPACITY);
    wmemset(address, 0, ONLINE_TEXT_CAPACITY);

    // The digest goes in as read: an empty field gives an address with nothing between its slashes.
    GetDlgItemTextW(dialog, IDC_SHA256, digest, ONLINE_TEXT_CAPACITY);
    if (swprintf_s(address, ONLINE_TEXT_CAPACITY, onlineReportFormat, digest) <= 0) {
        return;  // too long to be an address of ours: nothing is opened
    }
    SetLastError(ERROR_SUCCESS);
    INT_PTR code = (INT_PTR)ShellExecuteW(NULL, NULL, address, NULL, NULL, SW_SHOW);
    if (code <= 32) {
        ReportOpenFailure(dialog, code);
    }
}
