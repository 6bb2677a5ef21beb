// Texts for the program's message boxes.
#pragma once

#include "win32.h"

// The system's text for an error code as one sentence, without the line break that ends it;
// "Error 0x...." where the system has no text for it.
void FormatErrorText(DWORD error, WCHAR* text, DWORD capacity);
