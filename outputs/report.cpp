// The text report: a fixed header and ten labelled entries read back from the main dialog's fields.
// It is written to a new file beside the chosen one and moved over it only once it is whole; where
// that cannot be done, an existing file is written in place and emptied should that fail. A save
// that fails says so in a message box.
#include <cstring>

#include "analysis/analysis.h"
#include "state/globals.h"
#include "state/messages.h"
#include "outputs/outputs.h"
#include "resources/resource.h"
#include "win32.h"

// Room for the chosen name and the suffix of its temporary twin.
#define TEMP_NAME_CAPACITY (MAX_PATH + 48)
#define TEMP_NAME_ATTEMPTS 8
#define FIELD_TEXT_CAPACITY 2048
// The path, size and extension entries, then one entry for each data analyser.
#define FIXED_ENTRY_COUNT 3
#define FIXED_LABEL_BYTES (12 + 12 + 11)
// The header, the labels and at most 2047 bytes of each control's text.
#define REPORT_CAPACITY                                                                                      \
    (REPORT_HEADER_BYTES + FIXED_LABEL_BYTES + DATA_ANALYSER_COUNT * (REPORT_LABEL_SIZE - 1) +              \
     (FIXED_ENTRY_COUNT + DATA_ANALYSER_COUNT) * (FIELD_TEXT_CAPACITY - 1))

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

// The entries before the data analysers', which follow in the order of their table.
static const REPORTENTRY reportEntries[FIXED_ENTRY_COUNT] = {
    {IDC_PATH, "\nFile Name: ", 12},
    {IDC_SIZE, "\nFile Size: ", 12},
    {IDC_EXT, "\nFile Ext: ", 11},
};

// A line feed, carriage return or other control character in a control's text (a file name may
// hold any of them) would start a line of the report that no entry wrote, or hide one: each
// becomes '?', as the code page's conversion writes a character it lacks. UTF-8 and the ANSI code
// pages keep these byte values for these characters alone, so no other character is touched.
// In UTF-8 the C1 controls (U+0080 to U+009F, NEL among them) and the line and paragraph
// separators U+2028 and U+2029 break lines too for many readers (Python's splitlines, several
// editors): each of those becomes one '?' as well. A legacy code page has no byte for NEL or the
// separators, so its conversion has already written '?' for them. Gives the text's new length.
static DWORD MaskLineBreakingCharacters(char* text, DWORD bytes)
{
    BOOL utf8 = GetACP() == CP_UTF8;
    DWORD kept = 0;

    for (DWORD i = 0; i < bytes; ++i) {
        unsigned char byte = (unsigned char)text[i];
        if (byte < 0x20 || byte == 0x7F) {
            text[kept++] = '?';
        } else if (utf8 && byte == 0xC2 && i + 1 < bytes && (unsigned char)text[i + 1] >= 0x80 &&
                   (unsigned char)text[i + 1] <= 0x9F) {
            text[kept++] = '?';
            i += 1;
        } else if (utf8 && byte == 0xE2 && i + 2 < bytes && (unsigned char)text[i + 1] == 0x80 &&
                   ((unsigned char)text[i + 2] == 0xA8 || (unsigned char)text[i + 2] == 0xA9)) {
            text[kept++] = '?';
            i += 2;
        } else {
            text[kept++] = (char)byte;
        }
    }
    return kept;
}

// One entry: its label, then its control's text up to the first zero byte.
static DWORD AppendEntry(HWND dialog, int controlId, const char* label, DWORD labelBytes, char* report,
                         DWORD length)
{
    char fieldText[FIELD_TEXT_CAPACITY];

    memset(fieldText, 0, sizeof(fieldText));
    GetDlgItemTextA(dialog, controlId, fieldText, FIELD_TEXT_CAPACITY);
    memcpy(report + length, label, labelBytes);
    length += labelBytes;
    DWORD textBytes = MaskLineBreakingCharacters(fieldText, (DWORD)strlen(fieldText));
    memcpy(report + length, fieldText, textBytes);
    return length + textBytes;
}

// The whole report in memory: the header, then each entry. Gives its length.
static DWORD BuildReport(HWND dialog, char* report)
{
    DWORD length = REPORT_HEADER_BYTES;

    memcpy(report, reportHeader, REPORT_HEADER_BYTES);
    for (int i = 0; i < FIXED_ENTRY_COUNT; ++i) {
        length = AppendEntry(dialog, reportEntries[i].controlId, reportEntries[i].label, reportEntries[i].labelBytes,
                             report, length);
    }
    for (int i = 0; i < DATA_ANALYSER_COUNT; ++i) {
        const DATA_ANALYSER* analyser = &g_dataAnalysers[i];
        length = AppendEntry(dialog, analyser->field, analyser->reportLabel, (DWORD)strlen(analyser->reportLabel),
                             report, length);
    }
    return length;
}

// The report in one write; a short count is as much a failure as a refused write.
static BOOL WriteWhole(HANDLE file, const char* report, DWORD length)
{
    DWORD written = 0;
    if (!WriteFile(file, report, length, &written, NULL)) {
        return FALSE;
    }
    if (written != length) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

// Writes the report, puts it on the disk and closes the file: TRUE only when all of it went well,
// else the last error says what failed first.
static BOOL WriteAndCloseReport(HANDLE file, const char* report, DWORD length)
{
    BOOL whole = WriteWhole(file, report, length) && FlushFileBuffers(file);
    DWORD error = whole ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(file) && whole) {
        whole = FALSE;
        error = GetLastError();
    }
    SetLastError(error);
    return whole;
}

