// The text report: a fixed header and ten labelled entries read back from the main dialog's fields.
// It is written to a new file beside the chosen one and moved over it only once it is whole; where
// no new file may stand there, an existing file is written in place and emptied should that fail.
#include <cstring>

#include "globals.h"
#include "outputs.h"
#include "resource.h"
#include "win32.h"

// Room for the chosen name and the suffix of its temporary twin.
#define TEMP_NAME_CAPACITY (MAX_PATH + 48)
#define TEMP_NAME_ATTEMPTS 8
#define FIELD_TEXT_CAPACITY 2048

typedef struct tagREPORTENTRY {
    int controlId;
    const char* label;
    DWORD labelBytes;
} REPORTENTRY;

static const char reportHeader[] =
    "Quintarrow - Show Hash info on any file.\n"
    "Include MD5, SHA1, SHA256, SHA512 and more info on the file.\n";
#define REPORT_HEADER_BYTES 102
static_assert(sizeof(reportHeader) - 1 == REPORT_HEADER_BYTES, "the header is two lines of 40 and 60 bytes");

// The report's order, which is neither the identifiers' order nor the analysis pass's.
static const REPORTENTRY reportEntries[] = {
    {IDC_PATH, "\nFile Name: ", 12},
    {IDC_SIZE, "\nFile Size: ", 12},
    {IDC_EXT, "\nFile Ext: ", 11},
    {IDC_CRC32, "\nCRC32: ", 8},
    {IDC_ENTROPY, "\nEntropy: ", 10},
    {IDC_MD5, "\nMD5: ", 6},
    {IDC_SHA1, "\nSHA1: ", 7},
    {IDC_SHA256, "\nSHA256: ", 9},
    {IDC_SHA384, "\nSHA384: ", 9},
    {IDC_SHA512, "\nSHA512: ", 9},
};

// One write of the whole run; a short count is as much a failure as a refused write.
static BOOL WriteBytes(HANDLE file, const void* bytes, DWORD count)
{
    DWORD written = 0;
    if (!WriteFile(file, bytes, count, &written, NULL)) {
        return FALSE;
    }
    return written == count;
}

// The header, then each entry's label and its control's text up to the first zero byte.
static BOOL WriteReport(HANDLE file, HWND dialog)
{
    char fieldText[FIELD_TEXT_CAPACITY];

    if (!WriteBytes(file, reportHeader, REPORT_HEADER_BYTES)) {
        return FALSE;
    }
    for (size_t i = 0; i < sizeof(reportEntries) / sizeof(reportEntries[0]); ++i) {
        memset(fieldText, 0, sizeof(fieldText));
        GetDlgItemTextA(dialog, reportEntries[i].controlId, fieldText, FIELD_TEXT_CAPACITY);
        if (!WriteBytes(file, reportEntries[i].label, reportEntries[i].labelBytes)) {
            return FALSE;
        }
        if (!WriteBytes(file, fieldText, (DWORD)strlen(fieldText))) {
            return FALSE;
        }
    }
    return TRUE;
}

// Writes the report, puts it on the disk and closes the file: TRUE only when all of it went well.
static BOOL WriteAndCloseReport(HANDLE file, HWND dialog)
{
    BOOL whole = WriteReport(file, dialog);
    if (whole) {
        whole = FlushFileBuffers(file);
    }
    if (!CloseHandle(file)) {
        whole = FALSE;
    }
    return whole;
}

// An existing folder, or a file that the user has no right to write, keeps its place: writing the
// report in place would have failed there, so moving one over it must not succeed either. A name
// that leads nowhere yet (a dangling link included) may be created. *exists tells which.
static BOOL TargetMayBeReplaced(const WCHAR* target, BOOL* exists)
{
    WIN32_FILE_ATTRIBUTE_DATA data;

    memset(&data, 0, sizeof(data));
    *exists = FALSE;
    if (!GetFileAttributesExW(target, GetFileExInfoStandard, &data)) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    *exists = TRUE;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) {
        return FALSE;
    }
    return TRUE;
}

