// Helpers for tests that drive the program on the window model with the null view.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "files.h"
#include "win32.h"

namespace qtest {

// A fresh model for each test: no windows, an empty queue, no faults, no scripted file dialogs,
// the program's globals cleared, and the default idle handler (which fails the test, since a
// test that waits for input nobody gives would hang).
void resetProgram();

// The main dialog as start-up makes it (g_instance set, IDD_MAIN with MainDlgProc), shown.
HWND createMainDialog();

// Each time the program waits for input, the next step plays the person's part. Running out of
// steps fails the test and ends the program with code 99.
void playSteps(std::deque<std::function<void()>> steps);

// A control's whole text.
std::wstring itemText(HWND dialog, int id);

// Waits for the sums files of the last finished pass to be read and takes their verdict (only
// that message: the rest of the queue stays), so that no worker runs on into the next step.
void settleVerification();

// Dispatches what the queue holds now, through the program's own loop steps; returns false when
// a quit message was among them.
bool pump();

}  // namespace qtest
