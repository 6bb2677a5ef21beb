// The program-wide state: the module instance, the main dialog, the current path and the two
// strings that start-up loads.
#pragma once

#include "win32.h"

extern HINSTANCE g_instance;
extern HWND g_mainDialog;
extern WCHAR g_selectedPath[MAX_PATH];
extern WCHAR g_titleText[100];
extern WCHAR g_frameClassName[100];
