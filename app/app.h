// Start-up, the frame window and the main dialog's procedures.
#pragma once

#include "win32.h"

ATOM RegisterFrameClass(HINSTANCE instance);
LRESULT CALLBACK FrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MainDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The command line: ReadCommandLine gives START_THE_WINDOW when the window is to start, with the
// arguments (to be given back with LocalFree) and the index of FILE among them (0 for none);
// otherwise the exit code, once it has said what it had to (help, version or a refusal).
#define START_THE_WINDOW (-1)
#define EXIT_BAD_ARGUMENTS 2
int ReadCommandLine(LPWSTR** arguments, int* fileIndex);

// A file named on the command line or dropped on the window: analysed as if chosen with Select,
// by its full path; a name that cannot be made one gets a message box owned by dialog.
void AnalyseNamedFile(HWND dialog, LPCWSTR name);
