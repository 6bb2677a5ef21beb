// The system's texts for error codes, as FormatMessageW gives them to the program's messages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.h"
#include "common/utf8.h"
#include "win32.h"

namespace {

std::wstring textOf(DWORD code, DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS) {
    WCHAR buffer[512];
    const DWORD n = FormatMessageW(flags, nullptr, code, 0, buffer, 512, nullptr);
    return n == 0 ? std::wstring() : std::wstring(buffer, n);
}

TEST(FormatMessage, CodesMappedFromErrnoGiveTheSystemsTextAsOneLineEndedAsWindowsEndsIt) {
    for (int e : {ENOENT, EACCES, ENOSPC, EIO, EXDEV}) {
        const DWORD code = platform::errorFromErrno(e);
        const std::wstring text = textOf(code);
        ASSERT_GE(text.size(), 3u) << e;
        EXPECT_EQ(text.substr(text.size() - 2), L"\r\n") << e;
        EXPECT_EQ(text.find(platform::widen(std::strerror(e))), 0u) << e;
    }
}

TEST(FormatMessage, CodesWithoutErrnoHaveTextsOfTheirOwn) {
    EXPECT_EQ(textOf(ERROR_SHARING_VIOLATION, FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK),
              L"The file is being used by another process.");
    EXPECT_FALSE(textOf(NTE_FAIL).empty());
}

TEST(FormatMessage, RefusesUnknownCodesSmallBuffersAndOtherSources) {
    WCHAR small[4];
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, small, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(textOf(0x12345678).empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    WCHAR buffer[64];
    EXPECT_EQ(FormatMessageW(0, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 64, nullptr), 0u);
}

}  // namespace
