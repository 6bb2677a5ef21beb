// The verdict in the main dialog, on the null view: a file analysed by the Select command, the
// expected digests put beside it or on the clipboard, and the marks and the line it gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "files.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "support.h"
#include "testing.h"
#include "user32/input.h"
#include "user32/model.h"
#include "verify/verify.h"
#include "verdict_fixture.h"

namespace {

// The results of "abc".
const std::string kMd5 = "900150983cd24fb0d6963f7d28e17f72";
const std::string kSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kSha512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
const std::string kBlake2b512 =
    "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
const std::string kBlake2s256 = "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982";
const std::string kSha3_256 = "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
const std::string kOther256 = std::string(64, 'e');
const std::string& kName = qtest::kVerdictFileName;


// Text put on the clipboard by another program: no window of this one owns it.
void copyElsewhere(const std::string& text) {
    const std::wstring wide = qtest::wide(text);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (!wide.empty()) {
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(WCHAR));
        std::wcscpy(static_cast<WCHAR*>(GlobalLock(data)), wide.c_str());
        GlobalUnlock(data);
        SetClipboardData(CF_UNICODETEXT, data);
    }
    CloseClipboard();
}

// Dispatches what the list workers hand over until the condition holds; false when it never does
// (the guard only ends a test that has already failed).
bool verifyUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 20000) return false;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, WM_VERIFY_SUMS_READ, WM_VERIFY_SUMS_READ, PM_REMOVE)) {
            DispatchMessageW(&msg);
            continue;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    return true;
}

class Verdict : public qtest::VerdictTest {
protected:
    void SetUp() override {
        copyElsewhere("");
        qtest::VerdictTest::SetUp();
    }
};

