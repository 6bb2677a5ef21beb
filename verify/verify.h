// Verification at a glance: the digests a person expects, from the clipboard and from sums files
// beside the analysed file, compared with the results in the fields and shown as a mark on each
// row it concerns and one line of words. Nothing else changes: fields, report and lookup alike.
#pragma once

#include "win32.h"

// Posted to the main dialog when the sums files beside the analysed file have been read:
// wParam is the pass's number, lParam the result, which VerifyOnSumsRead takes over.
#define WM_VERIFY_SUMS_READ (WM_APP + 17)

// How a pass ended, for VerifyAfterPass.
#define VERIFY_PASS_FINISHED 0
#define VERIFY_PASS_CANCELLED 1
#define VERIFY_PASS_FAILED 2

// The Select command's ends: before a pass starts, and once it has finished (the file that
// g_selectedPath names was analysed and the fields show its results), was cancelled (the fields
// are as before it) or failed (the fields are empty).
void VerifyBeforePass(HWND dialog);
void VerifyAfterPass(HWND dialog, int outcome);

// WM_ACTIVATE of the main dialog: the clipboard is read again once the window is active.
void VerifyOnActivate(HWND dialog, WPARAM wParam);

// WM_VERIFY_SUMS_READ.
void VerifyOnSumsRead(HWND dialog, WPARAM wParam, LPARAM lParam);

// TRUE while the sums files of the last finished pass are still being read (for tests).
BOOL VerifySumsPending(void);
