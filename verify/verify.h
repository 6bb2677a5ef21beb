// Verification at a glance: the digests a person expects, from the clipboard and from sums files
// beside the analysed file, compared with the results in the fields and shown as a mark on each
// row it concerns and one line of words. Nothing else changes: fields, report and lookup alike.
#pragma once

#include "win32.h"

// Posted to the main dialog when the sums files beside the analysed file have been read:
// wParam is the pass's number, lParam the result, which VerifyOnSumsRead takes over.
#define WM_VERIFY_SUMS_READ (WM_APP + 17)

// The Select command's ends, as it tells the main dialog of them (WM_PASS_STARTING and
// WM_PASS_ENDED): before a pass starts, and once it has ended in one of the PASS_ENDED_ ways.
void VerifyBeforePass(HWND dialog);
void VerifyAfterPass(HWND dialog, int outcome);

// WM_ACTIVATE of the main dialog: the clipboard is read again once the window is active.
void VerifyOnActivate(HWND dialog, WPARAM wParam);

// WM_VERIFY_SUMS_READ.
void VerifyOnSumsRead(HWND dialog, WPARAM wParam, LPARAM lParam);

// TRUE while the sums files of the last finished pass are still being read (for tests).
BOOL VerifySumsPending(void);

// TRUE while a read of the file for the verification-only digests that its verdicts wait for
// is not back, this file's or an earlier one's (for tests).
BOOL VerifyReadPending(void);

// The most entries of a folder that are looked at for lists (for tests); 0 restores the default.
void SetListingBound(int entries);
