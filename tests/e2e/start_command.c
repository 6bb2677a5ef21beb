// Starts a command line as Explorer starts a verb's command once it has put the file's path in
// place of %1: the whole text to CreateProcessW, with no application name, so that the started
// program splits it itself. Waits for that program and ends with its exit code.
// Usage (under Wine): start_command.exe FILE, where FILE holds the command line in UTF-8.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    static char bytes[65536];
    static wchar_t line[32768];
    DWORD length = 0;
    DWORD code = 1;
    HANDLE file;
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;

    if (argc != 2)
        return 2;
    file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    if (!ReadFile(file, bytes, sizeof(bytes) - 1, &length, NULL) || length == 0) {
        CloseHandle(file);
        return 2;
    }
    CloseHandle(file);
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, (int)length, line, 32767) == 0)
        return 2;

    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    ZeroMemory(&process, sizeof(process));
    if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return 3;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)code;
}
