// The text report: its bytes, the save request, and what a failing or odd target leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "child.h"
#include "state/globals.h"
#include "outputs/outputs.h"
#include "resources/resource.h"
#include "support.h"
#include "testing.h"

namespace {

using platform::testing::failNext;
using platform::testing::failNextSystemCall;
using platform::testing::onNextCall;
using platform::testing::scriptFileCancel;
using platform::testing::scriptFileChoice;

const std::string kHeader =
    "Quintarrow - Show Hash info on any file.\n"
    "Include MD5, SHA1, SHA256, SHA512 and more info on the file.\n";

// The report of the file holding "abc", under whatever the path field shows.
std::string abcReport(const std::string& fileNameEntry)
{
    return kHeader + "\nFile Name: " + fileNameEntry +
           "\nFile Size: 3 bytes."
           "\nFile Ext: txt"
           "\nCRC32: 0x352441C2"
           "\nEntropy: 1.58"
           "\nMD5: 900150983cd24fb0d6963f7d28e17f72"
           "\nSHA1: a9993e364706816aba3e25717850c26c9cd0d89d"
           "\nSHA256: ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
           "\nSHA384: cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"
           "\nSHA512: ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
}

const std::string kEmptyReport = kHeader +
                                 "\nFile Name: \nFile Size: \nFile Ext: \nCRC32: \nEntropy: \nMD5: \nSHA1: "
                                 "\nSHA256: \nSHA384: \nSHA512: ";

const std::string kOldContent = std::string(1000, 'o') + "\nan earlier report that must survive\n";

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_ = qtest::createMainDialog();
        ASSERT_NE(main_, nullptr);
    }

    // The Select command on a file holding "abc"; gives its path.
    std::string analyseAbc()
    {
        const std::string path = dir_.write("abc.txt", "abc");
        scriptFileChoice(qtest::wide(path));
        SendMessageW(main_, WM_COMMAND, MAKEWPARAM(IDC_SELECT, BN_CLICKED), 0);
        EXPECT_EQ(qtest::itemText(main_, IDC_SHA256),
                  L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        return path;
    }

    BOOL saveAs(const std::string& target)
    {
        scriptFileChoice(qtest::wide(target));
        return SaveReport(main_);
    }

    HWND main_ = nullptr;
    qtest::TempDir dir_;
};

TEST_F(Report, OfTheAnalysedFileIsExactlyItsFieldsUnderTheirLabels)
{
    const std::string abc = analyseAbc();
    const std::string target = dir_.file("report.txt");
    ASSERT_EQ(saveAs(target), TRUE);

    const std::string report = qtest::readFile(target);
    EXPECT_EQ(report, abcReport(abc));
    // The example's 595 bytes hold a path of 15 characters; ours is the temporary file's.
    EXPECT_EQ(report.size(), 595 - 15 + abc.size());
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 12);
    EXPECT_EQ(report.find('\r'), std::string::npos);
    EXPECT_EQ(report.back(), 'f');
    // Nothing is left beside the report.
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"abc.txt", "report.txt"}));
}

TEST_F(Report, AsksForATextFileNamedQuintarrowOwnedByTheMainDialog)
{
    ASSERT_EQ(saveAs(dir_.file("any")), TRUE);
    const auto& seen = platform::testing::lastFileDialog();
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.owner, g_mainDialog);
    EXPECT_EQ(seen.proposedName, L"quintarrow.txt");
    EXPECT_EQ(seen.filterName, L"Text");
    EXPECT_EQ(seen.filterPattern, L"*.txt");
    EXPECT_EQ(seen.flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
    EXPECT_EQ(seen.count, 1);
}

