// The clipboard's text as expected digests, read on the window thread through a read that the
// platform bounds.
#include "verify/expect/clipboard.h"

#include <string.h>
#include <wchar.h>

// Clipboard text looked at (a digest or one sums line is far shorter).
#define CLIPBOARD_TEXT_MAX 4096

BOOL VerifyToUtf8(const WCHAR* text, int length, char* out, int capacity, size_t* outLength)
{
    int made;

    if (length == 0) {
        *outLength = 0;
        return TRUE;
    }
    made = WideCharToMultiByte(CP_UTF8, 0, text, length, out, capacity, NULL, NULL);
    if (made <= 0)
        return FALSE;
    *outLength = (size_t)made;
    return TRUE;
}

// What this process's own windows put there (a result copied from its field) proves nothing. The
// clipboard's owner is the window that last emptied it; an owner of this process is ours.
static BOOL ClipboardIsOurs(void)
{
    HWND owner = GetClipboardOwner();
    DWORD process = 0;

    if (owner == NULL)
        return FALSE;
    GetWindowThreadProcessId(owner, &process);
    return process == GetCurrentProcessId();
}

int ReadClipboardDigests(HWND dialog, const WCHAR* fileName, EXPECTED_DIGEST* out, int capacity)
{
    static char utf8[CLIPBOARD_TEXT_MAX * 4];
    char name[VERIFY_NAME_MAX];
    size_t nameLength = 0;
    size_t utf8Length = 0;
    BOOL haveText = FALSE;
    HANDLE data;

    if (fileName[0] == L'\0' || !VerifyToUtf8(fileName, (int)wcslen(fileName), name, VERIFY_NAME_MAX, &nameLength))
        nameLength = 0;
    if (ClipboardIsOurs() || !OpenClipboard(dialog))
        return 0;
    data = GetClipboardData(CF_UNICODETEXT);
    if (data != NULL) {
        const WCHAR* chars = (const WCHAR*)GlobalLock(data);
        if (chars != NULL) {
            SIZE_T capacity = GlobalSize(data) / sizeof(WCHAR);
            SIZE_T length = 0;
            while (length < capacity && length <= CLIPBOARD_TEXT_MAX && chars[length] != L'\0')
                length++;
            if (length <= CLIPBOARD_TEXT_MAX)
                haveText = VerifyToUtf8(chars, (int)length, utf8, (int)sizeof(utf8), &utf8Length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (!haveText)
        return 0;
    return ParseCopiedText(name, nameLength, utf8, utf8Length, out, capacity);
}
