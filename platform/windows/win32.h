// The one header the program's code includes, in the Windows build: the SDK's own headers for
// the Win32 calls the program makes, and the C runtime's for the calls that the Linux layer's
// win32.h declares beside them (swprintf_s, wcscat_s, wmemset, memset, log ...).
#ifndef PLATFORM_WINDOWS_WIN32_H
#define PLATFORM_WINDOWS_WIN32_H

#ifdef RC_INVOKED
// The resource compiler needs the names of the styles, languages and version fields only.
#include <winresrc.h>
#else
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// The main dialog is shown at its copy's place, so that copies running together do not open on
// top of each other: platform/windows/place.cpp.
#ifdef __cplusplus
extern "C"
#endif
BOOL WINAPI PlacedShowWindow(HWND window, int show);
#define ShowWindow PlacedShowWindow
#endif

#endif
