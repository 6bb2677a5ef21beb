// The bounded wide-string helpers of the Microsoft C runtime: on any failure the destination is
// left as the empty string, never as a cut-off text that could pass for a whole one.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cwchar>

#include <locale.h>

#include "win32.h"

namespace {

// The runtime formats in the "C" locale, as the program's own runtime starts in it: a "%.2f" reads
// 1.58 whatever locale the desktop libraries have set for the process.
locale_t formattingLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

int swprintf_s(wchar_t* buffer, size_t sizeOfBuffer, const wchar_t* format, ...) {
    if (buffer == nullptr || sizeOfBuffer == 0) return -1;
    if (format == nullptr) {
        buffer[0] = L'\0';
        return -1;
    }
    va_list arguments;
    va_start(arguments, format);
    const locale_t previous = uselocale(formattingLocale());
    const int written = std::vswprintf(buffer, sizeOfBuffer, format, arguments);
    uselocale(previous);
    va_end(arguments);
    // vswprintf gives -1 both when the text does not fit and on a bad conversion.
    if (written < 0) {
        buffer[0] = L'\0';
        return -1;
    }
    return written;
}

errno_t wcscat_s(wchar_t* strDestination, size_t numberOfElements, const wchar_t* strSource) {
    if (strDestination == nullptr || numberOfElements == 0) return EINVAL;
    if (strSource == nullptr) {
        strDestination[0] = L'\0';
        return EINVAL;
    }
    size_t length = 0;
    while (length < numberOfElements && strDestination[length] != L'\0') ++length;
    if (length == numberOfElements) {  // the destination was not a terminated string to begin with
        strDestination[0] = L'\0';
        return EINVAL;
    }
    const size_t extra = std::wcslen(strSource);
    if (extra >= numberOfElements - length) {
        strDestination[0] = L'\0';
        return ERANGE;
    }
    std::wmemmove(strDestination + length, strSource, extra + 1);
    return 0;
}
