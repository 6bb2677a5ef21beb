// The expected digests that the clipboard gives, as a person copied them.
#pragma once

#include "win32.h"

#include "verify/expect/sums.h"

// Text of length WCHARs as UTF-8 into out (capacity bytes): TRUE with its length in bytes.
BOOL VerifyToUtf8(const WCHAR* text, int length, char* out, int capacity, size_t* outLength);

// The clipboard's text read as copied text for the file named fileName (ParseCopiedText): how
// many expected digests it stored in out (at most capacity). Nothing is read while this process
// owns the clipboard (a result copied from a field proves nothing), or when it cannot be opened.
int ReadClipboardDigests(HWND dialog, const WCHAR* fileName, EXPECTED_DIGEST* out, int capacity);