// An existing folder, or a file that the user has no right to write, keeps its place: writing the
// report in place would have failed there, so moving one over it must not succeed either. A name
// that leads nowhere yet (a dangling link included) may be created. *exists tells which; on FALSE
// the last error says why.
static BOOL TargetMayBeReplaced(const WCHAR* target, BOOL* exists)
{
    WIN32_FILE_ATTRIBUTE_DATA data;

    memset(&data, 0, sizeof(data));
    *exists = FALSE;
    if (!GetFileAttributesExW(target, GetFileExInfoStandard, &data)) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    *exists = TRUE;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        // The system says why it may not be written (no right, or a write-protected medium), when
        // asked to open it for writing; the file itself is neither cut nor changed by asking.
        HANDLE probe = CreateFileW(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                                   NULL);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            SetLastError(ERROR_ACCESS_DENIED);
        }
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

    // The folder part, separator included; empty for a bare name in the current folder. Either
    // separator ends a folder, as both are one on Windows.
    size_t folderLength = 0;
    for (size_t i = 0; target[i] != L'\0'; ++i) {
        if (target[i] == L'/' || target[i] == L'\\') {
            folderLength = i + 1;
        }
    }
    length = swprintf_s(temp, TEMP_NAME_CAPACITY, L"%.*ls.quintarrow.%u.%d.tmp", (int)folderLength, target,
                        process, attempt);
    return length > 0;
}

// Creates a temporary twin of one form, new: never an existing file, device or link. It is
// marked temporary, so that where the system can it stays without a name until it is complete
// and closed. Gives the error of the last attempt when none could be made.
static HANDLE CreateTempOfForm(const WCHAR* target, BOOL shortForm, WCHAR* temp, DWORD* error)
{
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        if (!MakeTempName(target, shortForm, attempt, temp)) {
            *error = ERROR_FILENAME_EXCED_RANGE;
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, NULL);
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

// Tells the person, in one box owned by the main dialog, which file could not be saved and why
// (the system's text for the error); without a name where there is none to tell.
static void ReportSaveFailure(const WCHAR* fileName, DWORD error)
{
    WCHAR reason[512];
    WCHAR text[MAX_PATH + 600];

    FormatErrorText(error, reason, sizeof(reason) / sizeof(reason[0]));
    if (fileName == NULL) {
        swprintf_s(text, sizeof(text) / sizeof(text[0]), L"The report could not be saved: %ls", reason);
    } else {
        swprintf_s(text, sizeof(text) / sizeof(text[0]), L"The report could not be saved to \"%ls\": %ls", fileName,
                   reason);
    }
    MessageBoxW(g_mainDialog, text, g_titleText, MB_OK | MB_ICONERROR);
}

// Where the report cannot be put in the file's place (no new file may stand beside it, or the
// file's place cannot be taken with all that it keeps), the file is written in place, as its own
// name: in one write, by an opener that lets nobody else write meanwhile, so that two copies of
// the program never mix their reports. Should the write fail part way, the file is left empty:
// never an incomplete report.
static BOOL SaveReportInPlace(const WCHAR* fileName, const char* report, DWORD length)
{
    HANDLE file = CreateFileW(fileName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ReportSaveFailure(fileName, GetLastError());
        return FALSE;
    }
    if (!WriteAndCloseReport(file, report, length)) {
        DWORD error = GetLastError();
        file = CreateFileW(fileName, GENERIC_WRITE, 0, NULL, TRUNCATE_EXISTING, 0, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        ReportSaveFailure(fileName, error);
        return FALSE;
    }
    return TRUE;
}

// Gives up the twin after a failed step and says why the save failed.
static BOOL AbandonTwin(const WCHAR* fileName, const WCHAR* tempName, DWORD error)
{
    // A twin that could not take its name (another file took it first) has none of ours to remove.
    if (error != ERROR_FILE_EXISTS) {
        DeleteFileW(tempName);
    }
    ReportSaveFailure(fileName, error);
    return FALSE;
}

BOOL SaveReport(HWND dialog)
{
    WCHAR fileName[MAX_PATH] = L"quintarrow.txt";
    WCHAR tempName[TEMP_NAME_CAPACITY];
    char report[REPORT_CAPACITY];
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
        // A name longer than the buffer was chosen: it is refused as a typed or dropped one is,
        // rather than dropped without a word.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
            ReportSaveFailure(NULL, ERROR_FILENAME_EXCED_RANGE);
        }
        return 0;
    }
    // The fields are read once the dialog has closed, and the report is whole before any file is
    // touched.
    DWORD length = BuildReport(dialog, report);
    BOOL exists;
    if (!TargetMayBeReplaced(fileName, &exists)) {
        ReportSaveFailure(fileName, GetLastError());
        return 0;
    }

    HANDLE file = CreateTempReport(fileName, tempName);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (exists && error == ERROR_ACCESS_DENIED) {
            return SaveReportInPlace(fileName, report, length);
        }
        ReportSaveFailure(fileName, error);
        return 0;
    }
    // The report is on the disk before it takes the chosen name, so that neither a full disk nor a
    // crash leaves a part of one there.
    if (!WriteAndCloseReport(file, report, length)) {
        return AbandonTwin(fileName, tempName, GetLastError());
    }
    // A file that was there keeps its rights; a new one gets the usual ones.
    if (exists) {
        if (ReplaceFileW(fileName, tempName, NULL, 0, NULL, NULL)) {
            return 1;
        }
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            DeleteFileW(tempName);
            return SaveReportInPlace(fileName, report, length);
        }
        return AbandonTwin(fileName, tempName, error);
    }
    // A new report is an ordinary file, not a temporary one, once it has its name. Should that
    // fail, the report is whole all the same.
    SetFileAttributesW(tempName, FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(tempName, fileName, MOVEFILE_REPLACE_EXISTING)) {
        return AbandonTwin(fileName, tempName, GetLastError());
    }
    return 1;
}
