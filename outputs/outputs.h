// What the program gives besides the main dialog: the text report and the File Details dialog.
#pragma once

#include "win32.h"

// Asks for a file name and writes the report of the dialog's path and result fields into it.
// 1 when the whole report is in place under the chosen name, 0 otherwise.
BOOL SaveReport(HWND dialog);

// The File Details dialog (IDD_DETAILS) for the path in g_selectedPath. It asks the file system
// and the shell on a thread of its own and stays busy, with a way out, until they answer.
INT_PTR CALLBACK DetailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
