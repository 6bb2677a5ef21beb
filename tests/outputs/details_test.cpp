// The File Details dialog: what it shows for files, folders and odd paths, its times in UTC, and
// its keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "child.h"
#include "state/globals.h"
#include "outputs/outputs.h"
#include "resources/resource.h"
#include "support.h"
#include "testing.h"
#include "user32/input.h"
#include "user32/model.h"

namespace {

// The eight boxes as bits, in identifier order from IDC_ATTR_READONLY.
constexpr unsigned kReadOnly = 1u << 0, kHidden = 1u << 1, kNormal = 1u << 7;

struct Shown {
    std::wstring name, size, type, created, written, accessed;
    unsigned boxes = 0;
};

Shown shownIn(HWND details)
{
    Shown s;
    s.name = qtest::itemText(details, IDC_DET_NAME);
    s.size = qtest::itemText(details, IDC_SIZE);
    s.type = qtest::itemText(details, IDC_DET_TYPE);
    s.created = qtest::itemText(details, IDC_DET_CREATED);
    s.written = qtest::itemText(details, IDC_DET_WRITTEN);
    s.accessed = qtest::itemText(details, IDC_DET_ACCESSED);
    for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id)
        if (IsDlgButtonChecked(details, id) == BST_CHECKED) s.boxes |= 1u << (id - IDC_ATTR_READONLY);
    return s;
}

// The dialog made for a path, as the File Details command leaves it in g_selectedPath.
Shown detailsOf(const std::string& path)
{
    const std::wstring wide = qtest::wide(path);
    wcsncpy(g_selectedPath, wide.c_str(), MAX_PATH - 1);
    g_selectedPath[MAX_PATH - 1] = L'\0';
    g_instance = user32::moduleInstance();
    HWND details = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_DETAILS), nullptr, DetailsDlgProc, 0);
    EXPECT_NE(details, nullptr);
    if (details == nullptr) return {};
    Shown s = shownIn(details);
    DestroyWindow(details);
    return s;
}

// " M/D/YYYY h:m:s ": plain numbers in their ranges, one space on each side.
bool isTimeText(const std::wstring& text)
{
    unsigned month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (swscanf(text.c_str(), L" %u/%u/%u %u:%u:%u", &month, &day, &year, &hour, &minute, &second) != 6) return false;
    wchar_t again[128];
    swprintf(again, 128, L" %u/%u/%u %u:%u:%u ", month, day, year, hour, minute, second);
    return text == again && month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1601 && hour <= 23 &&
           minute <= 59 && second <= 59;
}

timespec utc(int year, int month, int day, int hour, int minute, int second, long nanoseconds)
{
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timespec{timegm(&fields), nanoseconds};
}

class Details : public ::testing::Test {
protected:
    qtest::TempDir dir_;
};

TEST_F(Details, ShowPathSizeTypeAttributesAndTimesOfEachKindOfPath)
{
    const std::string plain = dir_.write("plain.txt", "abc");
    const std::string hidden = dir_.write(".secret", std::string(1536, 'x'));
    const std::string folder = dir_.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string missing = dir_.file("missing.txt");

    struct Case {
        std::string path;
        std::wstring size;
        unsigned boxes;
        bool hasTimes;
    };
    const Case cases[] = {
        {plain, L"3 bytes.", kNormal, true},
        {hidden, L"1 KB.", kHidden, true},
        {folder, L"", 0, true},  // a folder has no size, but its attributes and times
        {missing, L"", 0, false},
        {"", L"", 0, false},
    };
    for (const Case& c : cases) {
        const Shown s = detailsOf(c.path);
        EXPECT_EQ(s.name, qtest::wide(c.path)) << c.path;
        EXPECT_EQ(s.size, c.size) << c.path;
        EXPECT_EQ(s.boxes, c.boxes) << c.path;
        for (const std::wstring* time : {&s.created, &s.written, &s.accessed}) {
            if (c.hasTimes && time != &s.created)
                EXPECT_TRUE(isTimeText(*time)) << c.path;
            else if (c.hasTimes)
                EXPECT_TRUE(time->empty() || isTimeText(*time)) << c.path;  // kept only where the file system has it
            else
                EXPECT_EQ(*time, L"") << c.path;
        }
    }
    EXPECT_NE(detailsOf(plain).type, L"");
    EXPECT_EQ(detailsOf("").type, L"");
}

// Read-only is about the user who looks: run as nobody, for whom a 0444 file is not writable.
TEST_F(Details, ReadOnlyFileAsAUserWhoCannotWriteIt)
{
    const std::string readOnly = dir_.write("locked.txt", "abc");
    const std::string hiddenReadOnly = dir_.write(".locked", "abc");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    ASSERT_EQ(chmod(hiddenReadOnly.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);

    const auto child = qtest::runInChild([&](int out) {
        if (!qtest::becomeNobody()) return 100;
        const Shown a = detailsOf(readOnly), b = detailsOf(hiddenReadOnly);
        qtest::writeAll(out, std::to_string(a.boxes) + " " + std::to_string(b.boxes) + " " + qtest::narrow(a.size));
        return 0;
    });
    ASSERT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, std::to_string(kReadOnly) + " " + std::to_string(kReadOnly | kHidden) + " 3 bytes.");
}

