// The shell: type names from the desktop's MIME database, and web addresses handed to a
// recording opener placed first on PATH.
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/errors.h"
#include "helpers.h"
#include "testing.h"
#include "win32.h"

namespace {

using ktest::TempDir;
using ktest::wide;

constexpr UINT kDetailsFlags = SHGFI_EXETYPE | SHGFI_TYPENAME | SHGFI_DISPLAYNAME;

bool allZero(const SHFILEINFOW& info) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
    for (size_t i = 0; i < sizeof(info); ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

struct TypeCase {
    std::string path;
    std::wstring typeName;
    std::wstring displayName;
};

TEST(SHGetFileInfo, TypeNamesAsTheDesktopShowsThem) {
    TempDir dir;
    ::mkdir(dir.file("Pictures").c_str(), 0755);
    const TypeCase cases[] = {
        {dir.write("notes.txt", "some words\n"), L"plain text document", L"notes.txt"},
        {dir.file("Pictures"), L"folder", L"Pictures"},
        {dir.file("Pictures") + "/", L"folder", L"Pictures"},
        // No telling name: the content decides.
        {dir.write("mystery", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"), L"PDF document", L"mystery"},
    };
    for (const auto& c : cases) {
        SHFILEINFOW info{};
        EXPECT_NE(SHGetFileInfoW(wide(c.path).c_str(), 0, &info, sizeof(info), kDetailsFlags), 0u) << c.path;
        EXPECT_EQ(std::wstring(info.szTypeName), c.typeName) << c.path;
        EXPECT_EQ(std::wstring(info.szDisplayName), c.displayName) << c.path;
    }
}

// A file whose read never returns (a hung mount, /proc/kmsg) holds the caller a moment only: the
// type then comes from the name, and the reader, once it is let go, harms nothing.
TEST(SHGetFileInfo, AReadThatHangsLeavesTheTypeToTheName) {
    TempDir dir;
    const std::string mystery = dir.write("mystery", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
    // Shared with the reader, which may still be on its way out when the test ends.
    struct Gate {
        std::mutex lock;
        std::condition_variable released;
        bool letGo = false;
        bool reached = false;
    };
    const auto gate = std::make_shared<Gate>();
    platform::testing::onNextCall("SHGetFileInfoW.read", [gate] {
        std::unique_lock<std::mutex> guard(gate->lock);
        gate->reached = true;
        gate->released.wait(guard, [&] { return gate->letGo; });
    });
    SHFILEINFOW info{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(SHGetFileInfoW(wide(mystery).c_str(), 0, &info, sizeof(info), kDetailsFlags), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    {
        std::lock_guard<std::mutex> guard(gate->lock);
        EXPECT_TRUE(gate->reached);
        gate->letGo = true;
    }
    gate->released.notify_all();
    EXPECT_NE(std::wstring(info.szTypeName), L"PDF document");
    EXPECT_EQ(std::wstring(info.szDisplayName), L"mystery");
    // The next look is not held up by the first.
    EXPECT_NE(SHGetFileInfoW(wide(mystery).c_str(), 0, &info, sizeof(info), kDetailsFlags), 0u);
    EXPECT_EQ(std::wstring(info.szTypeName), L"PDF document");
}

TEST(SHGetFileInfo, FifoIsNamedWithoutBeingOpened) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("queue").c_str(), 0644), 0);
    SHFILEINFOW info{};
    EXPECT_NE(SHGetFileInfoW(wide(dir.file("queue")).c_str(), 0, &info, sizeof(info), kDetailsFlags), 0u);
    EXPECT_NE(info.szTypeName[0], L'\0');
    EXPECT_NE(std::wstring(info.szTypeName), L"plain text document");
}

TEST(SHGetFileInfo, AFileWeMayNotReadIsNotCalledEmpty) {
    TempDir dir;
    const std::string secret = dir.write("mystery", "%PDF-1.4\n1 0 obj\n");
    ::chmod(secret.c_str(), 0600);
    EXPECT_EQ(ktest::asNobody([&] {
                  SHFILEINFOW info{};
                  if (SHGetFileInfoW(wide(secret).c_str(), 0, &info, sizeof(info), kDetailsFlags) == 0) return 1;
                  if (info.szTypeName[0] == L'\0') return 2;
                  return std::wstring(info.szTypeName) == L"empty document" ? 3 : 0;
              }),
              0);
}

TEST(SHGetFileInfo, MissingOrEmptyPathGivesNothing) {
    TempDir dir;
    for (const std::wstring& path : {wide(dir.file("missing.txt")), std::wstring()}) {
        SHFILEINFOW info;
        std::memset(&info, 0x5A, sizeof(info));
        EXPECT_EQ(SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), kDetailsFlags), 0u);
        EXPECT_TRUE(allZero(info));
    }
    SHFILEINFOW info{};
    platform::testing::failNext("SHGetFileInfoW", ERROR_ACCESS_DENIED);
    EXPECT_EQ(SHGetFileInfoW(wide(dir.path()).c_str(), 0, &info, sizeof(info), kDetailsFlags), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// PATH starts with a folder of our own for the test, and is put back afterwards.
class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        platform::testing::clearFaults();
    }

    // An opener that writes what it was given, and its standard input, into the record folder.
    void installRecordingOpener() {
        const std::string script = "#!/bin/sh\n"
                                   "cd '" + record.path() + "' || exit 1\n"
                                   "printf '%s' \"$#\" > count\n"
                                   "printf '%s' \"$1\" > first\n"
                                   "readlink /proc/self/fd/0 > input\n"
                                   "touch done\n";
        installOpener(script);
    }
    void installOpener(const std::string& script, mode_t mode = 0755) {
        const std::string opener = bin.write("xdg-open", script);
        ::chmod(opener.c_str(), mode);
    }

    // Waits, a bounded time, for the opener to have written its record.
    bool recorded() {
        for (int i = 0; i < 500; ++i) {
            if (::access(record.file("done").c_str(), F_OK) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TempDir bin;
    TempDir record;
    std::string savedPath;
};

TEST_F(ShellExecute, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    installRecordingOpener();
    const std::wstring address = L"https://www.example.test/#/file/a b;$(touch pwned)'\"&|`x`/detection";
    // Our own input is a pipe for the call, so that an opener reading it would show.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(input[0], STDIN_FILENO);
    const HINSTANCE result = ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOW);
    ::dup2(savedInput, STDIN_FILENO);
    for (int fd : {savedInput, input[0], input[1]}) ::close(fd);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    ASSERT_TRUE(recorded());
    EXPECT_EQ(ktest::readFile(record.file("count")), "1");
    EXPECT_EQ(wide(ktest::readFile(record.file("first"))), address);
    EXPECT_EQ(ktest::readFile(record.file("input")), "/dev/null\n");
    EXPECT_NE(::access(record.file("pwned").c_str(), F_OK), 0);
    EXPECT_NE(::access(bin.file("pwned").c_str(), F_OK), 0);

    // The opener was not our child: nothing is left for us to reap.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellExecute, NoOpenerThatCanStartGivesNoAssociation) {
    ::setenv("PATH", bin.path().c_str(), 1);  // nothing else on the way
    const wchar_t* address = L"https://www.example.test/";
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, address, nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);

    installOpener("#!/bin/sh\ntouch '" + record.file("done") + "'\n", 0644);  // not executable
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, address, nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);

    installOpener("#!/no/such/interpreter\n");  // found, but exec fails: the failure comes back
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, address, nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The opener's answer decides the result: one that ends in failure within the wait is a failure
// with the reason, one that ends well or still runs then is a success (a browser it waits for).
// Either way the call returns within the wait and leaves no child of ours behind.
TEST_F(ShellExecute, AnOpenerThatFailsFailsTheCallAndOneThatRunsOnDoesNot) {
    struct Case {
        const char* name;
        std::string script;
        bool opened;
    };
    const std::string pidFile = record.file("pid");
    const Case cases[] = {
        {"no tool for the address", "exit 3", false},
        {"the browser failed after a while", "sleep 0.5; exit 4", false},
        {"killed", "kill -KILL $$", false},
        {"opened", "exit 0", true},
        {"still running", "echo $$ > '" + pidFile + "'; exec sleep 60", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installOpener("#!/bin/sh\n" + c.script + "\n");
        SetLastError(ERROR_SUCCESS);
        const auto start = std::chrono::steady_clock::now();
        const INT_PTR result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, nullptr, L"https://www.example.test/", nullptr, nullptr, SW_SHOW));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(10));
        if (c.opened) {
            EXPECT_GT(result, 32);
        } else {
            EXPECT_EQ(result, SE_ERR_NOASSOC);
            EXPECT_EQ(GetLastError(), platform::kErrorNoAssociation);
        }
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    const std::string hung = ktest::readFile(pidFile);
    ASSERT_FALSE(hung.empty());
    EXPECT_EQ(::kill(std::stoi(hung), SIGKILL), 0);  // it ran on after the call
}

TEST_F(ShellExecute, OnlyWebAddressesAreOpened) {
    installRecordingOpener();
    for (const wchar_t* file : {L"/etc/passwd", L"--help", L"file:///etc/passwd", L""}) {
        EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, file, nullptr, nullptr, SW_SHOW)), 32)
            << file;
    }
    platform::testing::failNext("ShellExecuteW", ERROR_ACCESS_DENIED);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(
                  ShellExecuteW(nullptr, nullptr, L"https://www.example.test/", nullptr, nullptr, SW_SHOW)),
              SE_ERR_ACCESSDENIED);
    EXPECT_NE(::access(record.file("done").c_str(), F_OK), 0);
}

}  // namespace