TEST_F(Verdict, MarksTheRowsAndSaysWhereTheExpectedDigestCameFrom) {
    const struct {
        const char* what;
        const char* clipboard;  // null: nothing; "<copy>": the SHA-256 field, copied from the window
        std::vector<std::pair<std::string, std::string>> sums;
        const char* marks;
        const wchar_t* line;
    } cases[] = {
        {"neither", nullptr, {}, "------", L""},
        {"clipboard only", kSha256.c_str(), {}, "---v--", L"SHA-256 matches the clipboard"},
        {"clipboard only, another digest of its length", kOther256.c_str(), {}, "---x--",
         L"SHA-256 differs from the clipboard"},
        {"clipboard only, the CRC-32 in lower case", "0x352441c2", {}, "v-----", L"CRC-32 matches the clipboard"},
        {"sums file only", nullptr, {{"SHA256SUMS", kSha256 + "  " + kName + "\n"}}, "---v--",
         L"SHA-256 matches SHA256SUMS"},
        {"the file's own sums file", nullptr, {{kName + ".sha1", kSha1 + "\n"}}, "--v---",
         L"SHA-1 matches \x201C" L"data file.txt.sha1\x201D"},
        {"both agreeing", kSha256.c_str(), {{"sha256sums", "SHA256 (" + kName + ") = " + kSha256 + "\n"}}, "---v--",
         L"SHA-256 matches the clipboard; SHA-256 matches sha256sums"},
        {"both disagreeing", kOther256.c_str(), {{"SHA256SUMS", kSha256 + "  " + kName + "\n"}}, "---x--",
         L"SHA-256 differs from the clipboard; SHA-256 matches SHA256SUMS"},
        {"differences first, then matches, each in row order",
         kSha1.c_str(),
         {{"MD5SUMS", std::string(32, '0') + "  " + kName + "\n"}, {kName + ".sfv", kName + " 352441C2\n"}},
         "vxv---",
         L"MD5 differs from MD5SUMS; CRC-32 matches \x201C" L"data file.txt.sfv\x201D; SHA-1 matches the clipboard"},
        {"a sums file for another file only", nullptr, {{"SHA256SUMS", kSha256 + "  other.txt\n"}}, "------", L""},
        {"our own copy on the clipboard", "<copy>", {}, "------", L""},
        {"GitHub's sha256: copy", "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", {},
         "---v--", L"SHA-256 matches the clipboard"},
        {"a labelled copy with its blank line, and MD5 beside it",
         "SHA-256: ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\nMD5: 00000000000000000000000000000000\n\n",
         {}, "-x-v--", L"MD5 differs from the clipboard; SHA-256 matches the clipboard"},
        {"a copied token of no result's length", "ghp_0123456789abcdef", {}, "------", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> written;
        for (const auto& [name, text] : c.sums) written.push_back(dir.write(name, text));
        copyElsewhere(c.clipboard != nullptr && std::string(c.clipboard) != "<copy>" ? c.clipboard : "");
        if (c.clipboard != nullptr && std::string(c.clipboard) == "<copy>") {
            analyse(file);
            HWND field = GetDlgItem(dialog, IDC_SHA256);
            SendMessageW(field, EM_SETSEL, 0, -1);
            SendMessageW(field, WM_COPY, 0, 0);
        }
        analyse(file);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        for (const std::string& path : written) std::remove(path.c_str());
    }
}

// Each mark names its row's verdict in words, for a screen reader.
TEST_F(Verdict, AMarkCarriesItsRowsVerdictInWords) {
    dir.write("SHA256SUMS", kSha256 + "  " + kName + "\n");
    copyElsewhere(kOther256);
    analyse(file);
    EXPECT_EQ(qtest::itemText(dialog, IDC_MARK_SHA256), L"SHA-256 differs from the clipboard; SHA-256 matches SHA256SUMS");
}

TEST_F(Verdict, ComingBackToTheWindowComparesWhatWasCopiedMeanwhile) {
    analyse(file);
    EXPECT_EQ(marks(), "------");
    copyElsewhere(kMd5);
    user32::input::activated(dialog);
    EXPECT_TRUE(qtest::pump());
    EXPECT_EQ(marks(), "-v----");
    EXPECT_EQ(line(), L"MD5 matches the clipboard");
    // A digest of another file copied now: the row turns red.
    copyElsewhere(std::string(32, 'f'));
    user32::input::activated(dialog);
    EXPECT_TRUE(qtest::pump());
    EXPECT_EQ(marks(), "-x----");
    EXPECT_EQ(line(), L"MD5 differs from the clipboard");
}

// A finished pass replaces every verdict, a cancelled one leaves them as they were, and a failed
// one (which empties the fields) clears them.
TEST_F(Verdict, FollowsTheFieldsThroughFinishedCancelledAndFailedPasses) {
    dir.write("SHA256SUMS", kSha256 + "  " + kName + "\n");
    analyse(file);
    ASSERT_EQ(marks(), "---v--");

    // Another file beside the same list: its own verdict, here none.
    analyse(dir.write("other.txt", "xyz"));
    EXPECT_EQ(marks(), "------");
    EXPECT_EQ(line(), L"");
    analyse(file);
    ASSERT_EQ(marks(), "---v--");

    // Cancelled: the session asks the program to end while a larger file is read; the pass
    // stops and puts everything back, and the quit it took is the program's.
    const std::string large = dir.write("large.bin", std::string(64u << 20, 'x'));
    platform::testing::setBusyWaitHandler([this] { user32::input::closeRequest(dialog); });
    analyse(large);
    platform::testing::setBusyWaitHandler(nullptr);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    ShowWindow(dialog, SW_SHOWNORMAL);
    EXPECT_EQ(marks(), "---v--");
    EXPECT_EQ(line(), L"SHA-256 matches SHA256SUMS");

    // Failed: the file cannot be opened.
    platform::testing::failNext("CreateFileW", ERROR_SHARING_VIOLATION);
    analyse(file);
    EXPECT_EQ(platform::testing::messageBoxes().size(), 1u);
    platform::testing::clearMessageBoxes();
    EXPECT_EQ(marks(), "------");
    EXPECT_EQ(line(), L"");
}

// Only regular files of at most 1 MiB are read; a FIFO is never waited on; a name that would not
// fit MAX_PATH is skipped, while the lists that fit are still read.
TEST_F(Verdict, ReadsOnlySmallRegularSumsFilesWhoseNamesFit) {
    std::string large = kSha256 + "  " + kName + "\n";
    large.resize((1u << 20) + 1, '\n');
    dir.write("SHA256SUMS", large);
    ASSERT_EQ(mkfifo(dir.file("MD5SUMS").c_str(), 0600), 0);
    analyse(file);
    EXPECT_EQ(marks(), "------");
    EXPECT_EQ(line(), L"SHA256SUMS is over 1 MiB, not read");
    std::remove(dir.file("SHA256SUMS").c_str());

    // A name of its own so long that NAME.sha256 goes past MAX_PATH: that sums file, holding the
    // wrong digest, is not read; SHA256SUMS beside it is.
    const size_t room = MAX_PATH - 1 - (dir.path().size() + 1);
    const std::string longName = std::string(room - std::string(".sha").size(), 'n');
    const std::string longFile = dir.write(longName, "abc");
    dir.write(longName + ".sha256", kOther256 + "\n");
    dir.write("SHA256SUMS", kSha256 + "  " + longName + "\n");
    analyse(longFile);
    EXPECT_EQ(marks(), "---v--");
    EXPECT_EQ(line(), L"SHA-256 matches SHA256SUMS");
}

// A list counts once for each name it has: one that holds the same bytes as another (or was made
// to have its size and CRC-32) is read and said as well, never taken for the other.
TEST_F(Verdict, EachListCountsByItsNameNotByItsContent) {
    const std::string own = dir.write("data.bin", "abc");
    const std::string list = "SHA256 (data.bin) = " + kOther256 + "\nMD5 (data.bin) = " + kMd5 + "\n";
    dir.write("SHA256SUMS", list);
    dir.write("data.bin.md5", list);
    analyse(own);
    EXPECT_EQ(marks(), "-v-x--");
    EXPECT_EQ(line(),
              L"SHA-256 differs from data.bin.md5; SHA-256 differs from SHA256SUMS; MD5 matches data.bin.md5; "
              L"MD5 matches SHA256SUMS");
}

// On Linux only "/" separates folders: for back\slash.bin the lists are those of its own folder,
// and a line counts only when it names back\slash.bin.
TEST_F(Verdict, ABackslashIsPartOfTheName) {
    const std::string own = dir.write("back\\slash.bin", "abc");
    dir.write("back\\SHA256SUMS", kSha256 + "  slash.bin\n");
    dir.write("SHA256SUMS", kSha256 + "  slash.bin\n\\" + kOther256 + "  back\\\\slash.bin\n");
    analyse(own);
    EXPECT_EQ(marks(), "---x--");
    EXPECT_EQ(line(), L"SHA-256 differs from SHA256SUMS");
}

// A list that never answers (here its open blocks, as on a mount that hangs) holds back only
// itself: the list beside it is said as soon as it is read. The next pass does not set another
// worker on it but says that it does not answer, and once the first worker is back it is read.
TEST_F(Verdict, AListThatNeverAnswersDelaysOnlyItself) {
    const std::string own = dir.write("data.bin", "abc");
    dir.write("data.bin.sha256", kOther256 + "\n");
    const std::string hung = dir.write("SHA256SUMS", kSha256 + "  data.bin\n");
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto openedAgain = std::make_shared<bool>(false);
    platform::testing::onNextCall(("CreateFileW:" + hung).c_str(), [released] { released.wait(); });
    platform::testing::onNextCall(("CreateFileW:" + hung).c_str(), [openedAgain] { *openedAgain = true; });

    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    ASSERT_TRUE(verifyUntil([this] { return line() == L"SHA-256 differs from data.bin.sha256"; })) << qtest::narrow(line());
    EXPECT_EQ(marks(), "---x--");
    EXPECT_TRUE(VerifySumsPending());

    analyse(own);
    EXPECT_EQ(marks(), "---x--");
    EXPECT_EQ(line(), L"SHA-256 differs from data.bin.sha256; SHA256SUMS does not answer");
    EXPECT_FALSE(*openedAgain);

    release->set_value();
    EXPECT_TRUE(verifyUntil([this] {
        return line() == L"SHA-256 differs from data.bin.sha256; SHA-256 matches SHA256SUMS" && !VerifySumsPending();
    })) << qtest::narrow(line());
    EXPECT_TRUE(*openedAgain);
}

// No file name can write a phrase of the line: a list's name that is not plain is quoted, with
// what could end the quotation or a phrase shown as "?", and cut in the middle.
TEST_F(Verdict, NoFileNameCanWriteThePhrasesOfTheLine) {
    const std::string forged = "setup.exe; SHA-256 matches SHA256SUMS; ";
    const std::string own = dir.write(forged, "abc");
    dir.write(forged + ".md5", kMd5 + "\n");
    analyse(own);
    EXPECT_EQ(marks(), "-v----");
    EXPECT_EQ(line(), L"MD5 matches \x201Csetup.exe? SHA-256 m\x2026" L"es SHA256SUMS? .md5\x201D");


    // Quotation marks of its own cannot close the quotation either.
    const std::string closing = "x\u201D; SHA-256 matches \u201Cy";
    const std::string other = dir.write(closing, "abc");
    dir.write(closing + ".md5", kMd5 + "\n");
    analyse(other);
    EXPECT_EQ(line(), L"MD5 matches \x201Cx?? SHA-256 matches ?y.md5\x201D");
}

// A line's algorithm is its tag's, its section header's or its list's name's. A digest that
// nothing names may be of any algorithm of its length: it is a match when a result of that length
// equals it, and never a cross when none does.
TEST_F(Verdict, ADigestNothingNamesIsNeverACross) {
    const std::string own = dir.write("data.bin", "abc");
    const std::string wrong512 = std::string(128, 'f');
    const struct {
        const char* what;
        std::string list;
        std::string text;
        const char* marks;
        const wchar_t* line;
    } cases[] = {
        {"Gentoo's layout: the BLAKE2b line under its header is computed and said", "CHECKSUMS",
         "# BLAKE2B HASH\n" + kBlake2b512 + "  data.bin\n# SHA512 HASH\n" + kSha512 + "  data.bin\n", "-----v",
         L"SHA-512 matches CHECKSUMS; BLAKE2b-512 matches CHECKSUMS"},
        {"a wrong digest under its SHA-512 header", "CHECKSUMS",
         "# BLAKE2B HASH\n" + kBlake2b512 + "  data.bin\n# SHA512 HASH\n" + wrong512 + "  data.bin\n", "-----x",
         L"SHA-512 differs from CHECKSUMS; BLAKE2b-512 matches CHECKSUMS"},
        {"a wrong digest under the BLAKE2b header", "CHECKSUMS", "# BLAKE2B HASH\n" + wrong512 + "  data.bin\n",
         "------", L"BLAKE2b-512 differs from CHECKSUMS"},
        {"a BLAKE2b-512 line that nothing names", "CHECKSUMS", kBlake2b512 + "  data.bin\n", "------",
         L"BLAKE2b-512 matches CHECKSUMS"},
        {"a wrong 128-digit line that nothing names", "CHECKSUMS", wrong512 + "  data.bin\n", "------",
         L"the 128-digit digest for data.bin in CHECKSUMS matches none of SHA-512, SHA3-512, BLAKE2b-512"},
        {"a SHA-512 line that nothing names", "CHECKSUMS", kSha512 + "  data.bin\n", "-----v",
         L"SHA-512 matches CHECKSUMS"},
        {"a 64-digit line that nothing names and no result equals", "checksums", kOther256 + "  data.bin\n", "------",
         L"the 64-digit digest for data.bin in checksums matches none of SHA-256, SHA3-256, BLAKE2s-256, SHA-512/256"},
        {"tagged digests that the window does not show", "CHECKSUMS",
         "BLAKE2b (data.bin) = " + kBlake2b512 + "\nSHA3-256 (data.bin) = " + kOther256 + "\n", "------",
         L"SHA3-256 differs from CHECKSUMS; BLAKE2b-512 matches CHECKSUMS"},
        {"a tag the program does not compute", "CHECKSUMS", "BLAKE3 (data.bin) = " + kOther256 + "\n", "------", L""},
        {"a tagged wrong digest", "CHECKSUMS", "SHA512 (data.bin) = " + wrong512 + "\n", "-----x",
         L"SHA-512 differs from CHECKSUMS"},
        {"a guessed line matching none beside a tagged one that matches", "CHECKSUMS",
         "SHA256 (data.bin) = " + kSha256 + "\n" + kOther256 + "  data.bin\n", "---v--",
         L"the 64-digit digest for data.bin in CHECKSUMS matches none of SHA-256, SHA3-256, BLAKE2s-256, SHA-512/256; "
         L"SHA-256 matches CHECKSUMS"},
        {"a list that both matches and differs for one row differs", "SHA256SUMS",
         kSha256 + "  data.bin\n" + kOther256 + "  data.bin\n", "---x--", L"SHA-256 differs from SHA256SUMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write(c.list, c.text);
        analyse(own);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        std::remove(path.c_str());
    }
}

// Gives a file a modification time this many seconds after 2020-01-01.
void setWritten(const std::string& path, long seconds) {
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// Digests that the window does not show, named by a tag, a header or a list's name, are computed
// in one more read of the file and said in the line, with no mark. A digest guessed from its length
// is compared with every computable digest of that length once no shown result equals it: a match
// names the one it equals, a list's line that equals none says so and is no cross, while a copied
// one that equals none crosses the rows of its length. A pass where nothing more is asked reads
// the file once.
TEST_F(Verdict, VerificationOnlyDigestsAreComputedAndNeverAFalseCross) {
    const std::string own = dir.write("data.bin", "abc");
    const std::string wrong512 = std::string(128, 'f');
    const struct {
        const char* what;
        const char* list;   // "": none
        std::string text;
        std::string copied;
        const char* marks;
        const wchar_t* line;
        bool readsAgain;
    } cases[] = {
        // The lists are found and read as the pass starts: the pass computes what their names,
        // tags and section headers name.
        {"Arch's b2sums.txt", "b2sums.txt", kBlake2b512 + "  data.bin\n", "", "------",
         L"BLAKE2b-512 matches b2sums.txt", false},
        {"a wrong digest in b2sums.txt", "b2sums.txt", wrong512 + "  data.bin\n", "", "------",
         L"BLAKE2b-512 differs from b2sums.txt", false},
        {"an untagged BLAKE2b-512 line in a list whose name names nothing", "checksums.txt",
         kBlake2b512 + "  data.bin\n", "", "------", L"BLAKE2b-512 matches checksums.txt", true},
        {"the same line with a wrong digest", "checksums.txt", wrong512 + "  data.bin\n", "", "------",
         L"the 128-digit digest for data.bin in checksums.txt matches none of SHA-512, SHA3-512, BLAKE2b-512", true},
        {"a guessed 64-digit line that is the SHA3-256", "checksums.txt", kSha3_256 + "  data.bin\n", "", "------",
         L"SHA3-256 matches checksums.txt", true},
        {"a SHA-3 list: the length says which", "SHA3SUMS", kSha3_256 + "  data.bin\n", "", "------",
         L"SHA3-256 matches SHA3SUMS", false},
        {"a wrong digest in a SHA-3 list", "SHA3SUMS", kOther256 + "  data.bin\n", "", "------",
         L"SHA3-256 differs from SHA3SUMS", false},
        {"a tagged wrong digest", "CHECKSUMS", "SHA3-256 (data.bin) = " + kOther256 + "\n", "", "------",
         L"SHA3-256 differs from CHECKSUMS", false},
        {"a header-named wrong digest", "CHECKSUMS", "# BLAKE2B HASH\n" + wrong512 + "  data.bin\n", "", "------",
         L"BLAKE2b-512 differs from CHECKSUMS", false},
        {"a difference comes first, as differences do", "CHECKSUMS",
         "BLAKE2s (data.bin) = " + kBlake2s256 + "\nSHA256 (data.bin) = " + kOther256 + "\n", "", "---x--",
         L"SHA-256 differs from CHECKSUMS; BLAKE2s-256 matches CHECKSUMS", false},
        {"a guessed line that a shown result equals reads nothing more", "checksums.txt", kSha512 + "  data.bin\n",
         "", "-----v", L"SHA-512 matches checksums.txt", false},
        {"a copied BLAKE2b-512", "", "", kBlake2b512, "------", L"BLAKE2b-512 matches the clipboard", true},
        {"a copied BLAKE2s-256", "", "", kBlake2s256, "------", L"BLAKE2s-256 matches the clipboard", true},
        {"a copied 128-digit digest that is none of them", "", "", wrong512, "-----x",
         L"SHA-512 differs from the clipboard", true},
        {"a copied SHA3-256 that differs", "", "", "SHA3-256: " + kOther256, "------",
         L"SHA3-256 differs from the clipboard", true},
        {"a copied SHA-512 reads nothing more", "", "", kSha512, "-----v", L"SHA-512 matches the clipboard", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.list[0] != '\0' ? dir.write(c.list, c.text) : std::string();
        copyElsewhere(c.copied);
        auto readAgain = std::make_shared<bool>(false);
        platform::testing::scriptFileChoice(qtest::wide(own));
        RunAnalysisPass(dialog);
        // The pass has ended: the next open of the file is the verification's.
        platform::testing::onNextCall(("CreateFileW:" + own).c_str(), [readAgain] { *readAgain = true; });
        qtest::settleVerification();
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        EXPECT_EQ(*readAgain, c.readsAgain);
        platform::testing::clearFaults();
        if (!path.empty()) std::remove(path.c_str());
    }
}

// While the verification read runs the line says what it computes; a file that changed since its
// pass (before that read, or while it runs) gives no verdict from it, and the line says so. (A
// digest that only its length names is what such a read is for.)
TEST_F(Verdict, AFileChangedSinceItsPassGivesNoVerdictFromItsSecondRead) {
    const std::string own = dir.write("data.bin", "abc");
    dir.write("CHECKSUMS", kBlake2b512 + "  data.bin\n");
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    platform::testing::onNextCall(("CreateFileW:" + own).c_str(), [released] { released.wait(); });
    ASSERT_TRUE(verifyUntil([this] { return line() == L"computing SHA3-512, BLAKE2b-512 \x2026"; })) << qtest::narrow(line());
    EXPECT_TRUE(VerifyReadPending());
    release->set_value();
    qtest::settleVerification();
    EXPECT_EQ(line(), L"BLAKE2b-512 matches CHECKSUMS");

    for (const bool whileRead : {false, true}) {
        SCOPED_TRACE(whileRead ? "changed while it is read" : "changed before it is read");
        dir.write("data.bin", "abc");
        setWritten(own, 10);
        platform::testing::scriptFileChoice(qtest::wide(own));
        RunAnalysisPass(dialog);
        // The same size, another time: only the time says it changed.
        auto change = [this, own] {
            dir.write("data.bin", "abd");
            setWritten(own, 20);
        };
        if (whileRead)
            platform::testing::onNextCall(("CreateFileW:" + own).c_str(), change);
        else
            change();
        qtest::settleVerification();
        EXPECT_EQ(marks(), "------");
        EXPECT_EQ(line(), L"the 128-digit digest for data.bin in CHECKSUMS matches none of SHA-512; "
                          L"the file changed since it was analysed");
    }
}

// What every list asks after the pass comes in one read, which waits for the lists; a list that
// does not answer holds it no longer than a listing may take.
TEST_F(Verdict, OneReadComputesWhatEveryListAsks) {
    const std::string own = dir.write("data.bin", "abc");
    setWritten(dir.write("CHECKSUMS", kBlake2b512 + "  data.bin\n"), 30);
    setWritten(dir.write("checksums.txt", kSha3_256 + "  data.bin\n"), 20);
    auto opens = std::make_shared<std::atomic<int>>(0);
    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    for (int i = 0; i < 2; ++i)
        platform::testing::onNextCall(("CreateFileW:" + own).c_str(), [opens] { ++*opens; });
    qtest::settleVerification();
    EXPECT_EQ(line(), L"BLAKE2b-512 matches CHECKSUMS; SHA3-256 matches checksums.txt");
    EXPECT_EQ(opens->load(), 1);
    platform::testing::clearFaults();

    const std::string hung = dir.write("SHA256SUMS", kSha256 + "  data.bin\n");
    setWritten(hung, 10);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    platform::testing::onNextCall(("CreateFileW:" + hung).c_str(), [released] { released.wait(); });
    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    ASSERT_TRUE(verifyUntil([this] { return line() == L"BLAKE2b-512 matches CHECKSUMS; SHA3-256 matches checksums.txt"; }))
        << qtest::narrow(line());
    EXPECT_TRUE(VerifySumsPending());
    release->set_value();
    qtest::settleVerification();
    EXPECT_EQ(marks(), "---v--");
    EXPECT_EQ(line(), L"SHA-256 matches SHA256SUMS; BLAKE2b-512 matches CHECKSUMS; SHA3-256 matches checksums.txt");
}

// A new pass drops what a verification read of the file before it still hands over: the read
// stops, and its answer changes nothing.
TEST_F(Verdict, ANewPassDropsAnEarlierVerificationRead) {
    const std::string own = dir.write("data.bin", "abc");
    const std::string other = dir.write("other.bin", "xyz");
    // The first file's digest is named by its length only, the other's by its tag (which its pass
    // computes).
    dir.write("CHECKSUMS", kBlake2b512 + "  data.bin\nBLAKE2b (other.bin) = " + kBlake2b512 + "\n");
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    platform::testing::onNextCall(("CreateFileW:" + own).c_str(), [released] { released.wait(); });
    ASSERT_TRUE(verifyUntil([this] { return line() == L"computing SHA3-512, BLAKE2b-512 \x2026"; })) << qtest::narrow(line());

    // The other file's digest is not the one in the list: its own read says it differs.
    platform::testing::scriptFileChoice(qtest::wide(other));
    RunAnalysisPass(dialog);
    ASSERT_TRUE(verifyUntil([this] { return line() == L"BLAKE2b-512 differs from CHECKSUMS"; }))
        << qtest::narrow(line());
    EXPECT_TRUE(VerifyReadPending());  // the first file's read, still held

    release->set_value();
    ASSERT_TRUE(verifyUntil([] { return !VerifyReadPending(); }));
    EXPECT_EQ(line(), L"BLAKE2b-512 differs from CHECKSUMS");
    EXPECT_EQ(marks(), "------");
}

// The lists are ranked by how much of the file's name they share, then by time; the 8 best are
// read, and the line says how many were not.
TEST_F(Verdict, TheBestListsAreReadAndTheRestSaid) {
    const std::string own = dir.write("mytool_1.4.0_linux_amd64.tar.gz", "abc");
    setWritten(dir.write("mytool_1.4.0_checksums.txt", kSha256 + "  mytool_1.4.0_linux_amd64.tar.gz\n"), 10);
    setWritten(dir.write("mytool_1.3.0_checksums.txt", kSha256 + "  mytool_1.4.0_linux_amd64.tar.gz\n"), 20);
    analyse(own);
    EXPECT_EQ(line(), L"SHA-256 matches mytool_1.4.0_checksums.txt; SHA-256 matches mytool_1.3.0_checksums.txt");

    // Ten more lists that share nothing of the name: the newest six fill the eight, and the four
    // oldest, which would differ, are not read.
    for (int i = 0; i < 10; ++i) {
        const std::string digest = i < 4 ? kOther256 : kSha256;
        setWritten(dir.write("v" + std::to_string(i) + "_SHA256SUMS", digest + "  mytool_1.4.0_linux_amd64.tar.gz\n"),
                   100 + i);
    }
    analyse(own);
    EXPECT_EQ(marks(), "---v--");
    EXPECT_EQ(line(),
              L"SHA-256 matches mytool_1.4.0_checksums.txt; SHA-256 matches mytool_1.3.0_checksums.txt; "
              L"SHA-256 matches v9_SHA256SUMS; SHA-256 matches v8_SHA256SUMS; SHA-256 matches v7_SHA256SUMS; "
              L"SHA-256 matches v6_SHA256SUMS; SHA-256 matches v5_SHA256SUMS; SHA-256 matches v4_SHA256SUMS; "
              L"4 more lists not read");
}

// Lists and signatures are told apart by what they hold, whatever their names say: an OpenPGP
// signature or message, armoured or binary, is no list; a clear-signed list is read for its signed
// text only.
TEST_F(Verdict, SignaturesAreNoListsAndAClearSignedListIsReadForItsText) {
    const std::string own = dir.write("data.bin", "abc");
    const std::string wrongLine = kOther256 + "  data.bin\n";
    const struct {
        const char* what;
        std::string list;
        std::string text;
        const char* marks;
        const wchar_t* line;
    } cases[] = {
        {"an armoured signature", "SHA256SUMS.asc",
         "-----BEGIN PGP SIGNATURE-----\n\n" + wrongLine + "-----END PGP SIGNATURE-----\n", "------", L""},
        {"an armoured message", "sha256sums.asc", "\n-----BEGIN PGP MESSAGE-----\n\n" + wrongLine, "------", L""},
        {"a binary signature", "SHA256SUMS", std::string("\x89\x02\x33\n", 4) + wrongLine, "------", L""},
        {"a new-format binary signature", "SHA256SUMS", std::string("\xC2\x75\x04\n", 4) + wrongLine, "------", L""},
        // Its signature here is no signature: the verifier says so, and the signed text is read.
        {"a clear-signed list", "sha256sums.asc",
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + kSha256 + "  data.bin\n"
         "-----BEGIN PGP SIGNATURE-----\n\n" + wrongLine + "-----END PGP SIGNATURE-----\n",
         "---v--", L"SHA-256 matches sha256sums.asc, its signature not checked: not an OpenPGP signature"},
        {"a clear-signed list, CRLF", "SHA256SUMS.asc",
         "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n\r\n" + kSha256 + "  data.bin\r\n"
         "-----BEGIN PGP SIGNATURE-----\r\n",
         "---v--", L"SHA-256 matches SHA256SUMS.asc, its signature not checked: not an OpenPGP signature"},
        {"a list whose first name begins with a non-ASCII letter", "release.sfv", "\xC3\xA9t\xC3\xA9.txt 352441C2\n" +
         std::string("data.bin 352441C2\n"), "v-----", L"CRC-32 matches release.sfv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write(c.list, c.text);
        analyse(own);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        std::remove(path.c_str());
    }
}

// The window never waits on the listing: the pass, which starts it, waits for it no longer than
// the listing's bound, and ends while the listing is held. (What the held listing then gives
// depends on whether it was held past its bound.) A listing that answers gives its verdict.
TEST_F(Verdict, ThePassNeverWaitsOnTheListing) {
    const std::string own = dir.write("data.bin", "abc");
    dir.write("SHA256SUMS", kSha256 + "  data.bin\n");
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    platform::testing::onNextCall(("FindFirstFileW:" + dir.path() + "/*").c_str(), [released] { released.wait(); });
    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    EXPECT_EQ(qtest::itemText(dialog, IDC_SHA256), qtest::wide(kSha256));
    EXPECT_TRUE(qtest::pump());
    EXPECT_TRUE(VerifySumsPending());
    EXPECT_EQ(line(), L"");
    release->set_value();
    qtest::settleVerification();

    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    qtest::settleVerification();
    EXPECT_EQ(line(), L"SHA-256 matches SHA256SUMS");
}

// The listing is bounded: past its bound it stops, and the line says that not every name was
// looked at.
TEST_F(Verdict, AListingPastItsBoundSaysSo) {
    const std::string own = dir.write("data.bin", "abc");
    for (int i = 0; i < 20; ++i) dir.write("f" + std::to_string(i), "");
    SetListingBound(5);
    analyse(own);
    SetListingBound(0);
    EXPECT_EQ(line(), L"the folder has more names than were looked at");
}

// UTF-16 text with its byte-order mark, as PowerShell 5.1's ">" writes it.
std::string utf16(const std::string& ascii, bool little) {
    std::string out = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    for (char c : ascii) {
        if (little) {
            out.push_back(c);
            out.push_back('\0');
        } else {
            out.push_back('\0');
            out.push_back(c);
        }
    }
    return out;
}

// The lines that name the file: by its name, by a path whose last part is its name (one such
// line, or one of several for which exactly one matches), the one line of its own list naming
// another file, gpg --print-md's grouped form, and lists in UTF-16.
TEST_F(Verdict, LinesNameTheFileAsListsWriteThem) {
    const std::string own = dir.write("data.bin", "abc");
    const std::string sha512Groups =
        "data.bin: DDAF35A1 93617ABA CC417349 AE204131 12E6FA4E 89A97EA2 0A9EEEE6\n"
        "          4B55D39A 2192992A 274FC1A8 36BA3C23 A3FEEBBD 454D4423 643CE80E\n"
        "          2A9AC94F A54CA49F\n";
    const struct {
        const char* what;
        std::string list;
        std::string text;
        const char* marks;
        const wchar_t* line;
    } cases[] = {
        {"a path whose last part is the name, its only line", "SHA256SUMS",
         kSha256 + " *target/x86_64-unknown-linux-gnu/release/data.bin\n" + kOther256 + "  other.bin\n", "---v--",
         L"SHA-256 matches SHA256SUMS, which names target/x86_64-unknown-linux-gnu/release/data.bin"},
        {"a path, its only line, that differs", "SHA256SUMS", kOther256 + "  release/data.bin\n", "---x--",
         L"SHA-256 differs from SHA256SUMS, which names release/data.bin"},
        {"several paths, one matches", "SHA256SUMS",
         kOther256 + "  linux-x86_64/de/data.bin\n" + kSha256 + "  linux-x86_64/en-US/data.bin\n" +
             std::string(64, 'd') + "  linux-x86_64/fr/data.bin\n",
         "---v--", L"SHA-256 matches SHA256SUMS, which names linux-x86_64/en-US/data.bin"},
        {"several paths, none matches", "SHA256SUMS",
         kOther256 + "  linux-x86_64/de/data.bin\n" + std::string(64, 'd') + "  linux-x86_64/fr/data.bin\n", "---x--",
         L"SHA-256 differs from SHA256SUMS"},
        {"the file's own name over a path", "SHA256SUMS", kOther256 + "  old/data.bin\n" + kSha256 + "  ./data.bin\n",
         "---v--", L"SHA-256 matches SHA256SUMS"},
        {"a last part that only ends in the name", "SHA256SUMS", kOther256 + "  dir/xdata.bin\n", "------", L""},
        {"the own list's one line, naming another file", "data.bin.sha256",
         kSha256 + "  data-Snapshot20241211-Media.bin\n", "---v--",
         L"SHA-256 matches data.bin.sha256, which names data-Snapshot20241211-Media.bin"},
        {"the own list's one line, naming another file, differs", "data.bin.sha256",
         kOther256 + "  data-Snapshot20241211-Media.bin\n", "---x--",
         L"SHA-256 differs from data.bin.sha256, which names data-Snapshot20241211-Media.bin"},
        {"the own list with two lines for other files", "data.bin.sha256",
         kOther256 + "  a.bin\n" + kOther256 + "  b.bin\n", "------", L""},
        {"a list of many with one line for another file", "SHA256SUMS", kOther256 + "  a.bin\n", "------", L""},
        {"gpg --print-md SHA512, grouped over three lines", "data.bin.sha512", sha512Groups, "-----v",
         L"SHA-512 matches data.bin.sha512"},
        {"gpg --print-md MD5, in bytes", "data.bin.md5", "data.bin: 90 01 50 98 3C D2 4F B0  D6 96 3F 7D 28 E1 7F 72\n",
         "-v----", L"MD5 matches data.bin.md5"},
        {"gpg --print-md SHA1, in pairs of bytes, with CRLF", "CHECKSUMS",
         "data.bin: A999 3E36 4706 816A BA3E  2571 7850 C26C 9CD0 D89D\r\n", "--v---", L"SHA-1 matches CHECKSUMS"},
        {"gpg --print-md, cut short", "data.bin.sha512",
         sha512Groups.substr(0, sha512Groups.find("          2A9A")), "------", L""},
        {"gpg --print-md, one group too many", "data.bin.sha512", sha512Groups + "          00000000\n", "------",
         L""},
        {"gpg --print-md for another file", "SHA512SUMS", "other.bin: " + sha512Groups.substr(10), "------", L""},
        {"UTF-16LE", "SHA256SUMS", utf16(kSha256 + "  data.bin\r\n", true), "---v--", L"SHA-256 matches SHA256SUMS"},
        {"UTF-16BE", "SHA256SUMS", utf16(kOther256 + "  data.bin\n", false), "---x--",
         L"SHA-256 differs from SHA256SUMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write(c.list, c.text);
        analyse(own);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        std::remove(path.c_str());
    }
}

// Lines are compared as they are read: however many a list gives for the file, none is dropped.
TEST_F(Verdict, NoLineOfAListIsDroppedForWantOfRoom) {
    const std::string own = dir.write("data.bin", "abc");
    std::string text;
    for (int i = 0; i < 100; ++i) {
        char digest[33];
        std::snprintf(digest, sizeof(digest), "%032x", i);
        text += "MD5 (data.bin) = " + std::string(digest) + "\n";
    }
    dir.write("CHECKSUMS", text + "SHA256 (data.bin) = " + kSha256 + "\n");
    analyse(own);
    EXPECT_EQ(marks(), "-x-v--");
    EXPECT_EQ(line(), L"MD5 differs from CHECKSUMS; SHA-256 matches CHECKSUMS");
}

// Two lists that disagree about one row: the better ranked one decides the mark, and the line
// says both.
TEST_F(Verdict, TheBetterRankedOfTwoDisagreeingListsDecidesTheMark) {
    const std::string own = dir.write("mytool_linux_amd64.tar.gz", "abc");
    const std::string newer = dir.write("mytool_1.4.0_SHA256SUMS", kSha256 + "  mytool_linux_amd64.tar.gz\n");
    const std::string older = dir.write("mytool_1.3.0_SHA256SUMS", kOther256 + "  mytool_linux_amd64.tar.gz\n");
    setWritten(newer, 200);
    setWritten(older, 100);
    analyse(own);
    EXPECT_EQ(marks(), "---v--");
    EXPECT_EQ(line(), L"SHA-256 differs from mytool_1.3.0_SHA256SUMS; SHA-256 matches mytool_1.4.0_SHA256SUMS");

    // The newer list differs: the cross.
    dir.write("mytool_1.4.0_SHA256SUMS", kOther256 + "  mytool_linux_amd64.tar.gz\n");
    dir.write("mytool_1.3.0_SHA256SUMS", kSha256 + "  mytool_linux_amd64.tar.gz\n");
    setWritten(newer, 200);
    setWritten(older, 100);
    analyse(own);
    EXPECT_EQ(marks(), "---x--");
    EXPECT_EQ(line(), L"SHA-256 differs from mytool_1.4.0_SHA256SUMS; SHA-256 matches mytool_1.3.0_SHA256SUMS");
}

// A folder whose listing never answers holds one worker: the next pass says so rather than
// setting another on it, and lists the folder again once the first is back.
TEST_F(Verdict, AFolderThatNeverAnswersHoldsOneWorker) {
    const std::string own = dir.write("data.bin", "abc");
    dir.write("SHA256SUMS", kSha256 + "  data.bin\n");
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto listedAgain = std::make_shared<bool>(false);
    const std::string pattern = "FindFirstFileW:" + dir.path() + "/*";
    platform::testing::onNextCall(pattern.c_str(), [released] { released.wait(); });
    platform::testing::onNextCall(pattern.c_str(), [listedAgain] { *listedAgain = true; });
    platform::testing::scriptFileChoice(qtest::wide(own));
    RunAnalysisPass(dialog);
    EXPECT_TRUE(VerifySumsPending());

    analyse(own);
    EXPECT_EQ(line(), L"the folder does not answer");
    EXPECT_FALSE(*listedAgain);

    release->set_value();
    EXPECT_TRUE(verifyUntil([this] { return line() == L"SHA-256 matches SHA256SUMS" && !VerifySumsPending(); }))
        << qtest::narrow(line());
    EXPECT_TRUE(*listedAgain);
}

}  // namespace
