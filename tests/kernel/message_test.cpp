// The system's texts for error codes, as FormatMessageW gives them to the program's messages.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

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

// What a person reads for what the system said: each errno, the code the layer reports for it and
// the code's text. A missing folder is not found (not "Not a directory."), a read-only mount write
// protected (not "Permission denied."), a thread limit just that (not "Cannot allocate memory.").
TEST(FormatMessage, EachErrnoGivesTheCodeAndTheTextThatNameTheRealReason) {
    struct Case {
        int error;
        DWORD code;
        const wchar_t* text;
        bool thread = false;  // from pthread_create rather than a file call
    };
    const Case cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND, L"No such file or directory."},
        {ENOTDIR, ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified."},
        {EROFS, ERROR_WRITE_PROTECT, L"The media is write protected."},
        {EACCES, ERROR_ACCESS_DENIED, L"Permission denied."},
        {EISDIR, ERROR_ACCESS_DENIED, L"Permission denied."},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE, L"File name too long."},
        {ENOSPC, ERROR_DISK_FULL, L"No space left on device."},
        {EIO, ERROR_IO_DEVICE, L"Input/output error."},
        {ENXIO, ERROR_NOT_READY, L"The device is not ready."},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY, L"Cannot allocate memory."},
        {EAGAIN, ERROR_BUSY, L"Device or resource busy."},
        {EAGAIN, platform::kErrorMaxThreads, L"No more threads can be created in the system.", true},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY, L"Cannot allocate memory.", true},
        {EPERM, ERROR_ACCESS_DENIED, L"Permission denied.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strerrorname_np(c.error)) + (c.thread ? " (thread)" : ""));
        const DWORD code = c.thread ? platform::errorFromThreadErrno(c.error) : platform::errorFromErrno(c.error);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(textOf(code, FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK), c.text);
    }
}

// The codes that a file call gives for the places above, as the system reports them.
TEST(FormatMessage, FileCallsReportTheRealReason) {
    char folder[] = "/tmp/quintarrow-gone-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(rmdir(folder), 0);
    const std::wstring inRemoved = platform::widen(std::string(folder) + "/file.bin");
    EXPECT_EQ(CreateFileW(inRemoved.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateFileW(inRemoved.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // /proc exists but takes no new names: not "not found".
    EXPECT_EQ(CreateFileW(L"/proc/quintarrow.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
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
