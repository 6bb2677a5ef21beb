// The command line, read the Win32 way: quintarrow [--help | --version | [--] FILE]. Also the one
// road by which a file named there or dropped on the window is analysed.
#include <string.h>

#include "analysis/analysis.h"
#include "app/app.h"
#include "state/globals.h"
#include "state/messages.h"
#include "resources/resource.h"

static const WCHAR k_helpText[] =
    L"Usage: quintarrow [FILE]\n"
    L"Shows the size, CRC-32, byte entropy and MD5, SHA-1, SHA-256, SHA-384 and SHA-512 digests\n"
    L"of FILE, or of a file chosen in the window.\n"
    L"\n"
    L"  --help     show this help and exit\n"
    L"  --version  show the version and exit\n"
    L"  --         end of the options: what follows is FILE, even if it begins with -\n";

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
            TellUser(STD_OUTPUT_HANDLE, k_helpText, MB_ICONINFORMATION);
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

void ShowRefusedName(HWND dialog, DWORD error)
{
    WCHAR reason[256];
    WCHAR text[512];

    memset(text, 0, sizeof(text));
    FormatErrorText(error, reason, 256);
    swprintf_s(text, 512, L"The file cannot be analysed: %ls", reason);
    MessageBoxW(dialog, text, g_titleText, MB_OK | MB_ICONERROR);
}