TEST_F(Report, OfAnEmptyWindowIsTheHeaderAndTheTenLabels)
{
    // Through the Save As... command, as the person starts it.
    const std::string target = dir_.file("empty.txt");
    scriptFileChoice(qtest::wide(target));
    SendMessageW(main_, WM_COMMAND, MAKEWPARAM(IDC_SAVE_AS, BN_CLICKED), 0);
    const std::string report = qtest::readFile(target);
    EXPECT_EQ(report, kEmptyReport);
    EXPECT_EQ(report.size(), 195u);
}

TEST_F(Report, TakesTheEditedPathWhileTheResultsStayThoseOfTheLastAnalysis)
{
    analyseAbc();
    SetDlgItemTextW(main_, IDC_PATH, L"/somewhere/else.bin");
    const std::string target = dir_.file("edited.txt");
    ASSERT_EQ(saveAs(target), TRUE);
    EXPECT_EQ(qtest::readFile(target), abcReport("/somewhere/else.bin"));
}

TEST_F(Report, CancelledDialogTouchesNothing)
{
    analyseAbc();
    scriptFileCancel();
    EXPECT_EQ(SaveReport(main_), 0);
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"abc.txt"}));
}

TEST_F(Report, NameWithoutExtensionGetsNone)
{
    ASSERT_EQ(saveAs(dir_.file("report")), TRUE);
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"report"}));
    EXPECT_EQ(qtest::readFile(dir_.file("report")), kEmptyReport);
}

TEST_F(Report, ReplacesAnExistingFileWithoutAPrompt)
{
    const std::string target = dir_.write("old.txt", kOldContent);
    ASSERT_EQ(saveAs(target), TRUE);
    EXPECT_EQ(qtest::readFile(target), kEmptyReport);
    EXPECT_EQ(platform::testing::lastFileDialog().count, 1);
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"old.txt"}));
}

