// GetOpenFileNameW / GetSaveFileNameW on the null view's scripted chooser: what the chooser is
// asked to show, which choices are accepted, what the caller's structure gets, and the owner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files.h"
#include "forwarding_backend.h"
#include "resources/resource.h"
#include "testing.h"
#include "user32/model.h"
#include "user32/view.h"
#include "win32.h"

namespace {

// The null view, and a note of whether the owner could take input while the chooser ran.
class RecordingBackend final : public qtest::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    const char* name() const override { return "recording"; }
    // Takes its notes before passing the request on, so they show the state at the moment the
    // chooser opens. The answer still comes from the wrapped backend's script.
    bool runFileDialog(const view::FileDialogRequest& request, std::wstring& chosen) override {
        // A request without an owner is noted as false too, so false by itself does not prove that
        // an owner was disabled.
        ownerEnabledDuringDialog = request.owner != nullptr && IsWindowEnabled(request.owner);
        title = request.title;
        return ForwardingBackend::runFileDialog(request, chosen);
    }

    // The notes are static because main hands the only instance over to the view and the tests
    // keep no pointer to it. They outlast a single test, so a test that relies on this one sets it
    // first.
    static inline bool ownerEnabledDuringDialog = false;
    static inline std::wstring title;
};

// Stands in for the program's own dialog procedure: TRUE for WM_INITDIALOG lets the default focus
// be set, and FALSE for the rest leaves each message to the default handling.
INT_PTR CALLBACK QuietDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::resetWindows();
        platform::testing::clearFileScript();
        platform::testing::clearFaults();
        platform::testing::forgetFileDialogFolder();
        temp_.write("abc.txt", "abc");
        owner_ = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, QuietDlgProc, 0);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        platform::testing::resetWindows();
        platform::testing::clearFileScript();
    }

    // Joins the two strings without adding a separator, so a name brings its own slash:
    // path("/abc.txt") is the file, and path("") is the folder itself.
    std::wstring path(const std::string& name) const { return std::filesystem::path(folder_ + name).wstring(); }

    // A request as the program makes it: one filter pair, a 260-character buffer.
    OPENFILENAMEW request(LPCWSTR filter, DWORD flags) {
        // Zeroed, so the title, the initial folder and the custom filter stay null unless a test
        // sets them.
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = owner_;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        // The buffer serves both ways: its text at the call is the proposed name, and an accepted
        // path replaces it. It is not cleared here, so a test may fill it before or after making
        // the request.
        ofn.lpstrFile = buffer_;
        // Counted in characters with the terminator: 260 leaves room for a path of 259.
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = flags;
        return ofn;
    }

    qtest::TempDir temp_;
    // Initialised from temp_, which therefore has to be declared before it.
    const std::string folder_ = temp_.path();
    HWND owner_ = nullptr;
    WCHAR buffer_[MAX_PATH] = {};
};

constexpr DWORD kBothRules = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

