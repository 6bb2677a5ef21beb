// The Check Online command: the online scanning service's report page for the SHA-256 shown.
#pragma once

#include "win32.h"

void OpenOnlineReport(HWND dialog);
