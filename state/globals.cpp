// Definitions of the program-wide globals.
#include "state/globals.h"

// Gives the shared state its storage, zeroed at start: null handles, empty strings.
HINSTANCE g_instance = nullptr;
HWND g_mainDialog = nullptr;
// MAX_PATH is 260, so a path has at most 259 characters before its null.
WCHAR g_selectedPath[MAX_PATH] = {0};
WCHAR g_analysedPath[MAX_PATH] = {0};
ULONGLONG g_analysedSize = 0;
FILETIME g_analysedWritten = {0, 0};
WCHAR g_titleText[100] = {0};
WCHAR g_frameClassName[100] = {0};
