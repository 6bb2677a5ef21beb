// Start-up: the hidden frame window, the modeless main dialog and the program's one message loop.
#include "app/app.h"
#include "state/globals.h"
#include "resources/resource.h"

ATOM RegisterFrameClass(HINSTANCE instance)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = FrameWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_LARGE));
    wc.hCursor = LoadCursorW(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(IDR_FRAME);
    wc.lpszClassName = g_frameClassName;
    wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_SMALL));
    return RegisterClassExW(&wc);
}

LRESULT CALLBACK FrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_SHOW_ABOUT:
            DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_ABOUT), hwnd, AboutDlgProc, 0);
            return 0;
        case IDM_QUIT:
            DestroyWindow(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Keys struck in the main dialog or one of its controls; not those of any other window.
static BOOL IsForMainDialog(HWND hwnd)
{
    return hwnd != NULL && (hwnd == g_mainDialog || GetParent(hwnd) == g_mainDialog);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    LPWSTR* arguments = NULL;
    int fileIndex = 0;

    LoadStringW(hInstance, IDS_TITLE, g_titleText, 100);
    LoadStringW(hInstance, IDS_FRAME_CLASS, g_frameClassName, 100);
    // --help, --version and arguments that are refused end the program before any window.
    int exitCode = ReadCommandLine(&arguments, &fileIndex);
    if (exitCode != START_THE_WINDOW)
        return exitCode;
    RegisterFrameClass(hInstance);
    g_instance = hInstance;

    HWND frame = CreateWindowExW(0, g_frameClassName, g_titleText, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                 CW_USEDEFAULT, 0, NULL, NULL, hInstance, NULL);
    if (frame == NULL) {
        LocalFree(arguments);
        return 0;
    }
    ShowWindow(frame, SW_HIDE);
    UpdateWindow(frame);

    HACCEL accelerators = LoadAcceleratorsW(hInstance, MAKEINTRESOURCEW(IDR_FRAME));
    // The main dialog's own keys (Ctrl+O for Select and the like), translated for it.
    HACCEL mainKeys = LoadAcceleratorsW(hInstance, MAKEINTRESOURCEW(IDR_MAIN_KEYS));

    g_mainDialog = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_MAIN), NULL, MainDlgProc, 0);
    // Without its main dialog the program has no window and nothing would ever end it.
    if (g_mainDialog == NULL) {
        LocalFree(arguments);
        return 0;
    }
    ShowWindow(g_mainDialog, nCmdShow);
    if (fileIndex > 0)
        AnalyseNamedFile(g_mainDialog, arguments[fileIndex]);
    LocalFree(arguments);

    MSG msg = {};
    while (GetMessageW(&msg, NULL, 0, 0)) {
        if (TranslateAcceleratorW(msg.hwnd, accelerators, &msg))
            continue;
        if (IsForMainDialog(msg.hwnd) && TranslateAcceleratorW(g_mainDialog, mainKeys, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return (int)msg.wParam;
}
