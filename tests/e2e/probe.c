// Asks a Windows program's dialog what a person sees of it, for the end-to-end scripts under
// Wine, where no accessibility bus is: run in the program's Wine prefix, beside it.
//   probe.exe results TITLE ID   exit 0 when the top-level dialog of that caption takes input
//                                (it is enabled: no pass holds it) and its control ID shows text
// Exits 1 otherwise, 2 on a wrong command line.
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv)
{
    HWND dialog;
    WCHAR text[64];

    if (argc != 4 || wcscmp(argv[1], L"results") != 0)
        return 2;
    dialog = FindWindowW(L"#32770", argv[2]);
    if (dialog == NULL || !IsWindowVisible(dialog) || !IsWindowEnabled(dialog))
        return 1;
    return GetDlgItemTextW(dialog, _wtoi(argv[3]), text, 64) > 0 ? 0 : 1;
}
