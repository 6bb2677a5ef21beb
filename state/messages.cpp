// Texts for the program's message boxes.
#include "state/messages.h"

// Asks the system for the text, falls back to the code in hex, and trims the end in place.
void FormatErrorText(DWORD error, WCHAR* text, DWORD capacity)
{
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, text,
                                  capacity, NULL);
    if (length == 0) {
        swprintf_s(text, capacity, L"Error 0x%08X.", (unsigned int)error);
        return;
    }
    // Length is tested first, so an all-blank text never reads text[-1].
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
        text[--length] = L'\0';
}
