// The File Details dialog: what the file system and the shell say about the path in
// g_selectedPath, filled once while the dialog is being created.
#include <cstring>

#include "analysis/analysis.h"
#include "state/globals.h"
#include "outputs/outputs.h"
#include "resources/resource.h"
#include "win32.h"

#define TIME_TEXT_CAPACITY 128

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

void FillGeneralDetails(HWND dialog)
{
    HANDLE file = CreateFileW(g_selectedPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        // The whole size, so that a file of 4 GiB or more reads as what it is.
        LARGE_INTEGER size;
        size.QuadPart = 0;
        if (GetFileSizeEx(file, &size)) {
            ShowSizeText(dialog, (ULONGLONG)size.QuadPart);
        }
        CloseHandle(file);
    }

    SetDlgItemTextW(dialog, IDC_DET_NAME, g_selectedPath);

    SHFILEINFOW info;
    memset(&info, 0, sizeof(info));
    SHGetFileInfoW(g_selectedPath, 0, &info, (UINT)sizeof(info), SHGFI_EXETYPE | SHGFI_TYPENAME | SHGFI_DISPLAYNAME);
    info.szTypeName[sizeof(info.szTypeName) / sizeof(info.szTypeName[0]) - 1] = L'\0';
    SetDlgItemTextW(dialog, IDC_DET_TYPE, info.szTypeName);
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

BOOL FillAttributesAndTimes(HWND dialog)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    const size_t boxCount = sizeof(attributeBoxes) / sizeof(attributeBoxes[0]);

    for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id) {
        CheckDlgButton(dialog, id, BST_UNCHECKED);
    }

    memset(&data, 0, sizeof(data));
    if (!GetFileAttributesExW(g_selectedPath, GetFileExInfoStandard, &data)) {
        return FALSE;
    }

    for (size_t i = 0; i < boxCount; ++i) {
        if (data.dwFileAttributes & attributeBoxes[i].attribute) {
            CheckDlgButton(dialog, attributeBoxes[i].boxId, BST_CHECKED);
        }
    }

    ShowFileTime(dialog, IDC_DET_CREATED, &data.ftCreationTime);
    ShowFileTime(dialog, IDC_DET_WRITTEN, &data.ftLastWriteTime);
    ShowFileTime(dialog, IDC_DET_ACCESSED, &data.ftLastAccessTime);
    return TRUE;
}

INT_PTR CALLBACK DetailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        FillGeneralDetails(dialog);
        FillAttributesAndTimes(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
