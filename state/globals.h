// The program-wide state: the module instance, the main dialog, the current path, the analysed
// file's path and the two strings that start-up loads.
#pragma once

#include "win32.h"

extern HINSTANCE g_instance;
extern HWND g_mainDialog;
extern WCHAR g_selectedPath[MAX_PATH];
// The file whose results the fields show: set only when a pass has finished (g_selectedPath may
// also name a file that File Details was opened for and that was never analysed).
extern WCHAR g_analysedPath[MAX_PATH];
// That file's size (the bytes the pass read) and last-write time as the pass opened it.
extern ULONGLONG g_analysedSize;
extern FILETIME g_analysedWritten;
extern WCHAR g_titleText[100];
extern WCHAR g_frameClassName[100];
