// The command line, read the Win32 way: quintarrow [--help | --version | [--] FILE]. Also the one
// road by which a file named there or dropped on the window is analysed.
#include <string.h>

#include "analysis/analysis.h"
#include "app/app.h"
#include "state/globals.h"
#include "state/messages.h"
#include "resources/resource.h"
#include "openpgp.h"

#define HELP_TEXT_SIZE 2048

static const WCHAR k_helpOptions[] =
    L"of FILE, or of a file chosen in the window.\n"
    L"\n"
    L"  --help     show this help and exit\n"
    L"  --version  show the version and exit\n"
    L"  --         end of the options: what follows is FILE, even if it begins with -\n"
    L"\n"
    L"A digest copied to the clipboard, and the lists of digests beside FILE (SHA256SUMS,\n"
    L"FILE.sha256, checksums.txt, CHECKSUM and the like), are compared with the results: a tick\n"
    L"or a cross right of a field, and the line above the file's box, say how they compare.\n";

// Where signatures can be checked (GnuPG is there).
static const WCHAR k_helpSignatures[] =
    L"A list's OpenPGP signature (SHA256SUMS.gpg, .asc, .sig, .sign, a clear-signed list) and\n"
    L"FILE.sig are checked against the keys of your own GnuPG keyring only, and the line says who\n"
    L"signed; no key is ever fetched. Add a publisher's key with gpg --import and certify it with\n"
    L"gpg --quick-lsign-key: a match from a list it signed then has a tick with a seal.\n";

static const WCHAR k_versionText[] = L"Quintarrow 1.0.0.2\n";

// Text for the user at the console the program was started from, or in a message box when there
// is none. A console redirected to a file or a pipe takes the text as UTF-8.
static void TellUser(DWORD stream, LPCWSTR text, UINT icon)
{
    HANDLE out;
    DWORD length = (DWORD)wcslen(text);
    DWORD written = 0;
    char* bytes;
    int size;

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
        MessageBoxW(NULL, text, g_titleText, MB_OK | icon);
        return;
    }
    out = GetStdHandle(stream);
    if (out == NULL || out == INVALID_HANDLE_VALUE)
        return;
    if (WriteConsoleW(out, text, length, &written, NULL))
        return;
    size = WideCharToMultiByte(CP_UTF8, 0, text, (int)length, NULL, 0, NULL, NULL);
    if (size <= 0)
        return;
    bytes = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size);
    if (bytes == NULL)
        return;
    if (WideCharToMultiByte(CP_UTF8, 0, text, (int)length, bytes, size, NULL, NULL) == size)
        WriteFile(out, bytes, (DWORD)size, &written, NULL);
    HeapFree(GetProcessHeap(), 0, bytes);
}

// Item index of count in a list as a sentence has it: "a", "a and b", "a, b and c".
static void AppendListItem(WCHAR* text, size_t capacity, LPCWSTR item, int index, int count)
{
    if (index > 0)
        wcscat_s(text, capacity, index == count - 1 ? L" and " : L", ");
    wcscat_s(text, capacity, item);
}

// The usage, listing what the window shows from the table of analysers: the size, the others one
// by one, then the digests together.
static void MakeHelpText(WCHAR* text, size_t capacity)
{
    WCHAR digests[256];
    int digestCount = 0;
    int itemCount = 1;
    int item = 0;
    int i;

    memset(digests, 0, sizeof(digests));
    for (i = 0; i < DATA_ANALYSER_COUNT; i++) {
        if (g_dataAnalysers[i].kind == ANALYSER_DIGEST)
            digestCount++;
        else
            itemCount++;
    }
    if (digestCount > 0)
        itemCount++;

    text[0] = L'\0';
    wcscat_s(text, capacity, L"Usage: quintarrow [FILE]\nShows ");
    AppendListItem(text, capacity, L"the size", item++, itemCount);
    for (i = 0; i < DATA_ANALYSER_COUNT; i++) {
        if (g_dataAnalysers[i].kind != ANALYSER_DIGEST)
            AppendListItem(text, capacity, g_dataAnalysers[i].helpName, item++, itemCount);
    }
    if (digestCount > 0) {
        int digest = 0;
        for (i = 0; i < DATA_ANALYSER_COUNT; i++) {
            if (g_dataAnalysers[i].kind == ANALYSER_DIGEST)
                AppendListItem(digests, 256, g_dataAnalysers[i].helpName, digest++, digestCount);
        }
        wcscat_s(digests, 256, L" digests");
        AppendListItem(text, capacity, digests, item++, itemCount);
    }
    wcscat_s(text, capacity, L"\n");
    wcscat_s(text, capacity, k_helpOptions);
    if (OpenPgpChecksAvailable())
        wcscat_s(text, capacity, k_helpSignatures);
}

// One line on what was refused, and the exit code for it.
static int RefuseArguments(LPCWSTR what, LPCWSTR argument)
{
    WCHAR* line;
    size_t size = wcslen(what) + wcslen(argument) + 64;

    line = (WCHAR*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size * sizeof(WCHAR));
    if (line != NULL) {
        swprintf_s(line, size, L"quintarrow: %ls \"%ls\" (see quintarrow --help)\n", what, argument);
        TellUser(STD_ERROR_HANDLE, line, MB_ICONERROR);
        HeapFree(GetProcessHeap(), 0, line);
    }
    return EXIT_BAD_ARGUMENTS;
}

int ReadCommandLine(LPWSTR** arguments, int* fileIndex)
{
    LPWSTR* argv;
    int argc = 0;
    int i;
    BOOL options = TRUE;

    *arguments = NULL;
    *fileIndex = 0;
    argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL)
        return START_THE_WINDOW;

    for (i = 1; i < argc; i++) {
        LPCWSTR arg = argv[i];
        int code = START_THE_WINDOW;
        if (options && wcscmp(arg, L"--") == 0) {
            options = FALSE;
            continue;
        }
        if (options && (wcscmp(arg, L"--help") == 0 || wcscmp(arg, L"-h") == 0)) {
            WCHAR help[HELP_TEXT_SIZE];
            memset(help, 0, sizeof(help));
            MakeHelpText(help, HELP_TEXT_SIZE);
            TellUser(STD_OUTPUT_HANDLE, help, MB_ICONINFORMATION);
            code = 0;
        } else if (options && wcscmp(arg, L"--version") == 0) {
            TellUser(STD_OUTPUT_HANDLE, k_versionText, MB_ICONINFORMATION);
            code = 0;
        } else if (options && arg[0] == L'-' && arg[1] != L'\0') {
            code = RefuseArguments(L"unknown option", arg);
        } else if (*fileIndex != 0) {
            code = RefuseArguments(L"one FILE at a time; one too many:", arg);
        } else {
            *fileIndex = i;
        }
        if (code != START_THE_WINDOW) {
            LocalFree(argv);
            *fileIndex = 0;
            return code;
        }
    }
    *arguments = argv;
    return START_THE_WINDOW;
}

void AnalyseNamedFile(HWND dialog, LPCWSTR name)
{
    WCHAR fullPath[MAX_PATH];
    DWORD length;

    memset(fullPath, 0, sizeof(fullPath));
    length = GetFullPathNameW(name, MAX_PATH, fullPath, NULL);
    if (length == 0) {
        ShowRefusedName(dialog, GetLastError());
        return;
    }
    // The picker takes no path that does not fit its 260 characters with the terminator, and
    // neither does this.
    if (length >= MAX_PATH) {
        ShowRefusedName(dialog, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    SetDlgItemTextW(dialog, IDC_PATH, fullPath);
    AnalyseSelectedFile(dialog);
}
