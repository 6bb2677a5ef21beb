// The runtime's bounded wide-string helpers: whole results or the empty string, never a cut one.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "win32.h"

namespace {

TEST(SwprintfS, FormatsWithinTheBufferOrLeavesItEmpty) {
    wchar_t buffer[16];
    EXPECT_EQ(swprintf_s(buffer, 16, L"%ls=%d", L"size", 42), 7);
    EXPECT_EQ(std::wstring(buffer), L"size=42");
    EXPECT_EQ(swprintf_s(buffer, 16, L"%c%c", L'a', L'f'), 2);
    EXPECT_EQ(std::wstring(buffer), L"af");

    // Fifteen characters and the terminator fit exactly; sixteen do not.
    EXPECT_EQ(swprintf_s(buffer, 16, L"%ls", L"123456789012345"), 15);
    EXPECT_EQ(std::wstring(buffer), L"123456789012345");
    EXPECT_EQ(swprintf_s(buffer, 16, L"%ls", L"1234567890123456"), -1);
    EXPECT_EQ(buffer[0], L'\0');

    EXPECT_EQ(swprintf_s(nullptr, 16, L"x"), -1);
    buffer[0] = L'k';
    EXPECT_EQ(swprintf_s(buffer, 0, L"x"), -1);
    EXPECT_EQ(buffer[0], L'k');  // a buffer of no size is not touched
}

TEST(WcscatS, AppendsWholeOrEmptiesTheDestination) {
    wchar_t text[8] = L"abc";
    EXPECT_EQ(wcscat_s(text, 8, L"defg"), 0);  // exactly 7 characters and the terminator
    EXPECT_EQ(std::wstring(text), L"abcdefg");
    EXPECT_EQ(wcscat_s(text, 8, L""), 0);
    EXPECT_EQ(wcscat_s(text, 8, L"h"), ERANGE);
    EXPECT_EQ(text[0], L'\0');

    wchar_t other[4] = L"ab";
    EXPECT_EQ(wcscat_s(other, 4, nullptr), EINVAL);
    EXPECT_EQ(other[0], L'\0');
    EXPECT_EQ(wcscat_s(nullptr, 4, L"x"), EINVAL);
    wchar_t unterminated[2] = {L'x', L'y'};
    EXPECT_EQ(wcscat_s(unterminated, 2, L"z"), EINVAL);
    EXPECT_EQ(unterminated[0], L'\0');
    wchar_t untouched[2] = L"q";
    EXPECT_EQ(wcscat_s(untouched, 0, L"z"), EINVAL);
    EXPECT_EQ(untouched[0], L'q');
}

}  // namespace