TEST_F(FileDialogs, AWrongStructureSizeRunsNoDialog) {
    // The literal's own terminator follows the written \0, giving the double null that ends a
    // filter list.
    OPENFILENAMEW ofn = request(L"All\0*.*\0", kBothRules);
    ofn.lStructSize = sizeof(ofn) + 4;
    // A valid choice is waiting, so the FALSE below can come only from the size check and not from
    // an empty script.
    platform::testing::scriptFileChoice(path("/abc.txt"));
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    EXPECT_EQ(platform::testing::lastFileDialog().count, 0);
    // A null structure is reported with the same error as one of the wrong size.
    EXPECT_FALSE(GetSaveFileNameW(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(FileDialogs, TheChooserIsAskedForWhatTheCallerSet) {
    wcscpy(buffer_, L"quintarrow.txt");
    OPENFILENAMEW ofn = request(L"Text\0*.txt\0", kBothRules);
    // A cancel is enough here: what the chooser was asked is recorded whatever the answer.
    platform::testing::scriptFileCancel();
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    const auto& seen = platform::testing::lastFileDialog();
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.owner, owner_);
    EXPECT_EQ(seen.proposedName, L"quintarrow.txt");
    EXPECT_EQ(seen.filterName, L"Text");
    EXPECT_EQ(seen.filterPattern, L"*.txt");
    // 0x0800 (path must exist) | 0x1000 (file must exist): the caller's flags arrive unchanged.
    EXPECT_EQ(seen.flags, DWORD(0x1800));
    EXPECT_TRUE(RecordingBackend::title.empty());  // the platform's own title
}

TEST_F(FileDialogs, TheFilterIndexChoosesAPair) {
    struct Case {
        LPCWSTR list;
        DWORD index;
        const wchar_t* name;
        const wchar_t* pattern;
    };
    // The index counts pairs from 1: in the list Text, *.txt, All, *, index 2 gives All and *.
    // Index 0, or one past the last whole pair such as 7, falls back to the first pair, and a null
    // list gives two empty strings.
    const Case cases[] = {
        {L"All\0*.*\0", 1, L"All", L"*.*"},
        {L"Text\0*.txt\0All\0*\0", 2, L"All", L"*"},
        {L"Text\0*.txt\0All\0*\0", 0, L"Text", L"*.txt"},  // the custom filter is not kept
        {L"Text\0*.txt\0All\0*\0", 7, L"Text", L"*.txt"},
        {L"Text\0*.txt\0Lonely\0", 2, L"Text", L"*.txt"},   // a name without a pattern ends the list
        {nullptr, 1, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        OPENFILENAMEW ofn = request(c.list, kBothRules);
        ofn.nFilterIndex = c.index;
        platform::testing::scriptFileCancel();
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(platform::testing::lastFileDialog().filterName, c.name);
        EXPECT_EQ(platform::testing::lastFileDialog().filterPattern, c.pattern);
    }
}

TEST_F(FileDialogs, ACancelChangesNothing) {
    wcscpy(buffer_, L"before");
    OPENFILENAMEW ofn = request(L"All\0*.*\0", kBothRules);
    platform::testing::scriptFileCancel();
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // FALSE with error 0 is how a caller tells a cancel from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(buffer_, L"before");
}

// The open dialog opens where its last choice was made in this run; only a choice the program
// got moves it, and the save dialog neither uses nor moves it.
TEST_F(FileDialogs, TheOpenDialogOpensInTheFolderOfItsLastChoice) {
    std::filesystem::create_directory(folder_ + "/inner");
    temp_.write("inner/b.bin", "b");
    const std::wstring folder = path("");
    const std::wstring inner = path("/inner");
    struct Step {
        bool save;
        DWORD flags;
        std::wstring answer;   // empty: cancel
        std::wstring opensIn;  // where this dialog was asked to open
    };
    const Step steps[] = {
        {false, kBothRules, path("/abc.txt"), L""},          // the platform's choice before any
        {false, kBothRules, L"", folder},                    // a cancel moves nothing
        {false, kBothRules, path("/inner/missing"), folder},  // nor does a choice that was refused
        {false, OFN_PATHMUSTEXIST, path("/inner/") + std::wstring(300, L'x'), folder},  // nor one too long
        {true, kBothRules, path("/inner/report.txt"), L""},  // the save dialog keeps to itself
        {false, kBothRules, path("/inner/b.bin"), folder},
        {false, kBothRules, L"", inner},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        if (step.answer.empty())
            platform::testing::scriptFileCancel();
        else
            platform::testing::scriptFileChoice(step.answer);
        OPENFILENAMEW ofn = request(L"All\0*.*\0", step.flags);
        buffer_[0] = L'\0';
        if (step.save)
            GetSaveFileNameW(&ofn);
        else
            GetOpenFileNameW(&ofn);
        EXPECT_EQ(platform::testing::lastFileDialog().initialFolder, step.opensIn);
    }
}

TEST_F(FileDialogs, ThePathAndItsTerminatorMustFitTheBuffer) {
    // A name that makes the full path exactly nMaxFile characters long leaves no room for the
    // terminator; one character less fits.
    const std::wstring folder = path("");
    // Takes off the terminator and the slash. For a folder of 20 characters this gives 260 - 1 -
    // 20 - 1 = 238, and the path is 20 + 1 + 238 = 259 long.
    const size_t room = MAX_PATH - 1 - folder.size() - 1;  // characters left for the name
    const std::string longName(room, 'n');
    // Both files are created, so the must-exist rules are met and length is the only ground for a
    // refusal.
    std::ofstream(folder_ + "/" + longName) << "x";
    std::ofstream(folder_ + "/" + longName + "n") << "x";

    wcscpy(buffer_, L"untouched");
    OPENFILENAMEW ofn = request(L"All\0*.*\0", kBothRules);
    const std::wstring tooLong = path("/" + longName + "n");
    // Checks the arithmetic above first: at any other length the test would miss the boundary.
    ASSERT_EQ(tooLong.size(), size_t(MAX_PATH));
    platform::testing::scriptFileChoice(tooLong);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(buffer_, L"untouched");

    const std::wstring justFits = path("/" + longName);
    ASSERT_EQ(justFits.size(), size_t(MAX_PATH - 1));
    platform::testing::scriptFileChoice(justFits);
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(std::wstring(buffer_), justFits);
}

// Far past the buffer, in either dialog: the same refusal, and a new name in the save dialog too.
TEST_F(FileDialogs, APathFarPastTheBufferIsTooLongInBothDialogs) {
    // 402 characters before the folder is even added, well past 260, while each single name stays
    // short enough for the file system.
    const std::string deep = "/" + std::string(200, 'a') + "/" + std::string(200, 'b');
    std::filesystem::create_directories(folder_ + deep);
    // Only the open dialog needs its file to exist. The save case picks new.txt, which is never
    // created.
    std::ofstream(folder_ + deep + "/file.bin") << "x";
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        wcscpy(buffer_, L"untouched");
        OPENFILENAMEW ofn = request(L"All\0*.*\0", kBothRules);
        platform::testing::scriptFileChoice(path(deep + (save ? "/new.txt" : "/file.bin")));
        EXPECT_FALSE(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
        EXPECT_STREQ(buffer_, L"untouched");
    }
}

TEST_F(FileDialogs, MustExistRulesDecideWhichChoicesCount) {
    std::filesystem::create_directory(folder_ + "/sub");
    struct Case {
        bool save;
        DWORD flags;
        std::string name;
        bool accepted;
    };
    // With both flags, opening needs an existing file and saving only an existing folder. When
    // saving, OFN_FILEMUSTEXIST alone still demands the folder, and with no flags even a path in a
    // missing folder counts.
    const Case cases[] = {
        {false, kBothRules, "/abc.txt", true},
        {false, kBothRules, "/missing.txt", false},
        {false, kBothRules, "/nofolder/abc.txt", false},
        {false, kBothRules, "/sub", false},  // a folder is not a file
        {false, OFN_PATHMUSTEXIST, "/missing.txt", true},
        {false, OFN_PATHMUSTEXIST, "/nofolder/abc.txt", false},
        {false, 0, "/nofolder/abc.txt", true},
        // Saving: a new name in an existing folder counts, an existing file too.
        {true, kBothRules, "/new report", true},
        {true, kBothRules, "/abc.txt", true},
        {true, kBothRules, "/nofolder/report.txt", false},
        {true, OFN_FILEMUSTEXIST, "/nofolder/report.txt", false},
        {true, 0, "/nofolder/report.txt", true},
        {true, kBothRules, "/sub/", false},  // no file name at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.save ? " (save)" : " (open)"));
        // An accepted case leaves its path in the buffer. Without this, the next refused case
        // would not find it empty.
        wcscpy(buffer_, L"");
        OPENFILENAMEW ofn = request(L"All\0*.*\0", c.flags);
        platform::testing::scriptFileChoice(path(c.name));
        const BOOL result = c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        EXPECT_EQ(result != FALSE, c.accepted);
        // A choice the rules refuse ends like a cancel, with error 0, so the result and the buffer
        // alone tell the cases apart.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(std::wstring(buffer_), c.accepted ? path(c.name) : std::wstring());
    }
}

TEST_F(FileDialogs, OffsetsNameTheFileAndItsExtension) {
    std::ofstream(folder_ + "/noext") << "x";
    std::ofstream(folder_ + "/trailing.") << "x";
    std::ofstream(folder_ + "/archive.tar.gz") << "x";
    struct Case {
        std::string name;
        std::wstring extension;  // what buffer + nFileExtension points to ("" at the terminator)
        bool atZero;             // nFileExtension is 0 for a name that ends in its dot
    };
    // The extension starts after the last dot, so archive.tar.gz gives gz. A name without a dot
    // points at the terminator, while one ending in its dot gives offset 0.
    const Case cases[] = {{"/abc.txt", L"txt", false}, {"/noext", L"", false}, {"/trailing.", L"", true},
                          {"/archive.tar.gz", L"gz", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OPENFILENAMEW ofn = request(L"All\0*.*\0", kBothRules);
        platform::testing::scriptFileChoice(path(c.name));
        ASSERT_TRUE(GetOpenFileNameW(&ofn));
        // The offset counts from the start of the buffer; the + 1 skips the slash between folder
        // and name.
        EXPECT_EQ(std::wstring(buffer_ + ofn.nFileOffset), path(c.name).substr(folder_.size() + 1));
        if (c.atZero)
            EXPECT_EQ(ofn.nFileExtension, 0);
        else
            EXPECT_EQ(std::wstring(buffer_ + ofn.nFileExtension), c.extension);
    }
}

TEST_F(FileDialogs, TheOwnerTakesNoInputWhileTheChooserRuns) {
    OPENFILENAMEW ofn = request(L"All\0*.*\0", kBothRules);
    // Set to the opposite of what is expected, so the false below has to have been written during
    // the dialog.
    RecordingBackend::ownerEnabledDuringDialog = true;
    platform::testing::scriptFileChoice(path("/abc.txt"));
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_FALSE(RecordingBackend::ownerEnabledDuringDialog);
    EXPECT_TRUE(IsWindowEnabled(owner_));

    // An owner that was already disabled stays so.
    EnableWindow(owner_, FALSE);
    platform::testing::scriptFileCancel();
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_FALSE(IsWindowEnabled(owner_));
}

TEST_F(FileDialogs, AFailingDialogReportsItsError) {
    OPENFILENAMEW ofn = request(L"Text\0*.txt\0", kBothRules);
    // The fault is tied to the function's name and carries the error the caller is to see. The
    // choice scripted next is valid, so only the fault can make the call fail.
    platform::testing::failNext("GetSaveFileNameW", CDERR_DIALOGFAILURE);
    platform::testing::scriptFileChoice(path("/report.txt"));
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_DIALOGFAILURE));
    // The failure comes before the chooser is run.
    EXPECT_EQ(platform::testing::lastFileDialog().count, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Installed once for all tests, around the null backend whose script answers the choosers. The
    // view takes ownership of it.
    view::install(std::make_unique<RecordingBackend>(view::makeNullBackend()));
    return RUN_ALL_TESTS();
}