TEST_F(Details, FileOfOver4GiBShowsItsWholeSize)
{
    const std::string big = dir_.file("big.bin");
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (4ll << 30) + 100), 0);  // sparse: takes no room
    close(fd);
    EXPECT_EQ(detailsOf(big).size, L"4 GB.");
}

// A FIFO is described without anyone waiting on it: no size, its attributes and times.
TEST_F(Details, FifoIsDescribedWithoutWaiting)
{
    const std::string fifo = dir_.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto child = qtest::runInChild([&](int out) {
        const Shown s = detailsOf(fifo);
        qtest::writeAll(out, qtest::narrow(s.size) + "|" + (isTimeText(s.written) ? "time" : "no time"));
        return 0;
    }, 10);
    EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal;
    EXPECT_EQ(child.output, "|time");
}

// Times are UTC whatever the zone says, with fractions of a second dropped.
TEST_F(Details, TimesAreUtcWithoutFractionsInAnyZone)
{
    const std::string file = dir_.write("times.txt", "abc");
    const std::string early = dir_.write("early.txt", "abc");
    // An access time ahead of the others, which reading the file under relatime leaves alone.
    const timespec fileTimes[2] = {utc(2031, 1, 2, 3, 4, 5, 999999999), utc(2021, 3, 7, 14, 5, 9, 750000000)};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), fileTimes, 0), 0);
    const timespec earlyTimes[2] = {utc(2031, 1, 2, 3, 4, 5, 0), utc(1969, 12, 31, 23, 59, 59, 500000000)};
    ASSERT_EQ(utimensat(AT_FDCWD, early.c_str(), earlyTimes, 0), 0);

    const char* saved = getenv("TZ");
    const std::string savedZone = saved != nullptr ? saved : "";
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45"}) {
        setenv("TZ", zone, 1);
        tzset();
        const Shown s = detailsOf(file);
        EXPECT_EQ(s.written, L" 3/7/2021 14:5:9 ") << zone;
        EXPECT_EQ(s.accessed, L" 1/2/2031 3:4:5 ") << zone;
        EXPECT_EQ(detailsOf(early).written, L" 12/31/1969 23:59:59 ") << zone;
    }
    if (saved != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// ---------------------------------------------------------------------------------------------
// Through the main dialog's File Details command and the modal loop.

HWND openModalDialog()
{
    for (HWND h : user32::topLevelWindows()) {
        const user32::Window* w = user32::find(h);
        if (w != nullptr && w->modal && !w->ended) return h;
    }
    return nullptr;
}

void press(HWND dialog, UINT vk, wchar_t ch)
{
    user32::input::key(dialog, vk, 0, ch, true);
    user32::input::key(dialog, vk, 0, ch, false);
}

TEST_F(Details, DescribeThePathTypedIntoThePathFieldNotTheLastAnalysedFile)
{
    HWND main = qtest::createMainDialog();
    platform::testing::scriptFileChoice(qtest::wide(dir_.write("abc.txt", "abc")));
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_SELECT, BN_CLICKED), 0);
    const std::string typed = dir_.write("typed.bin", std::string(2048, 't'));
    SetDlgItemTextW(main, IDC_PATH, qtest::wide(typed).c_str());

    Shown seen;
    bool mainWasDisabled = false;
    int idles = 0;
    platform::testing::setIdleHandler([&] {
        HWND details = openModalDialog();
        if (++idles > 1 || details == nullptr) {
            ADD_FAILURE() << "no details dialog to close";
            PostQuitMessage(99);
            return;
        }
        seen = shownIn(details);
        mainWasDisabled = !IsWindowEnabled(main);
        PostMessageW(details, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_DETAILS, BN_CLICKED), 0);

    EXPECT_EQ(seen.name, qtest::wide(typed));
    EXPECT_EQ(seen.size, L"2 KB.");
    EXPECT_TRUE(mainWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(openModalDialog(), nullptr);
    EXPECT_EQ(std::wstring(g_selectedPath), qtest::wide(typed));
    EXPECT_EQ(qtest::itemText(main, IDC_SIZE), L"3 bytes.");
}

// Enter and Esc close the dialog; Tab goes round the fields and OK and never stops on a box,
// which are greyed.
TEST_F(Details, EnterAndEscCloseItAndTabSkipsTheGreyedBoxes)
{
    HWND main = qtest::createMainDialog();
    struct Case {
        UINT vk;
        wchar_t ch;
        INT_PTR result;
    };
    for (const Case& c : {Case{VK_RETURN, L'\r', IDOK}, Case{VK_ESCAPE, L'\x1b', IDCANCEL}}) {
        std::vector<int> focusIds;
        bool boxesGreyed = true;
        int idles = 0;
        platform::testing::setIdleHandler([&] {
            HWND details = openModalDialog();
            if (details == nullptr || ++idles > 20) {
                ADD_FAILURE() << "the details dialog did not close";
                if (details != nullptr) EndDialog(details, -1);
                PostQuitMessage(99);
                return;
            }
            if (idles == 1)
                for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id)
                    boxesGreyed = boxesGreyed && !IsWindowEnabled(GetDlgItem(details, id));
            focusIds.push_back(GetDlgCtrlID(GetFocus()));
            if (idles <= 8)
                press(details, VK_TAB, L'\t');
            else
                press(details, c.vk, c.ch);
        });
        const INT_PTR result =
            DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_DETAILS), main, DetailsDlgProc, 0);
        platform::testing::setIdleHandler(nullptr);

        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(boxesGreyed);
        EXPECT_EQ(focusIds, (std::vector<int>{IDOK, IDC_DET_NAME, IDC_DET_TYPE, IDC_SIZE, IDC_DET_CREATED,
                                              IDC_DET_WRITTEN, IDC_DET_ACCESSED, IDOK, IDC_DET_NAME}));
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_EQ(openModalDialog(), nullptr);
    }
}

