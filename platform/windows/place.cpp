// Where the main dialog opens on Windows, as on Linux: the first copy of the program that runs
// opens where its template puts it; each further copy running beside it opens a step down and
// right of the screen's centre, so that copies started together (several files given to
// "Identify with Quintarrow" in Explorer) never open on top of each other. The program shows its
// main dialog with ShowWindow, which win32.h makes this procedure's name in the Windows build.
// Compiled into the Windows build's executable beside the program's code, it is the only file of
// platform/ that names the program: the shared objects by which its copies count each other are
// named after the program, so that no other program's copies are counted among them.
#include <windows.h>

#include <stdio.h>

namespace {

const int kCopies = 64;  // any copy beyond these opens where its template puts it

// This copy's number among the copies the user runs now in this session: the first of a row of
// named objects that no other copy holds. The handle stays open for as long as the process lives
// and the system frees it however the copy ends. 0 when no object can be had.
int CopyNumber()
{
    for (int n = 0; n < kCopies; n++) {
        wchar_t name[64];
        swprintf(name, 64, L"Local\\io.github.quintarrow.Quintarrow.copy-%d", n);
        HANDLE copy = CreateMutexW(NULL, FALSE, name);
        if (copy == NULL)
            return 0;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return n;  // kept: ours
        CloseHandle(copy);
    }
    return 0;
}

// How many steps fit between a window's start and the bottom right corner of the work area.
int Room(const RECT& area, int width, int height, int x, int y, int step)
{
    int across = area.right - width - x;
    int down = area.bottom - height - y;
    return (across < down ? across : down) / step;
}

void PlaceCopy(HWND window)
{
    int number = CopyNumber();
    if (number == 0)
        return;
    RECT frame;
    MONITORINFO monitor;
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(window, &frame) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    const RECT& area = monitor.rcWork;
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    // About a title bar's height, as Windows cascades the windows it places.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    if (step < 8)
        step = 8;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    if (Room(area, width, height, x, y, step) < 1) {  // a window too large to step from the centre
        x = area.left;
        y = area.top;
    }
    int steps = Room(area, width, height, x, y, step);
    if (steps < 1)
        return;
    // Past the last step that fits, the copies start over from the first.
    int k = (number - 1) % steps + 1;
    SetWindowPos(window, NULL, x + k * step, y + k * step, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

extern "C" BOOL WINAPI PlacedShowWindow(HWND window, int show)
{
    static BOOL placed = FALSE;
    // The first showing of a window of its own (no owner, no parent): the main dialog.
    if (!placed && show != SW_HIDE && GetWindow(window, GW_OWNER) == NULL && GetParent(window) == NULL &&
        (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0) {
        placed = TRUE;
        PlaceCopy(window);
    }
    return ShowWindow(window, show);
}
