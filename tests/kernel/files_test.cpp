// Files: opening only regular files, share modes between processes, read and write loops,
// large files, write limits, moving and deleting, handles and injected faults.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "helpers.h"
#include "testing.h"
#include "win32.h"

namespace {

using ktest::TempDir;
using ktest::wide;

// Checks the file calls on real files in temporary folders, and confirms their effects with plain
// POSIX calls and ktest::readFile. Paths are built as byte strings and widened just before a call.
// What depends on another process or user, or changes limits of the whole process, runs in
// ktest::inChild or ktest::asNobody and reports back as a number, where 0 means the expected
// outcome or a successful open. The last error is read right after the call that failed, before
// another call can change it.
HANDLE openForReading(const std::string& path) {
    return CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The report's way of opening: write access, letting others write but not read.
HANDLE openReportStyle(const std::string& path, DWORD disposition = CREATE_ALWAYS) {
    // The default disposition empties an existing file when the open succeeds, so a test that
    // expects a refusal can check that the content is still there.
    return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, disposition, 0, nullptr);
}

// The error of an open in another process, as its exit code: 0 when the open succeeded.
int openErrorInChild(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    return ktest::inChild([&] {
        HANDLE file = CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, 0, nullptr);
        // An exit status holds only 8 bits, so only codes below 256 come back unchanged;
        // ERROR_SHARING_VIOLATION, 32, does.
        if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError() & 0xFF);
        CloseHandle(file);
        return 0;
    });
}

// One path that must not open, the error it leaves, and a label for the failure message.
struct Refusal {
    const char* what;
    std::string path;
    DWORD error;
};