// While the file system does not answer, the dialog is busy and its button is the way out: the
// window thread serves the queue, the dialog ends on Cancel at once, and the query left behind
// gives back what it holds once its call returns. Answers that come late fill the dialog.
TEST_F(Details, AQueryThatHangsLeavesTheDialogFreeToCloseAndOneThatIsLateFillsIt)
{
    HWND main = qtest::createMainDialog();
    const std::string file = dir_.write("slow.bin", std::string(2048, 's'));
    SetDlgItemTextW(main, IDC_PATH, qtest::wide(file).c_str());
    struct Case {
        const char* name;
        bool cancel;  // the person gives up; else the answers come after a while
    };
    for (const Case& c : {Case{"cancelled while it hangs", true}, Case{"late answers", false}}) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> release{false};
        std::atomic<bool> returned{false};
        platform::testing::onNextCall("GetFileAttributesExW", [&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            returned = true;
        });
        Shown busy;
        std::wstring button;
        bool mainDisabled = false;
        int waits = 0;
        platform::testing::setBusyWaitHandler([&] {
            HWND details = openModalDialog();
            if (details == nullptr) return;
            if (++waits == 1) {
                busy = shownIn(details);
                button = qtest::itemText(details, IDOK);
                mainDisabled = !IsWindowEnabled(main);
                if (c.cancel)
                    PostMessageW(details, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                else
                    release = true;
            }
        });
        Shown done;
        std::wstring doneButton;
        platform::testing::setIdleHandler([&] {
            HWND details = openModalDialog();
            if (details == nullptr) {
                PostQuitMessage(99);
                return;
            }
            done = shownIn(details);
            doneButton = qtest::itemText(details, IDOK);
            PostMessageW(details, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        });
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_DETAILS, BN_CLICKED), 0);
        platform::testing::setBusyWaitHandler(nullptr);
        platform::testing::setIdleHandler(nullptr);

        EXPECT_EQ(busy.name, qtest::wide(file));
        EXPECT_EQ(busy.created, L"");
        EXPECT_EQ(button, L"Cancel");
        EXPECT_TRUE(mainDisabled);
        EXPECT_EQ(openModalDialog(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(main));
        if (c.cancel) {
            EXPECT_FALSE(returned);  // the dialog did not wait for the call
            release = true;
            for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(returned);
        } else {
            EXPECT_EQ(done.size, L"2 KB.");
            EXPECT_EQ(done.boxes, kNormal);
            EXPECT_TRUE(isTimeText(done.written));
            EXPECT_EQ(doneButton, L"OK");
        }
    }
    // A query given up leaves nothing that holds the next one back.
    EXPECT_EQ(detailsOf(file).size, L"2 KB.");
}

// With no thread to be had (a limit of threads for the user), File Details says so in one box and
// the shell's type lookup settles for the name; nothing aborts.
TEST_F(Details, NoThreadToBeHadGivesABoxNotAnAbort)
{
    const std::string file = dir_.write("plain.txt", "abc");
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    const auto child = qtest::runInChild([&](int out) {
        HWND main = qtest::createMainDialog();
        SetDlgItemTextW(main, IDC_PATH, qtest::wide(file).c_str());
        if (!qtest::becomeNobody()) return 100;
        const rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) return 101;
        SHFILEINFOW info{};
        const DWORD_PTR typed =
            SHGetFileInfoW(qtest::wide(file).c_str(), 0, &info, sizeof(info), SHGFI_TYPENAME);
        qtest::writeAll(out, std::string(typed != 0 && info.szTypeName[0] != L'\0' ? "typed" : "untyped") + "\n");
        platform::testing::clearMessageBoxes();
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_DETAILS, BN_CLICKED), 0);
        for (const auto& box : platform::testing::messageBoxes()) qtest::writeAll(out, qtest::narrow(box.text) + "\n");
        return openModalDialog() == nullptr && IsWindowEnabled(main) ? 0 : 1;
    });
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "typed\nThe details of \"" + file +
                                "\" could not be read: No more threads can be created in the system.\n");
}

}  // namespace