// The File Name entry is the path field's UTF-8, cut to 2047 bytes on a character's boundary.
TEST_F(Report, PathFieldIsWrittenAsUtf8CutToWholeCharacters)
{
    struct Case {
        std::wstring field;
        std::string entry;
    };
    const Case cases[] = {
        {L"/tmp/Gr\u00fc\u00dfe \u2603 \U0001F600.txt", "/tmp/Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\x83 \xf0\x9f\x98\x80.txt"},
        // A name byte that is not UTF-8 goes back out as the same byte.
        {L"/x/\xDCE9t\xDCE9.txt", "/x/\xe9t\xe9.txt"},
        {std::wstring(2047, L'a') + L"b", std::string(2047, 'a')},
        {std::wstring(2045, L'a') + L"\u00e9", std::string(2045, 'a') + "\xc3\xa9"},
        {std::wstring(2046, L'a') + L"\u00e9", std::string(2046, 'a')},
        {std::wstring(2045, L'a') + L"\u20ac", std::string(2045, 'a')},
        {std::wstring(2044, L'a') + L"\U0001F600", std::string(2044, 'a')},
        {std::wstring(2043, L'a') + L"\U0001F600", std::string(2043, 'a') + "\xf0\x9f\x98\x80"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SetDlgItemTextW(main_, IDC_PATH, c.field.c_str());
        const std::string target = dir_.file("cut" + std::to_string(n++));
        ASSERT_EQ(saveAs(target), TRUE);
        const std::string report = qtest::readFile(target);
        const std::string expected = kHeader + "\nFile Name: " + c.entry + "\nFile Size: ";
        EXPECT_EQ(report.substr(0, expected.size()), expected) << n;
        EXPECT_EQ(report.size(), kEmptyReport.size() + c.entry.size()) << n;
    }
}

// A control character in an entry's text (a Linux name may hold any but '/' and NUL), C1 controls
// and the line and paragraph separators included, is written as '?', so the report has exactly
// the lines its entries make, for readers that split lines on those too; the path field keeps the name.
TEST_F(Report, ControlCharactersInAnEntryBecomeQuestionMarks)
{
    struct Case {
        std::wstring field;
        std::string entry;
    };
    const Case cases[] = {
        {L"/x/x.bin\nMD5: 00000000000000000000000000000000", "/x/x.bin?MD5: 00000000000000000000000000000000"},
        {L"/x/a\rb\r\n", "/x/a?b??"},
        {L"/x/\x01tab\there\x1f", "/x/?tab?here?"},
        {L"/x/del\x7f.bin", "/x/del?.bin"},
        // The C1 controls, NEL among them, and the line and paragraph separators: one '?' each.
        {L"/x/a\u0080b", "/x/a?b"},
        {L"/x/a\u0085b", "/x/a?b"},
        {L"/x/a\u009fb", "/x/a?b"},
        {L"/x/a\u2028b", "/x/a?b"},
        {L"/x/a\u2029b", "/x/a?b"},
        {L"\u0085\u2028\u2029\u0085", "????"},
        // Their neighbours stay, as does a character whose bytes begin as theirs do.
        {L"/x/ ~\u00a0\u00c2\u00e9\u2027\u202a\u2030\u0100",
         "/x/ ~\xc2\xa0\xc3\x82\xc3\xa9\xe2\x80\xa7\xe2\x80\xaa\xe2\x80\xb0\xc4\x80"},
        // A lone byte of a name that is not UTF-8 is not a character of these and goes out as it is.
        {L"/x/\xDC85\xDCC2.bin", "/x/\x85\xc2.bin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SetDlgItemTextW(main_, IDC_PATH, c.field.c_str());
        const std::string target = dir_.file("controls" + std::to_string(n++));
        ASSERT_EQ(saveAs(target), TRUE);
        const std::string report = qtest::readFile(target);
        const std::string expected = kHeader + "\nFile Name: " + c.entry + "\nFile Size: ";
        EXPECT_EQ(report.substr(0, expected.size()), expected) << n;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 12) << n;
        EXPECT_EQ(report.find('\r'), std::string::npos) << n;
        EXPECT_EQ(qtest::itemText(main_, IDC_PATH), c.field) << n;
    }
}

// The forged line of a file named to look like a second MD5 entry, chosen with Select.
TEST_F(Report, AFileNamedLikeAReportLineGivesOneMd5Line)
{
    const std::string forged = "x.bin\nMD5: 00000000000000000000000000000000";
    const std::string path = dir_.write(forged, "abc");
    scriptFileChoice(qtest::wide(path));
    SendMessageW(main_, WM_COMMAND, MAKEWPARAM(IDC_SELECT, BN_CLICKED), 0);
    const std::string target = dir_.file("report.txt");
    ASSERT_EQ(saveAs(target), TRUE);
    std::string masked = path;
    std::replace(masked.begin(), masked.end(), '\n', '?');
    std::string expected = abcReport(masked);
    expected.replace(expected.find("File Ext: txt"), 13, "File Ext: 000");
    EXPECT_EQ(qtest::readFile(target), expected);
}

// A name too long for the 260-character buffer, chosen in the save dialog, gets the box that a
// typed one gets and changes nothing.
TEST_F(Report, ANameTooLongForTheBufferIsRefusedWithABox)
{
    const std::string folder = dir_.file(std::string(200, 'd'));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (size_t length : {size_t(MAX_PATH), size_t(400)}) {
        const std::string target = folder + "/" + std::string(length - folder.size() - 1, 'r');
        ASSERT_EQ(target.size(), length);
        platform::testing::clearMessageBoxes();
        EXPECT_EQ(saveAs(target), 0) << length;
        const auto& boxes = platform::testing::messageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << length;
        EXPECT_EQ(boxes[0].text, L"The report could not be saved: File name too long.");
        EXPECT_EQ(boxes[0].owner, g_mainDialog);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_TRUE(qtest::namesIn(folder).empty()) << length;
    }
}

// A step of the save that fails leaves the target as it was and nothing beside it. A new name is
// moved into place, an existing file replaced: each fault hits the saves that take its step.
TEST_F(Report, FailingStepLeavesNoReportAndKeepsTheOldFile)
{
    analyseAbc();
    struct Case {
        const char* function;
        DWORD error;
        bool overExisting;
        bool asNewName;
    };
    const Case cases[] = {
        {"WriteFile", ERROR_DISK_FULL, true, true},
        {"FlushFileBuffers", ERROR_WRITE_FAULT, true, true},
        {"CloseHandle", ERROR_WRITE_FAULT, true, true},
        {"MoveFileExW", ERROR_ACCESS_DENIED, false, true},
        {"ReplaceFileW", ERROR_WRITE_FAULT, true, false},
        {"CreateFileW", ERROR_DISK_FULL, true, true},
        {"GetFileAttributesExW", ERROR_ACCESS_DENIED, true, true},
    };
    for (const Case& c : cases) {
        if (c.overExisting) {
            const std::string existing = dir_.write("existing.txt", kOldContent);
            failNext(c.function, c.error);
            platform::testing::clearMessageBoxes();
            EXPECT_EQ(saveAs(existing), 0) << c.function;
            EXPECT_EQ(qtest::readFile(existing), kOldContent) << c.function;
            // One box, owned by the main dialog, names the file.
            const auto& boxes = platform::testing::messageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << c.function;
            EXPECT_EQ(boxes[0].owner, main_);
            EXPECT_NE(boxes[0].text.find(qtest::wide(existing)), std::wstring::npos) << c.function;
            platform::testing::clearFaults();
        }
        if (c.asNewName) {
            failNext(c.function, c.error);
            EXPECT_EQ(saveAs(dir_.file("new.txt")), 0) << c.function;
            EXPECT_FALSE(std::filesystem::exists(dir_.file("new.txt"))) << c.function;
            platform::testing::clearFaults();
        }
        std::set<std::string> left = qtest::namesIn(dir_.path());
        left.erase("existing.txt");
        EXPECT_EQ(left, (std::set<std::string>{"abc.txt"})) << c.function;
    }
}

// Written in place, a report whose writes fail leaves the file empty rather than part written.
TEST_F(Report, AReportWrittenInPlaceThatFailsLeavesTheFileEmpty)
{
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    const std::string target = dir_.write("report.txt", kOldContent);
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    const auto child = qtest::runInChild([&](int) {
        if (!qtest::becomeNobody()) return 100;
        const rlimit fileSize{50, 50};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 101;
        return saveAs(target) ? 1 : 0;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(qtest::readFile(target), "");
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"report.txt"}));
}