// Sets up one of each kind of thing a path can name. A blocking open of a FIFO waits for the other
// end, so if that ever came back, this test would hang rather than report a wrong value.
TEST(CreateFileForReading, OpensOnlyRegularFilesAndNeverWaits) {
    TempDir dir;
    ::mkdir(dir.file("folder").c_str(), 0755);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // Binding the socket is what creates its entry in the folder.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(address.sun_path, dir.file("socket").c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
    // Created and then removed, so the folder exists and only the last name is missing.
    const std::string vanished = dir.write("vanished.bin", "gone");
    ::unlink(vanished.c_str());

    // Links are judged by what they lead to. A missing last name gives ERROR_FILE_NOT_FOUND, while
    // a missing folder before it, or a file in a folder's place, gives ERROR_PATH_NOT_FOUND.
    const Refusal cases[] = {
        {"folder", dir.file("folder"), ERROR_ACCESS_DENIED},
        {"FIFO without a writer", dir.file("fifo"), ERROR_ACCESS_DENIED},
        {"link to a FIFO", dir.file("link-to-fifo"), ERROR_ACCESS_DENIED},
        {"socket", dir.file("socket"), ERROR_ACCESS_DENIED},
        {"character device", "/dev/zero", ERROR_ACCESS_DENIED},
        {"vanished file", vanished, ERROR_FILE_NOT_FOUND},
        {"missing folder on the way", dir.file("no-such-folder/file.txt"), ERROR_PATH_NOT_FOUND},
        {"a file used as a folder", dir.write("plain.txt", "x") + "/inner", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& refusal : cases) {
        // Neighbouring rows expect the same code, so one left over from the row before must not
        // count.
        SetLastError(0);
        EXPECT_EQ(openForReading(refusal.path), INVALID_HANDLE_VALUE) << refusal.what;
        EXPECT_EQ(GetLastError(), refusal.error) << refusal.what;
    }
    ::close(sock);

    EXPECT_EQ(CreateFileW(L"", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

// Root may read files whatever their permission bits say, so the open is tried as another user.
TEST(CreateFileForReading, FileWithoutReadPermissionIsDeniedToOtherUsers) {
    TempDir dir;
    const std::string secret = dir.write("secret.txt", "private");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    // Gives 0 for the expected refusal, 1 if the file opened and 2 if it failed with some other
    // error.
    EXPECT_EQ(ktest::asNobody([&] {
                  if (openForReading(secret) != INVALID_HANDLE_VALUE) return 1;
                  return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
              }),
              0);
}

TEST(CreateFileForReading, LeavesTheFileAndItsAccessTimeAlone) {
    TempDir dir;
    const std::string path = dir.write("old.txt", "content");
    // An access time older than the write time: a plain read would update it on relatime mounts.
    const timespec times[2] = {{946684800, 0}, {978307200, 0}};  // 2000-01-01, 2001-01-01
    // The first entry is the access time, the second the write time.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    HANDLE file = openForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD read = 0;
    // Opening alone does not touch the access time; reading does, so data must really be read
    // before the times are compared.
    EXPECT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(read, 7u);
    EXPECT_TRUE(CloseHandle(file));

    struct stat info {};
    // The times are taken before ktest::readFile runs below, because that read could itself move
    // the access time.
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_atim.tv_sec, 946684800);
    EXPECT_EQ(info.st_mtim.tv_sec, 978307200);
    EXPECT_EQ(ktest::readFile(path), "content");
}

TEST(ReadFile, DeliversWhatThereIsAndThenNothingAtTheEnd) {
    TempDir dir;
    // 3145745 bytes, which is no multiple of a block size, so the last piece is a partial one.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    // The second term tells blocks apart. 7 * 4096 is a multiple of 256, so without it all blocks
    // of 4096 would be the same; with it, offset 0 holds 0 and offset 4096 holds 1, and a block
    // skipped or repeated shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string path = dir.write("data.bin", bytes);

    HANDLE file = openForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Larger than the file and filled with a marker: one call must deliver the whole file, and the
    // byte after it must still be the marker.
    std::vector<char> buffer(8 * 1024 * 1024, 'x');
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr));
    ASSERT_EQ(read, bytes.size());
    EXPECT_EQ(std::memcmp(buffer.data(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(buffer[bytes.size()], 'x');  // nothing written past what the file holds

    // The end of the file is a success with 0 bytes, not an error, which is how a reading loop
    // knows to stop.
    EXPECT_TRUE(ReadFile(file, buffer.data(), 100, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // A null buffer is accepted when no bytes are asked for.
    EXPECT_TRUE(ReadFile(file, nullptr, 0, &read, nullptr));
    CloseHandle(file);
}

TEST(GetFileSize, GivesTheLowPartAndTheHighPartApart) {
    TempDir dir;
    const std::string path = dir.file("sparse.bin");
    // 4294967396 bytes, which splits into a high part of 1 and a low part of 100.
    const uint64_t size = (uint64_t{4} << 30) + 100;
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Extends the file without writing data, so the 4 GiB need hardly any disk space.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    HANDLE file = openForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Without the pointer for the high part, the result looks just like that of a file of 100
    // bytes.
    EXPECT_EQ(GetFileSize(file, nullptr), 100u);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(file, &high), 100u);
    EXPECT_EQ(high, 1u);
    LARGE_INTEGER whole{};
    EXPECT_TRUE(GetFileSizeEx(file, &whole));
    EXPECT_EQ(static_cast<uint64_t>(whole.QuadPart), size);

    // The read of the low part's worth reaches the end of the first 100 bytes, not the file's.
    char buffer[200];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, 100, &read, nullptr));
    EXPECT_EQ(read, 100u);
    CloseHandle(file);

    // INVALID_FILE_SIZE can also be a genuine low part, so the last error is needed to tell a
    // failure.
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Sharing is checked both ways: what the newcomer wants against what the holder allows, and what
// the holder does against what the newcomer allows.
TEST(ShareModes, ReadersShareButKeepWritersOutAcrossProcesses) {
    TempDir dir;
    const std::string path = dir.write("shared.txt", "keep me");

    HANDLE reader = openForReading(path);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openErrorInChild(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), 0);
    // CREATE_ALWAYS would empty the file, so the refusal has to come before any truncation; the
    // content is checked further down.
    EXPECT_EQ(openErrorInChild(path, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_ALWAYS), ERROR_SHARING_VIOLATION);
    // This newcomer allows everything, so the refusal comes from the reader, which does not share
    // writing.
    EXPECT_EQ(openErrorInChild(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              ERROR_SHARING_VIOLATION);
    // Two openers in this process are held to the same rules.
    EXPECT_EQ(openReportStyle(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The writer that was turned away did not empty the file.
    EXPECT_EQ(ktest::readFile(path), "keep me");

    ASSERT_TRUE(CloseHandle(reader));
    // The same kind of writer gets in once the reader is closed: the claim lasts as long as the
    // handle.
    EXPECT_EQ(openErrorInChild(path, GENERIC_WRITE, FILE_SHARE_WRITE, OPEN_EXISTING), 0);
}

// The holder shares writing but not reading, the reverse of the test above.
TEST(ShareModes, AWriterThatDeniesReadingKeepsReadersOut) {
    TempDir dir;
    const std::string path = dir.write("report.txt", "");

    HANDLE writer = openReportStyle(path);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // Refused on both counts: the writer shares no reading and this reader shares no writing.
    EXPECT_EQ(openErrorInChild(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), ERROR_SHARING_VIOLATION);
    // Here the reader allows writing too, so only the writer's share mode stands in the way.
    EXPECT_EQ(openErrorInChild(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              ERROR_SHARING_VIOLATION);
    // Another writer that lets others write may join.
    EXPECT_EQ(openErrorInChild(path, GENERIC_WRITE, FILE_SHARE_WRITE, OPEN_EXISTING), 0);
    // One that lets nobody in may not.
    EXPECT_EQ(openErrorInChild(path, GENERIC_WRITE, 0, OPEN_EXISTING), ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(CloseHandle(writer));
    // The writers are closed, so nothing of their claims may remain.
    EXPECT_EQ(openErrorInChild(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), 0);
}

// Takes one file through the dispositions in order. Each step builds on the content the one before
// it left, so steps cannot be moved or dropped on their own.
TEST(CreateFileForWriting, DispositionsCreateTruncateOrRefuse) {
    TempDir dir;
    const std::string path = dir.file("out.txt");
    const std::wstring name = wide(path);

    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "first", 5, &written, nullptr));
    // The second write goes on where the first stopped. The count is that of this call alone, 9
    // and not 14.
    EXPECT_TRUE(WriteFile(file, " and more", 9, &written, nullptr));
    EXPECT_EQ(written, 9u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ktest::readFile(path), "first and more");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // New files ask for 0666 less the mask: with a mask of 022 that leaves 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);

    EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The open succeeded; this code only tells the caller that the file was already there, and it
    // must be read before another call replaces it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(WriteFile(file, "FIRST", 5, &written, nullptr));  // over the start, the rest stays
    CloseHandle(file);
    EXPECT_EQ(ktest::readFile(path), "FIRST and more");

    file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // CREATE_ALWAYS empties a file that exists even if nothing is written to it.
    EXPECT_EQ(ktest::readFile(path), "");

    dir.write("cut.txt", "something");
    file = CreateFileW(wide(dir.file("cut.txt")).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(ktest::readFile(dir.file("cut.txt")), "");

    // CREATE_NEW never follows a link, even one that points nowhere.
    ASSERT_EQ(::symlink(dir.file("target.txt").c_str(), dir.file("dangling").c_str()), 0);
    EXPECT_EQ(CreateFileW(wide(dir.file("dangling")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // The refused call must not have created the link's target on its way either.
    EXPECT_EQ(::access(dir.file("target.txt").c_str(), F_OK), -1);

    // A FIFO in the way is refused at once instead of waiting for a reader.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    EXPECT_EQ(openReportStyle(dir.file("fifo")), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Going past the limit raises SIGXFSZ, which by default ends the process, so reaching the checks
// at all is part of the test. It runs in a child because the limit holds for the whole process.
TEST(WriteFile, FailsPastTheFileSizeLimitWithoutEndingTheProcess) {
    TempDir dir;
    const std::string path = dir.file("limited.bin");
    // Each step has its own code from 10 to 14, so the number reported names the step that failed.
    const int code = ktest::inChild([&] {
        // Soft and hard limit, both at 4096 bytes.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        HANDLE file = openReportStyle(path);
        if (file == INVALID_HANDLE_VALUE) return 11;
        const std::string bytes(10000, 'q');
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return 12;
        if (GetLastError() != ERROR_FILE_TOO_LARGE) return 13;
        // Of 10000 bytes the first 4096 fit and the next attempt fails. The call reports failure,
        // yet the count still says how much reached the file.
        if (written != 4096) return 14;
        CloseHandle(file);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Both opens share reading, so one file can have two handles, each closed on its own.
TEST(Handles, AreUniqueAndCloseOnlyOnce) {
    TempDir dir;
    const std::string path = dir.write("a.txt", "a");
    HANDLE first = openForReading(path);
    HANDLE second = openForReading(path);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_NE(first, second);
    EXPECT_NE(first, nullptr);
    EXPECT_TRUE(CloseHandle(first));
    // The second close is refused instead of hitting whichever file was opened since.
    EXPECT_FALSE(CloseHandle(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE third = openForReading(path);
    EXPECT_NE(third, first);  // a closed handle's value is never given out again

    char byte;
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(first, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // This handle is still open, so the error is about access and not about an invalid handle.
    EXPECT_FALSE(WriteFile(second, "x", 1, &count, nullptr));  // opened for reading only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    // A valid handle of another kind is not one that CloseHandle accepts.
    EXPECT_FALSE(CloseHandle(GetProcessHeap()));
    CloseHandle(second);
    CloseHandle(third);
}

// The source has to survive the refused moves, because the same file is used until one succeeds.
TEST(MoveFileEx, ReplacesFilesAndLinksButNothingElse) {
    TempDir dir;
    const std::string source = dir.write("new.txt", "new");
    ::mkdir(dir.file("folder").c_str(), 0755);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // rename(2) would replace a FIFO without complaint, so the refusal must come from a check of
    // the target; lstat then confirms that the FIFO is still there.
    for (const char* target : {"folder", "fifo"}) {
        EXPECT_FALSE(MoveFileExW(wide(source).c_str(), wide(dir.file(target)).c_str(), MOVEFILE_REPLACE_EXISTING))
            << target;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << target;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // Without the flag an existing file stays.
    const std::string old = dir.write("old.txt", "old");
    EXPECT_FALSE(MoveFileExW(wide(source).c_str(), wide(old).c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ktest::readFile(old), "old");
    EXPECT_TRUE(MoveFileExW(wide(source).c_str(), wide(old).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ktest::readFile(old), "new");
    // A move leaves nothing under the old name.
    EXPECT_EQ(::access(source.c_str(), F_OK), -1);

    // A link at the new name is replaced itself; the file it pointed to is untouched.
    const std::string pointed = dir.write("pointed.txt", "pointed");
    ASSERT_EQ(::symlink(pointed.c_str(), dir.file("link").c_str()), 0);
    const std::string another = dir.write("another.txt", "another");
    EXPECT_TRUE(MoveFileExW(wide(another).c_str(), wide(dir.file("link")).c_str(), MOVEFILE_REPLACE_EXISTING));
    // Uses lstat, which looks at the name itself; stat would follow a link and could not tell
    // whether it had been replaced.
    ASSERT_EQ(::lstat(dir.file("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ktest::readFile(dir.file("link")), "another");
    EXPECT_EQ(ktest::readFile(pointed), "pointed");

    // Here it is the source that does not exist.
    EXPECT_FALSE(MoveFileExW(wide(dir.file("missing")).c_str(), wide(dir.file("x")).c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The first argument is the file to be replaced, the second the one that takes its place. Content
// comes from the second, permissions from the first.
TEST(ReplaceFile, GivesTheNewContentTheOldFilesRights) {
    TempDir dir;
    const std::string old = dir.write("old.txt", "old");
    // An unusual mode that a new file would hardly get from the umask, so finding it afterwards
    // shows that it was carried over from the old file.
    ASSERT_EQ(::chmod(old.c_str(), 0604), 0);
    const std::string replacement = dir.write("new.txt", "new");
    ASSERT_EQ(::chmod(replacement.c_str(), 0600), 0);
    EXPECT_TRUE(ReplaceFileW(wide(old).c_str(), wide(replacement).c_str(), nullptr, 0, nullptr, nullptr));
    struct stat info {};
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    // The wider mask also shows set-id and sticky bits, none of which may appear.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(ktest::readFile(old), "new");
    EXPECT_EQ(::access(replacement.c_str(), F_OK), -1);

    // A FIFO or a folder is never replaced, and a name that is not there cannot be.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    ::mkdir(dir.file("folder").c_str(), 0755);
    // One replacement serves all the refusals and must come through intact; its content is checked
    // after them and it is then used for the link.
    const std::string another = dir.write("another.txt", "another");
    for (const char* target : {"fifo", "folder"}) {
        EXPECT_FALSE(ReplaceFileW(wide(dir.file(target)).c_str(), wide(another).c_str(), nullptr, 0, nullptr, nullptr))
            << target;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << target;
    }
    ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(ReplaceFileW(wide(dir.file("missing")).c_str(), wide(another).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ktest::readFile(another), "another");

    // Through a symbolic link the file it names gets the new content; the link stays a link.
    ASSERT_EQ(::symlink(old.c_str(), dir.file("link").c_str()), 0);
    EXPECT_TRUE(ReplaceFileW(wide(dir.file("link")).c_str(), wide(another).c_str(), nullptr, 0, nullptr, nullptr));
    ASSERT_EQ(::lstat(dir.file("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ktest::readFile(old), "another");
    ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("fifo-link").c_str()), 0);
    const std::string last = dir.write("last.txt", "last");
    // The link is followed before the check, so a FIFO behind a link is refused like the FIFO
    // itself.
    EXPECT_FALSE(ReplaceFileW(wide(dir.file("fifo-link")).c_str(), wide(last).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Where the replacement cannot take the old file's place with all that it keeps, ReplaceFileW
// refuses with ERROR_UNABLE_TO_MOVE_REPLACEMENT and leaves both files as they were, so that the
// caller may write the old file in place.
TEST(ReplaceFile, RefusesWhatARenameWouldLose) {
    // The file is made by a function because each case gets its own folder, which exists only once
    // the loop reaches it.
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> old;  // makes the file to replace
        int renameError;                                  // injected into rename(2), or 0
    };
    // The first two cases build the real situation on disk. The last two use an ordinary file and
    // let an injected rename error play the part of the device or mount point.
    const Case cases[] = {
        {"another name shares the file",
         [](const TempDir& dir) {
             const std::string old = dir.write("old.txt", "old");
             // With a second hard link, a rename would put the new content under one name only and
             // leave the old content under the other.
             EXPECT_EQ(::link(old.c_str(), dir.file("second.txt").c_str()), 0) << std::strerror(errno);
             return old;
         },
         0},
        {"another file system",
         [](const TempDir& dir) {
             // On Linux this is normally a memory file system of its own, apart from the temporary
             // folder. The process id keeps parallel runs apart, and the removal after the loop
             // builds the same name again.
             const std::string elsewhere = "/dev/shm/quintarrow-replace-" + std::to_string(::getpid());
             qtest::TempDir::writeTo(elsewhere, "old");
             EXPECT_EQ(::symlink(elsewhere.c_str(), dir.file("old.txt").c_str()), 0) << std::strerror(errno);
             return dir.file("old.txt");
         },
         0},
        {"rename across devices", [](const TempDir& dir) { return dir.write("old.txt", "old"); }, EXDEV},
        {"rename over a mount point", [](const TempDir& dir) { return dir.write("old.txt", "old"); }, EBUSY},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string old = c.old(dir);
        const std::string replacement = dir.write("new.txt", "new");
        // Set only after both files are written, so that preparing them cannot use it up.
        if (c.renameError != 0) platform::testing::failNextSystemCall("rename", c.renameError);
        EXPECT_FALSE(ReplaceFileW(wide(old).c_str(), wide(replacement).c_str(), nullptr, 0, nullptr, nullptr)) << c.name;
        // The caller relies on this one code to know that it may write in place, so all causes
        // must give it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_MOVE_REPLACEMENT)) << c.name;
        EXPECT_EQ(ktest::readFile(old), "old") << c.name;
        EXPECT_EQ(ktest::readFile(replacement), "new") << c.name;
        // Drops a fault the call never reached, before it can hit the next case.
        platform::testing::clearFaults();
    }
    ::unlink(("/dev/shm/quintarrow-replace-" + std::to_string(::getpid())).c_str());

    // An owner that we may not give the new file: as nobody, replacing root's file in a folder of ours.
    TempDir dir;
    // Lets the other user create files in this folder and rename them.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string old = dir.write("old.txt", "old");
    // Everyone may write the old file, so its permissions are not what stops the replacement.
    ASSERT_EQ(::chmod(old.c_str(), 0666), 0);
    EXPECT_EQ(ktest::asNobody([&] {
                  // Made inside the call so that it belongs to the other user, who cannot hand it
                  // to root.
                  const std::string replacement = dir.write("new.txt", "new");
                  if (ReplaceFileW(wide(old).c_str(), wide(replacement).c_str(), nullptr, 0, nullptr, nullptr)) return 1;
                  return GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT ? 0 : 2;
              }),
              0);
    EXPECT_EQ(ktest::readFile(old), "old");
}

// A temporary file is made without a name and takes it when it is closed, whole; a name taken
// meanwhile by someone else stays theirs.
TEST(CreateFile, ATemporaryFileHasNoNameUntilItIsClosed) {
    // First the plain course, then a race in which the name is taken between creation and close.
    TempDir dir;
    const std::string name = dir.file("twin.tmp");
    HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "whole", 5, &written, nullptr));
    // The data is written but no name leads to it yet, so nobody can see the file half done.
    EXPECT_EQ(::access(name.c_str(), F_OK), -1);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ktest::readFile(name), "whole");
    // CREATE_NEW still refuses a name that is there.
    EXPECT_EQ(CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    const std::string raced = dir.file("raced.tmp");
    file = CreateFileW(wide(raced).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteFile(file, "ours", 4, &written, nullptr));
    // Takes the name while the handle is still open, after CREATE_NEW had found it free.
    dir.write("raced.tmp", "theirs");
    // For these files the close is the step that can lose the data, so a caller has to check its
    // result. The handle's content must not replace the file that now has the name.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ktest::readFile(raced), "theirs");
}

// Expects the name given to be removed and not what it points to; folders are refused.
TEST(DeleteFile, RemovesFilesAndLinksButNotFolders) {
    TempDir dir;
    const std::string file = dir.write("gone.txt", "x");
    const std::string pointed = dir.write("pointed.txt", "stays");
    ASSERT_EQ(::symlink(pointed.c_str(), dir.file("link").c_str()), 0);
    ::mkdir(dir.file("folder").c_str(), 0755);

    EXPECT_TRUE(DeleteFileW(wide(file).c_str()));
    EXPECT_EQ(::access(file.c_str(), F_OK), -1);
    EXPECT_TRUE(DeleteFileW(wide(dir.file("link")).c_str()));
    EXPECT_EQ(ktest::readFile(pointed), "stays");
    EXPECT_FALSE(DeleteFileW(wide(dir.file("folder")).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The file was deleted above, so a second attempt finds nothing.
    EXPECT_FALSE(DeleteFileW(wide(file).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Paths, BytesThatAreNotUtf8RoundTrip) {
    TempDir dir;
    // Neither byte is valid UTF-8 here, so the widened name has to carry both in a form that
    // CreateFileW turns back into the same bytes. The file is created from the raw bytes,
    // independently of that conversion.
    const std::string odd = dir.file(std::string("caf\xE9-\xFF.txt"));  // Latin-1 bytes, not UTF-8
    { std::ofstream(odd) << "odd"; }
    HANDLE file = openForReading(odd);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The 3 bytes written above, which shows that the right file was opened.
    EXPECT_EQ(GetFileSize(file, nullptr), 3u);
    CloseHandle(file);
}

// The calls report failure in different ways, as FALSE, INVALID_HANDLE_VALUE or INVALID_FILE_SIZE;
// the lambda turns each into one bool for the loop.
struct Fault {
    // Passed to failNext as it is, so it must be the exact name of the function.
    const char* function;
    std::function<bool()> call;  // true when the call reported failure
};

// The writer gets a file of its own, because the reader does not share writing on the first one.
TEST(Faults, EveryFileCallCanBeMadeToFail) {
    TempDir dir;
    const std::string path = dir.write("f.txt", "abc");
    HANDLE reader = openForReading(path);
    HANDLE writer = CreateFileW(wide(dir.file("w.txt")).c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char buffer[8];
    DWORD count = 0;
    LARGE_INTEGER size{};
    // The arguments are good, so without the fault these calls would work; the delete and the move
    // would really take the file away.
    const Fault faults[] = {
        {"CreateFileW", [&] { return openForReading(path) == INVALID_HANDLE_VALUE; }},
        {"ReadFile", [&] { return !ReadFile(reader, buffer, 3, &count, nullptr); }},
        {"WriteFile", [&] { return !WriteFile(writer, "x", 1, &count, nullptr); }},
        {"FlushFileBuffers", [&] { return !FlushFileBuffers(writer); }},
        {"GetFileSize", [&] { return GetFileSize(reader, nullptr) == INVALID_FILE_SIZE; }},
        {"GetFileSizeEx", [&] { return !GetFileSizeEx(reader, &size); }},
        {"DeleteFileW", [&] { return !DeleteFileW(wide(path).c_str()); }},
        {"MoveFileExW", [&] { return !MoveFileExW(wide(path).c_str(), wide(dir.file("m")).c_str(), 0); }},
    };
    for (const auto& fault : faults) {
        // Set right before the call it is meant for, with an error the call would not give by
        // itself here.
        platform::testing::failNext(fault.function, ERROR_IO_DEVICE);
        SetLastError(0);
        EXPECT_TRUE(fault.call()) << fault.function;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE)) << fault.function;
    }
    // The faults were used up: the same calls work again, and nothing was deleted or moved.
    EXPECT_TRUE(ReadFile(reader, buffer, 3, &count, nullptr));
    EXPECT_EQ(count, 3u);
    // Proves that the faulted delete and move stopped before doing anything.
    EXPECT_EQ(ktest::readFile(path), "abc");

    // A close made to fail still closes.
    platform::testing::failNext("CloseHandle", ERROR_IO_DEVICE);
    EXPECT_FALSE(CloseHandle(reader));
    // The first close failed with the injected error; this one fails because the handle is already
    // gone.
    EXPECT_FALSE(CloseHandle(reader));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The fault was used up on the reader, so this close succeeds.
    EXPECT_TRUE(CloseHandle(writer));
    platform::testing::clearFaults();
}

}  // namespace
