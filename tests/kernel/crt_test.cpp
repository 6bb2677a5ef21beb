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

// UTF-8 to wide text and back: what the program's lists and names go through. Bytes that are not
// UTF-8 come back as they were.
TEST(Utf8Text, WidensAndNarrowsWithoutLoss) {
    const char text[] = "caf\xC3\xA9 \xF0\x9F\x98\x80 \xFF";
    WCHAR wide[32] = {0};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 32);
    ASSERT_EQ(length, 9);  // c a f e-acute, space, the emoji, space, the escaped byte, the terminator
    EXPECT_EQ(wide[3], static_cast<WCHAR>(0xE9));
    EXPECT_EQ(wide[5], static_cast<WCHAR>(0x1F600));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 9);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char back[32] = {0};
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 32, nullptr, nullptr), static_cast<int>(sizeof(text)));
    EXPECT_STREQ(back, text);
}

}  // namespace