// Saving over an existing report keeps that file's rights; only its content is new.
TEST_F(Report, ReplacingAFileKeepsItsRights)
{
    analyseAbc();
    const std::string existing = dir_.write("existing.txt", kOldContent);
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    EXPECT_EQ(saveAs(existing), 1);
    struct stat info {};
    ASSERT_EQ(stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_NE(qtest::readFile(existing), kOldContent);
}

// A file-size limit makes a real write fail part way (short, then refused), at every stage of
// the report; one byte more than the report and it is saved whole.
TEST_F(Report, WritesCutShortByAFileSizeLimitLeaveNoReport)
{
    const std::string abc = analyseAbc();
    const rlim_t whole = abcReport(abc).size();
    const rlim_t limits[] = {0, 1, 101, 102, 103, 300, whole - 1};
    for (const rlim_t limit : limits) {
        const std::string existing = dir_.write("existing.txt", kOldContent);
        const auto child = qtest::runInChild([&](int) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            const rlimit fileSize{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 100;
            const BOOL created = saveAs(dir_.file("new.txt"));
            const BOOL replaced = saveAs(existing);
            return (created ? 1 : 0) | (replaced ? 2 : 0);
        });
        EXPECT_EQ(child.exitCode, 0) << "limit " << limit;
        EXPECT_EQ(qtest::readFile(existing), kOldContent) << "limit " << limit;
        EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"abc.txt", "existing.txt"}))
            << "limit " << limit;
    }

    const std::string existing = dir_.write("existing.txt", kOldContent);
    const auto child = qtest::runInChild([&](int) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{whole, whole};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 100;
        return saveAs(existing) ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(qtest::readFile(existing), abcReport(abc));
}

