// File attributes and times, and the calendar conversion of FILETIME in UTC.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "helpers.h"
#include "testing.h"
#include "win32.h"

namespace {

using ktest::TempDir;
using ktest::wide;

// The first second of 1970 as a FILETIME, which counts 100 ns steps from 1601. The tests build an
// expected time as this plus Unix seconds times 10000000, so one second is 10000000 steps and one
// millisecond 10000.
constexpr uint64_t kUnixEpoch = 116444736000000000ULL;

// Widens the high half before the shift, since shifting a 32-bit DWORD by 32 is undefined. It
// undoes fileTime, so times can be compared and bounded as one number.
uint64_t ticks(const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

FILETIME fileTime(uint64_t value) {
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Leaves the last error as the call set it, so a test that expects failure can read GetLastError
// straight afterwards.
bool attributesOf(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

// A failed query gives all bits set, which equals none of the attribute combinations the tests
// expect. A missing file therefore fails the comparison instead of passing as some attribute.
DWORD attributeWord(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return attributesOf(path, data) ? data.dwFileAttributes : 0xFFFFFFFFu;
}

// FILE_ATTRIBUTE_NORMAL is meaningful only by itself, so the whole word is compared rather than
// one bit tested.
TEST(Attributes, PlainFileIsNormalAlone) {
    TempDir dir;
    const std::string path = dir.write("plain.txt", "12345");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(attributesOf(path, data));
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
}

TEST(Attributes, DotFilesAreHiddenAndFoldersAreFolders) {
    TempDir dir;
    ::mkdir(dir.file("folder").c_str(), 0755);
    ::mkdir(dir.file(".config").c_str(), 0755);
    dir.write(".secret", "s");

    EXPECT_EQ(attributeWord(dir.file(".secret")), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(attributeWord(dir.file("folder")), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // A trailing slash must not hide the folder's name or change the answer.
    EXPECT_EQ(attributeWord(dir.file("folder") + "/"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(attributeWord(dir.file(".config")), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    // The last component here starts with a dot, yet it is the parent link and not a dot file, so
    // the hidden bit must stay off.
    EXPECT_EQ(attributeWord(dir.file("folder") + "/.."), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// Read-only follows the access of the calling user, not whether the mode has a write bit: 0644 has
// one for the owner and is still expected to be read-only here, while 0666 is not. The modes are
// set by chmod, so the umask has no say in them.
TEST(Attributes, ReadOnlyIsWhatTheUserCannotWrite) {
    TempDir dir;
    const std::string locked = dir.write("locked.txt", "l");
    const std::string open = dir.write("open.txt", "o");
    const std::string hiddenLocked = dir.write(".locked", "h");
    ::chmod(locked.c_str(), 0644);
    ::chmod(open.c_str(), 0666);
    ::chmod(hiddenLocked.c_str(), 0444);
    // The lambda's result tells which file went wrong: 1 for locked, 2 for open, 3 for
    // hiddenLocked, and 0 when the three agree.
    EXPECT_EQ(ktest::asNobody([&] {
                  if (attributeWord(locked) != FILE_ATTRIBUTE_READONLY) return 1;
                  if (attributeWord(open) != FILE_ATTRIBUTE_NORMAL) return 2;
                  if (attributeWord(hiddenLocked) != (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) return 3;
                  return 0;
              }),
              0);
}

TEST(Attributes, MissingAndEmptyPathsFail) {
    TempDir dir;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The two errors differ by what is absent: the last name in a folder that exists gives
    // ERROR_FILE_NOT_FOUND, a missing folder on the way gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(attributesOf(dir.file("missing"), data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(attributesOf(dir.file("missing/inner"), data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(GetFileAttributesExW(L"", GetFileExInfoStandard, &data));
    EXPECT_FALSE(GetFileAttributesExW(nullptr, GetFileExInfoStandard, &data));

    // The folder exists and would be described, so the refusal below can only come from this
    // injected failure, and its code has to reach GetLastError unchanged.
    platform::testing::failNext("GetFileAttributesExW", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(attributesOf(dir.path(), data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Read-only takes the write bits away; the hints that Linux has no place for change nothing.
TEST(SetFileAttributes, ReadOnlyIsTheOneThatChangesTheFile) {
    TempDir dir;
    const std::string file = dir.write("plain.txt", "x");
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    struct stat info {};
    EXPECT_TRUE(SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions. After READONLY
    // below, 0664 without its write bits 0222 is 0444.
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_TRUE(SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_FALSE(SetFileAttributesW(wide(dir.file("missing")).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Opening a FIFO for reading blocks until a writer comes, and none does here, so an implementation
// that opened the file in that way would hang the test.
TEST(Attributes, FifoIsDescribedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    EXPECT_EQ(attributeWord(dir.file("fifo")), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

TEST(Attributes, SizeOfAFileBeyondFourGigabytes) {
    TempDir dir;
    const std::string path = dir.file("sparse.bin");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data, so it needs hardly any disk space. The size is 2^32 +
    // 100, which splits into a high word of 1 and a low word of 100.
    ASSERT_EQ(::ftruncate(fd, (off_t{4} << 30) + 100), 0);
    ::close(fd);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(attributesOf(path, data));
    EXPECT_EQ(data.nFileSizeHigh, 1u);
    EXPECT_EQ(data.nFileSizeLow, 100u);
}

// Times are FILETIME counts in UTC, the same whatever the local time zone.
TEST(Attributes, TimesAreUtcFileTimesInAnyZone) {
    TempDir dir;
    // Taken before the file is made, as the lower bound for its creation time; the bounds below
    // allow two seconds either way for clocks that differ in granularity.
    const time_t before = ::time(nullptr);
    const std::string path = dir.write("timed.txt", "t");
    // Last access 14:05:09.750 on 7 March 2021 UTC; last write one day and 1.5 s earlier.
    const timespec times[2] = {{1615125909, 750000000}, {1615125909 - 86400 - 2, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // The nanoseconds become 100 ns steps: 750000000 / 100 = 7500000.
    const uint64_t access = kUnixEpoch + 1615125909ULL * 10000000 + 7500000;
    const uint64_t write = kUnixEpoch + (1615125909ULL - 86400 - 2) * 10000000 + 5000000;

    const char* previous = std::getenv("TZ");
    // Copied because setenv below may invalidate the string getenv returned. Afterwards the
    // pointer serves only to tell whether TZ was set, so that an unset TZ is unset again and not
    // left empty.
    const std::string saved = previous ? previous : "";
    // In a POSIX zone string a negative offset lies east of UTC, so the second zone is 12:45
    // ahead, and 13:45 ahead in March under its summer time. A conversion to local time would turn
    // 14:05 on 7 March into 03:50 on the 8th.
    for (const char* zone : {"UTC0", "NZST-12:45NZDT,M9.5.0,M4.1.0/3"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(attributesOf(path, data)) << zone;
        EXPECT_EQ(ticks(data.ftLastAccessTime), access) << zone;
        EXPECT_EQ(ticks(data.ftLastWriteTime), write) << zone;
        // Created just now: the birth time, or the status change time where there is none.
        const uint64_t created = ticks(data.ftCreationTime);
        EXPECT_GE(created, kUnixEpoch + (uint64_t(before) - 2) * 10000000) << zone;
        EXPECT_LE(created, kUnixEpoch + (uint64_t(::time(nullptr)) + 2) * 10000000) << zone;

        SYSTEMTIME fields{};
        ASSERT_TRUE(FileTimeToSystemTime(&data.ftLastAccessTime, &fields));
        EXPECT_EQ(fields.wYear, 2021);
        EXPECT_EQ(fields.wMonth, 3);
        EXPECT_EQ(fields.wDay, 7);
        EXPECT_EQ(fields.wHour, 14) << zone;
        EXPECT_EQ(fields.wMinute, 5);
        EXPECT_EQ(fields.wSecond, 9);
        EXPECT_EQ(fields.wMilliseconds, 750);
    }
    if (previous) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// One FILETIME value and the fields it must split into. Rows are filled by position, and day comes
// before dayOfWeek here, the reverse of SYSTEMTIME; dayOfWeek counts from 0 for Sunday.
struct Calendar {
    uint64_t value;
    WORD year, month, day, dayOfWeek, hour, minute, second, milliseconds;
};

TEST(FileTimeToSystemTime, SplitsIntoCalendarFields) {
    // In the third row 1615125909 s is 18693 whole days and 50709 s, which is 14:05:09, and
    // 7509999 steps / 10000 gives 750 ms with the rest dropped.
    const Calendar cases[] = {
        {0, 1601, 1, 1, 1, 0, 0, 0, 0},                                              // the first instant, a Monday
        {kUnixEpoch, 1970, 1, 1, 4, 0, 0, 0, 0},                                     // a Thursday
        {kUnixEpoch + 1615125909ULL * 10000000 + 7509999, 2021, 3, 7, 0, 14, 5, 9, 750},  // ms cut, not rounded
        {kUnixEpoch + 951782400ULL * 10000000, 2000, 2, 29, 2, 0, 0, 0, 0},          // leap day of a 400th year
        {kUnixEpoch + 4107542400ULL * 10000000, 2100, 3, 1, 1, 0, 0, 0, 0},          // 2100 has no 29 February
        {kUnixEpoch - 2203891200ULL * 10000000, 1900, 3, 1, 4, 0, 0, 0, 0},          // before 1970
        {kUnixEpoch + 1609459199ULL * 10000000 + 9999999, 2020, 12, 31, 4, 23, 59, 59, 999},
        {(uint64_t{1} << 63) - 1, 30828, 9, 14, 4, 2, 48, 5, 477},                   // the last one accepted
    };
    for (const auto& c : cases) {
        const FILETIME time = fileTime(c.value);
        SYSTEMTIME fields{};
        ASSERT_TRUE(FileTimeToSystemTime(&time, &fields)) << c.value;
        EXPECT_EQ(fields.wYear, c.year) << c.value;
        EXPECT_EQ(fields.wMonth, c.month) << c.value;
        EXPECT_EQ(fields.wDay, c.day) << c.value;
        EXPECT_EQ(fields.wDayOfWeek, c.dayOfWeek) << c.value;
        EXPECT_EQ(fields.wHour, c.hour) << c.value;
        EXPECT_EQ(fields.wMinute, c.minute) << c.value;
        EXPECT_EQ(fields.wSecond, c.second) << c.value;
        EXPECT_EQ(fields.wMilliseconds, c.milliseconds) << c.value;
    }
}

// The first value has only the top bit set, one more than the last accepted row of the test above;
// the second is the largest a FILETIME can hold.
TEST(FileTimeToSystemTime, RefusesValuesFromTwoToTheSixtyThird) {
    for (uint64_t value : {uint64_t{1} << 63, ~uint64_t{0}}) {
        const FILETIME time = fileTime(value);
        SYSTEMTIME fields{};
        EXPECT_FALSE(FileTimeToSystemTime(&time, &fields));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    SYSTEMTIME fields{};
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &fields));
}

// A folder's listing: every entry but "." and "..", each once, a link described by the file it
// leads to, a FIFO described without waiting on it; then ERROR_NO_MORE_FILES.
TEST(FindFiles, ListsAFolderEntryByEntry) {
    TempDir dir;
    dir.write("list.txt", "12345");
    dir.write(".hidden", "");
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The target is relative, so it resolves within the folder. The link itself would have a size
    // of 8, the length of its target's name; the 5 expected below shows that the file behind it
    // was described.
    ASSERT_EQ(::symlink("list.txt", dir.file("link").c_str()), 0);
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(wide(dir.path() + "/*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::map<std::wstring, WIN32_FIND_DATAW> seen;
    // FindFirstFileW has already filled in the first entry, so it is recorded before the search
    // moves on. emplace reports false for a name already seen.
    do {
        EXPECT_TRUE(seen.emplace(entry.cFileName, entry).second) << "twice";
    } while (FindNextFileW(search, &entry));
    // Must directly follow the loop, before another call can replace the last error that ended it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    // The first close ended the search, so the same handle must now be refused.
    EXPECT_FALSE(FindClose(search));
    // Stops the test on a wrong count before the lookups below, because operator[] on the map
    // would add a zeroed entry for an absent name.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[L"list.txt"].nFileSizeLow, 5u);
    EXPECT_EQ(seen[L"link"].nFileSizeLow, 5u);
    EXPECT_NE(seen[L"sub"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(seen[L".hidden"].dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(seen[L"fifo"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(FindFiles, EmptyMissingAndOtherPatterns) {
    TempDir dir;
    WIN32_FIND_DATAW entry{};
    // An empty folder holds only "." and "..", which are not listed, so there is no first entry
    // and the search fails at once.
    EXPECT_EQ(FindFirstFileW(wide(dir.path() + "/*").c_str(), &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(wide(dir.path() + "/none/*").c_str(), &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // With this file present "*.txt" would have a match, so the failure shows that the pattern
    // itself is refused, not that nothing was found.
    dir.write("a.txt", "");
    EXPECT_EQ(FindFirstFileW(wide(dir.path() + "/*.txt").c_str(), &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