// The temporary twin of the target: "<target>.<process>.tmp", then numbered ones should an earlier
// run of a process with our number have left that behind. When the chosen name is too long to take
// a suffix, a short hidden name in the same folder. The twin sits in the target's folder, so moving
// it into place stays within one file system.
static BOOL MakeTempName(const WCHAR* target, BOOL shortForm, int attempt, WCHAR* temp)
{
    unsigned int process = (unsigned int)GetCurrentProcessId();
    int length;

    wmemset(temp, 0, TEMP_NAME_CAPACITY);
    if (!shortForm) {
        if (attempt == 0) {
            length = swprintf_s(temp, TEMP_NAME_CAPACITY, L"%ls.%u.tmp", target, process);
        } else {
            length = swprintf_s(temp, TEMP_NAME_CAPACITY, L"%ls.%u.%d.tmp", target, process, attempt);
        }
        return length > 0;
    }

    // The folder part, separator included; empty for a bare name in the current folder.
    size_t folderLength = 0;
    for (size_t i = 0; target[i] != L'\0'; ++i) {
        if (target[i] == L'/') {
            folderLength = i + 1;
        }
    }
    length = swprintf_s(temp, TEMP_NAME_CAPACITY, L"%.*ls.quintarrow.%u.%d.tmp", (int)folderLength, target,
                        process, attempt);
    return length > 0;
}

// Creates a temporary twin of one form, new: never an existing file, device or link. Gives the
// error of the last attempt when none could be made.
static HANDLE CreateTempOfForm(const WCHAR* target, BOOL shortForm, WCHAR* temp, DWORD* error)
{
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        if (!MakeTempName(target, shortForm, attempt, temp)) {
            *error = ERROR_FILENAME_EXCED_RANGE;
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        *error = GetLastError();
        if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) {
            return INVALID_HANDLE_VALUE;
        }
    }
    return INVALID_HANDLE_VALUE;
}

static HANDLE CreateTempReport(const WCHAR* target, WCHAR* temp)
{
    DWORD error = ERROR_SUCCESS;

    HANDLE file = CreateTempOfForm(target, FALSE, temp, &error);
    if (file == INVALID_HANDLE_VALUE && (error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME)) {
        file = CreateTempOfForm(target, TRUE, temp, &error);
    }
    if (file == INVALID_HANDLE_VALUE) {
        wmemset(temp, 0, TEMP_NAME_CAPACITY);
        SetLastError(error);
    }
    return file;
}

// Where no new file may stand beside the chosen one (a folder we may not add to, or another
// user's file in a shared folder such as /tmp), a file we may write is written in place, as its
// own name. Should that fail part way, the file is left empty: never an incomplete report.
static BOOL SaveReportInPlace(HWND dialog, const WCHAR* fileName)
{
    HANDLE file = CreateFileW(fileName, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, CREATE_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL whole = WriteAndCloseReport(file, dialog);
    if (!whole) {
        file = CreateFileW(fileName, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, TRUNCATE_EXISTING, 0, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return whole;
}

BOOL SaveReport(HWND dialog)
{
    WCHAR fileName[MAX_PATH] = L"quintarrow.txt";
    WCHAR tempName[TEMP_NAME_CAPACITY];
    OPENFILENAMEW request;

    memset(&request, 0, sizeof(request));
    request.lStructSize = sizeof(request);
    request.hwndOwner = g_mainDialog;
    request.lpstrFilter = L"Text\0*.txt\0";
    request.nFilterIndex = 1;
    request.lpstrFile = fileName;
    request.nMaxFile = MAX_PATH;
    request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

    if (!GetSaveFileNameW(&request)) {
        return 0;
    }
    BOOL exists;
    if (!TargetMayBeReplaced(fileName, &exists)) {
        return 0;
    }

    HANDLE file = CreateTempReport(fileName, tempName);
    if (file == INVALID_HANDLE_VALUE) {
        if (exists && GetLastError() == ERROR_ACCESS_DENIED) {
            return SaveReportInPlace(dialog, fileName);
        }
        return 0;
    }
    // The report is on the disk before it takes the chosen name, so that neither a full disk nor a
    // crash leaves a part of one there.
    BOOL whole = WriteAndCloseReport(file, dialog);
    // A file that was there keeps its rights; a new one gets the usual ones.
    if (whole && exists) {
        if (!ReplaceFileW(fileName, tempName, NULL, 0, NULL, NULL)) {
            DWORD error = GetLastError();
            DeleteFileW(tempName);
            if (error == ERROR_ACCESS_DENIED) {
                return SaveReportInPlace(dialog, fileName);
            }
            return 0;
        }
        return 1;
    }
    if (whole) {
        whole = MoveFileExW(tempName, fileName, MOVEFILE_REPLACE_EXISTING);
    }
    if (!whole) {
        DeleteFileW(tempName);
        return 0;
    }
    return 1;
}