// The report is written beside the target first. A leftover of an earlier run in its way is
// neither used nor removed, and a name too long to take a suffix is still saved.
TEST_F(Report, TemporaryTwinStepsAroundLeftoversAndLongNames)
{
    const std::string target = dir_.file("report.txt");
    const std::string pid = std::to_string(getpid());
    const std::string leftover = dir_.write("report.txt." + pid + ".tmp", "leftover");
    ASSERT_EQ(saveAs(target), TRUE);
    EXPECT_EQ(qtest::readFile(target), kEmptyReport);
    EXPECT_EQ(qtest::readFile(leftover), "leftover");
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"report.txt", "report.txt." + pid + ".tmp"}));

    // Room for no ".<pid>.tmp" within a name's 255 bytes; named from the folder itself, so that
    // the whole path still fits the dialog's 260 characters.
    const std::string longName(250, 'n');
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    const BOOL saved = saveAs(longName);
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    ASSERT_EQ(saved, TRUE);
    EXPECT_EQ(qtest::readFile(dir_.file(longName)), kEmptyReport);
    EXPECT_EQ(qtest::namesIn(dir_.path()).size(), 3u);
}

// Targets that are not plain files: nothing is written through them, nothing of theirs removed,
// and the save does not wait on them.
TEST_F(Report, FifoOrFolderTargetIsNeitherWrittenNorRemoved)
{
    analyseAbc();
    const std::string fifo = dir_.file("pipe.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const std::string folder = dir_.file("folder.txt");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string fifoLink = dir_.file("fifo-link.txt");
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);

    // A null device of our own, where the system lets us make one (never the system's).
    const std::string device = dir_.file("null.txt");
    const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    std::vector<std::string> targets{fifo, folder};
    if (haveDevice) targets.push_back(device);
    for (const std::string& target : targets) {
        const auto child = qtest::runInChild([&](int) { return saveAs(target) ? 1 : 0; }, 10);
        EXPECT_EQ(child.exitCode, 0) << target << " signal " << child.signal;
    }
    struct stat st{};
    if (haveDevice) {
        ASSERT_EQ(lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        ASSERT_EQ(unlink(device.c_str()), 0);
    }
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(qtest::namesIn(folder), std::set<std::string>{});

    // Nor through a link to one: the save fails and the link and the FIFO stay as they were.
    const auto child = qtest::runInChild([&](int) { return saveAs(fifoLink) ? 1 : 0; }, 10);
    EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(fifoLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(qtest::namesIn(dir_.path()),
              (std::set<std::string>{"abc.txt", "pipe.txt", "folder.txt", "fifo-link.txt"}));
}

// Saving to a link saves into the file it names, as writing through the name would; a link that
// leads nowhere is replaced by the report.
TEST_F(Report, ALinkLeadsTheReportIntoItsFile)
{
    const std::string real = dir_.write("real.txt", kOldContent);
    const std::string link = dir_.file("link.txt");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    const std::string dangling = dir_.file("dangling.txt");
    ASSERT_EQ(symlink(dir_.file("nowhere/made.txt").c_str(), dangling.c_str()), 0);

    struct stat st{};
    ASSERT_EQ(saveAs(link), TRUE);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(qtest::readFile(real), kEmptyReport);

    ASSERT_EQ(saveAs(dangling), TRUE);
    ASSERT_EQ(lstat(dangling.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(qtest::readFile(dangling), kEmptyReport);
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"real.txt", "link.txt", "dangling.txt"}));
}

// As a user without rights: a file we may not write, or a folder we may not add to with no file
// there, keeps what it holds, and the save says it failed. Where we may create, the report is a
// file of ours; an existing file of another user's that we may write is written in place and stays
// its owner's, whether or not we could have put a new file in its place.
TEST_F(Report, WithoutTheRightsNothingChangesAndWithThemTheReportIsTheUsers)
{
    struct Case {
        const char* name;
        mode_t folderMode;
        bool existing;
        mode_t fileMode;
        BOOL saved;
        uid_t owner;  // of the saved report
    };
    const Case cases[] = {
        {"file not writable", 0777, true, 0644, 0, 0},
        {"folder not writable, file writable", 0755, true, 0666, 1, 0},
        {"sticky folder, another user's writable file", 01777, true, 0666, 1, 0},
        {"folder not writable, no file", 0755, false, 0, 0, 0},
        {"folder writable, no file", 0777, false, 0, 1, 65534},
        // Replacing the file would hand it to us: it is written in place and stays its owner's.
        {"folder and file writable", 0777, true, 0666, 1, 0},
    };
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = dir_.file("rights" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string target = folder + "/report.txt";
        if (c.existing) {
            dir_.write(target.substr(dir_.path().size() + 1), kOldContent);
            ASSERT_EQ(chmod(target.c_str(), c.fileMode), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        const auto child = qtest::runInChild([&](int) {
            if (!qtest::becomeNobody()) return 100;
            return saveAs(target) ? 1 : 0;
        });
        EXPECT_EQ(child.exitCode, c.saved) << c.name;
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        struct stat st{};
        if (c.saved) {
            EXPECT_EQ(qtest::readFile(target), kEmptyReport) << c.name;
            ASSERT_EQ(lstat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, c.owner) << c.name;
            // A file that was there keeps its mode; a new one gets the usual rights.
            const mode_t expectedMode =
                c.existing ? c.fileMode : 0666u & ~[] { const mode_t m = umask(0); umask(m); return m; }();
            EXPECT_EQ(st.st_mode & 0777, expectedMode) << c.name;
        } else if (c.existing) {
            EXPECT_EQ(qtest::readFile(target), kOldContent) << c.name;
        } else {
            EXPECT_NE(lstat(target.c_str(), &st), 0) << c.name;
        }
        const std::set<std::string> expected =
            c.existing || c.saved ? std::set<std::string>{"report.txt"} : std::set<std::string>{};
        EXPECT_EQ(qtest::namesIn(folder), expected) << c.name;
    }
}

// Faults in the middle of a save, each injected where the layer meets the system: every case
// ends with the old report or the new one whole, nothing beside it once the next save is done,
// and the person told exactly when the save did not happen.
TEST_F(Report, FaultsLeaveOneWholeReportAndSayWhenTheSaveFailed)
{
    const std::string abc = analyseAbc();
    const std::string newReport = abcReport(abc);
    struct Case {
        const char* name;
        // Makes the case's files in its folder; gives the name to save to.
        std::function<std::string(const std::string& folder)> setUp;
        // Runs in the saving process just before the save.
        std::function<void(const std::string& target)> inject;
        bool saved;
        std::string reason;               // the system's text the box ends with; empty: no box
        const char* holder = "report.txt";  // the file whose content is checked
        std::set<std::string> names = {"report.txt"};
    };
    const auto plain = [](const std::string& folder) {
        const std::string target = folder + "/report.txt";
        qtest::TempDir::writeTo(target, kOldContent);
        return target;
    };
    const auto none = [](const std::string&) {};
    const auto failRename = [](int error) { return [error](const std::string&) { failNextSystemCall("rename", error); }; };
    // Another copy of the program writing the same file in place holds it without sharing.
    HANDLE otherWriter = INVALID_HANDLE_VALUE;
    const Case cases[] = {
        {"rename refused by the folder", plain, failRename(EACCES), true, ""},
        {"no room for the new name", plain, failRename(ENOSPC), false, "No space left on device."},
        {"rename across file systems", plain, failRename(EXDEV), true, ""},
        {"rename over a mount point", plain, failRename(EBUSY), true, ""},
        {"disk full while writing", plain, [](const std::string&) { failNext("WriteFile", ERROR_DISK_FULL); }, false,
         "No space left on device."},
        {"flush fails", plain, [](const std::string&) { failNext("FlushFileBuffers", ERROR_WRITE_FAULT); }, false,
         "Input/output error."},
        {"killed while writing", plain, [](const std::string&) { onNextCall("WriteFile", [] { raise(SIGKILL); }); },
         false, ""},
        {"no new file may be made, the file may be written", plain,
         [](const std::string&) { failNext("CreateFileW", ERROR_ACCESS_DENIED); }, true, ""},
        {"in place while another copy writes it", plain,
         [&](const std::string& target) {
             otherWriter = CreateFileW(qtest::wide(target).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             failNext("CreateFileW", ERROR_ACCESS_DENIED);
         },
         false, "The file is being used by another process."},
        {"a second name shares the file",
         [&](const std::string& folder) {
             const std::string target = plain(folder);
             EXPECT_EQ(link(target.c_str(), (folder + "/other.txt").c_str()), 0) << std::strerror(errno);
             return target;
         },
         none, true, "", "other.txt", {"report.txt", "other.txt"}},
        {"a link to a file on another file system",
         [&](const std::string& folder) {
             const std::string elsewhere = "/dev/shm/quintarrow-report-" + std::to_string(getpid());
             qtest::TempDir::writeTo(elsewhere, kOldContent);
             EXPECT_EQ(symlink(elsewhere.c_str(), (folder + "/report.txt").c_str()), 0) << std::strerror(errno);
             return folder + "/report.txt";
         },
         none, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = dir_.file("fault" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string target = c.setUp(folder);
        const auto child = qtest::runInChild([&](int out) {
            platform::testing::clearMessageBoxes();
            c.inject(target);
            const BOOL saved = saveAs(target);
            for (const auto& box : platform::testing::messageBoxes()) qtest::writeAll(out, qtest::narrow(box.text) + "\n");
            return saved ? 1 : 0;
        });
        const std::string held = folder + "/" + c.holder;
        if (child.signal != 0) {
            EXPECT_EQ(child.signal, SIGKILL) << c.name;  // only the kill case ends by a signal
            EXPECT_FALSE(c.saved) << c.name;
        } else {
            EXPECT_EQ(child.exitCode, c.saved ? 1 : 0) << c.name;
        }
        EXPECT_EQ(qtest::readFile(held), c.saved ? newReport : kOldContent) << c.name;
        EXPECT_EQ(qtest::namesIn(folder), c.names) << c.name;
        const std::string told =
            c.reason.empty() ? "" : "The report could not be saved to \"" + target + "\": " + c.reason + "\n";
        EXPECT_EQ(child.output, told) << c.name;
        if (otherWriter != INVALID_HANDLE_VALUE) {
            CloseHandle(otherWriter);
            otherWriter = INVALID_HANDLE_VALUE;
        }

        // The next save, with nothing in its way, leaves the new report alone in the folder.
        ASSERT_EQ(saveAs(target), TRUE) << c.name;
        EXPECT_EQ(qtest::readFile(held), newReport) << c.name;
        EXPECT_EQ(qtest::namesIn(folder), c.names) << c.name;
    }
    unlink(("/dev/shm/quintarrow-report-" + std::to_string(getpid())).c_str());
}

// A file that is a mount point of its own (a bind mount) cannot be renamed over: the report goes
// into the mounted file. Needs the right to make a mount namespace.
TEST_F(Report, ABindMountedFileIsWrittenInPlace)
{
    const std::string abc = analyseAbc();
    const std::string target = dir_.write("report.txt", kOldContent);
    const std::string source = dir_.write("source.txt", kOldContent);
    const auto child = qtest::runInChild([&](int) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return 77;
        return saveAs(target) && platform::testing::messageBoxes().empty() ? 0 : 1;
    });
    if (child.exitCode == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(qtest::readFile(source), abcReport(abc));
    EXPECT_EQ(qtest::readFile(target), kOldContent);
    EXPECT_EQ(qtest::namesIn(dir_.path()), (std::set<std::string>{"abc.txt", "report.txt", "source.txt"}));
}

// The box names the reason the system has: a read-only mount is write protected, whether the
// report would replace a file there or be a new one, and /proc takes no report (as root the
// folder refuses the new name and the file the bytes; as anyone else the file is not writable).
TEST_F(Report, TheBoxSaysWhyTheFileSystemRefusedTheReport)
{
    const std::string mountPoint = dir_.file("mounted");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
    const auto child = qtest::runInChild([&](int out) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        qtest::TempDir::writeTo(mountPoint + "/old.txt", kOldContent);
        if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
        for (const char* name : {"/old.txt", "/new.txt"}) {
            platform::testing::clearMessageBoxes();
            const BOOL saved = saveAs(mountPoint + name);
            for (const auto& box : platform::testing::messageBoxes()) qtest::writeAll(out, qtest::narrow(box.text) + "\n");
            if (saved) return 1;
        }
        return 0;
    });
    if (child.exitCode == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "The report could not be saved to \"" + mountPoint + "/old.txt\": The media is write protected.\n"
                            "The report could not be saved to \"" + mountPoint + "/new.txt\": The media is write protected.\n");

    struct Case {
        bool asNobody;
        std::string reason;
    };
    const Case cases[] = {{false, "Input/output error."}, {true, "Permission denied."}};
    for (const Case& c : cases) {
        const auto proc = qtest::runInChild([&](int out) {
            if (c.asNobody && !qtest::becomeNobody()) return 100;
            const BOOL saved = saveAs("/proc/version");
            for (const auto& box : platform::testing::messageBoxes()) qtest::writeAll(out, qtest::narrow(box.text) + "\n");
            return saved ? 1 : 0;
        });
        EXPECT_EQ(proc.exitCode, 0) << c.asNobody;
        EXPECT_EQ(proc.output, "The report could not be saved to \"/proc/version\": " + c.reason + "\n") << c.asNobody;
    }
}

// The new file takes over the old one's extended attributes (here a user attribute and an ACL),
// as rsync -X does; attributes that the new file got from its folder and the old lacked go.
TEST_F(Report, ReplacingAFileKeepsItsExtendedAttributes)
{
    const std::string target = dir_.write("report.txt", kOldContent);
    if (setxattr(target.c_str(), "user.origin", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    // An ACL granting the user nobody read access: version 2, then (tag, perm, id) entries.
    const unsigned char acl[] = {2, 0, 0, 0,                                  // version
                                 1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,          // user::rw-
                                 2, 0, 4, 0, 0xfe, 0xff, 0, 0,                // user:65534:r--
                                 4, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,          // group::r--
                                 0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,       // mask::r--
                                 0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};      // other::---
    const bool haveAcl = setxattr(target.c_str(), "system.posix_acl_access", acl, sizeof(acl), 0) == 0;
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);

    ASSERT_EQ(saveAs(target), TRUE);
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // the twin took the file's place
    EXPECT_EQ(after.st_mode, before.st_mode);
    char value[16] = {};
    EXPECT_EQ(getxattr(target.c_str(), "user.origin", value, sizeof(value)), 4);
    EXPECT_STREQ(value, "kept");
    if (haveAcl) {
        unsigned char got[64] = {};
        ASSERT_EQ(getxattr(target.c_str(), "system.posix_acl_access", got, sizeof(got)), ssize_t(sizeof(acl)));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(got), sizeof(acl)), std::string(reinterpret_cast<const char*>(acl), sizeof(acl)));
    }
    EXPECT_EQ(qtest::readFile(target), kEmptyReport);
}

}  // namespace
