// The Check Online command: builds the address of VirusTotal's report page for the SHA-256 that the
// main dialog shows and hands it to the shell, which opens it in the default web browser.
#include "app/online.h"
#include "resources/resource.h"
#include "win32.h"

// Scheme and host of the service's web interface, without a trailing slash and without a "%".
#define ONLINE_SERVICE_BASE L"https://www.virustotal.com"

static const WCHAR onlineReportFormat[] = ONLINE_SERVICE_BASE L"/#/file/%ls/detection";

#define ONLINE_TEXT_CAPACITY MAX_PATH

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
    ShellExecuteW(NULL, NULL, address, NULL, NULL, SW_SHOW);
}
