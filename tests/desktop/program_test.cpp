// The program started with a command line, its main dialog's keys, and files dropped on it,
// driven through the window model on the null view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "common/seams.h"
#include "state/globals.h"
#include "kernel32/cmdline.h"
#include "resources/resource.h"
#include "support.h"
#include "testing.h"
#include "user32/drops.h"
#include "user32/input.h"
#include "user32/model.h"

namespace {

using Step = std::function<void()>;
const std::wstring kMd5OfAbc = L"900150983cd24fb0d6963f7d28e17f72";

// Runs wWinMain with the given arguments after the program's name; each wait for input plays
// the next step. Running out of steps fails the test and ends the program with code 99.
int runWith(const std::vector<std::string>& args, std::deque<Step> steps) {
    qtest::resetProgram();
    platform::testing::clearMessageBoxes();
    std::vector<const char*> argv = {"quintarrow"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    kernel32::setCommandLine(kernel32::buildCommandLine(static_cast<int>(argv.size()), argv.data()));
    qtest::playSteps(std::move(steps));
    return wWinMain(user32::moduleInstance(), nullptr, kernel32::argumentsOfCommandLine(), SW_SHOWNORMAL);
}

std::wstring field(int id) { return qtest::itemText(g_mainDialog, id); }
void exitProgram() { user32::input::click(GetDlgItem(g_mainDialog, IDCANCEL)); }

HWND openModal() {
    for (HWND h : user32::topLevelWindows())
        if (const user32::Window* w = user32::find(h); w != nullptr && w->modal && w->owner == g_mainDialog) return h;
    return nullptr;
}

// Moves into a folder for the time of a test, and back.
class InFolder {
public:
    explicit InFolder(const std::string& path) {
        EXPECT_NE(getcwd(saved_, sizeof saved_), nullptr);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(saved_), 0); }

private:
    char saved_[4096] = {};
};

TEST(CommandLineStart, OptionsEndTheProgramBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"--version"}, 0},       {{"--help"}, 0},      {{"-h"}, 0},
        {{"--bogus"}, 2},         {{"-x", "f"}, 2},     {{"a", "b"}, 2},
        {{"--", "a", "b"}, 2},    {{"a", "--version"}, 0},
    };
    for (const Case& c : cases) {
        const int code = runWith(c.args, {});
        EXPECT_EQ(code, c.code) << c.args[0];
        EXPECT_TRUE(user32::topLevelWindows().empty()) << c.args[0];
        EXPECT_EQ(g_mainDialog, nullptr);
    }
}

TEST(CommandLineStart, AnalysesTheNamedFileByItsFullPath) {
    qtest::TempDir dir;
    InFolder inside(dir.path());
    // Names a shell would pass whole: quotes, backslashes, blanks, bytes that are not UTF-8, and
    // one that looks like an option after "--".
    const std::vector<std::vector<std::string>> cases = {
        {"plain.bin"}, {"with \"quotes\".bin"}, {"back\\slash\\"}, {"two  blanks"}, {"\xff\xfe.bin"}, {"--", "-dash"},
    };
    for (const auto& args : cases) {
        const std::string name = args.back();
        dir.write(name, "abc");
        const int code = runWith(args, {[&] {
                                     EXPECT_EQ(field(IDC_PATH), qtest::wide(dir.file(name))) << name;
                                     EXPECT_EQ(field(IDC_MD5), kMd5OfAbc) << name;
                                     EXPECT_EQ(field(IDC_SIZE), L"3 bytes.") << name;
                                     EXPECT_TRUE(platform::testing::messageBoxes().empty()) << name;
                                     exitProgram();
                                 }});
        EXPECT_EQ(code, 0) << name;
    }
}

TEST(CommandLineStart, APathOf260CharactersIsRefusedInAMessageBox) {
    qtest::TempDir dir;
    InFolder inside(dir.path());
    // The full path is exactly 260 characters: one too many for a buffer of MAX_PATH.
    const std::string name(260 - dir.path().size() - 1, 'n');
    const int code = runWith({name}, {[&] {
                                 EXPECT_EQ(field(IDC_PATH), L"");
                                 ASSERT_EQ(platform::testing::messageBoxes().size(), 1u);
                                 const auto& box = platform::testing::messageBoxes()[0];
                                 EXPECT_EQ(box.owner, g_mainDialog);
                                 EXPECT_NE(box.text.find(L"too long"), std::wstring::npos) << qtest::narrow(box.text);
                                 exitProgram();
                             }});
    EXPECT_EQ(code, 0);
}

TEST(MainKeys, EachKeyReachesItsCommand) {
    using user32::input::kControl;
    struct Case {
        const char* name;
        UINT vk;
        unsigned modifiers;
        std::function<void()> before;
        std::function<bool()> reached;  // checked once the key has been handled
    };
    auto modalTitled = [](const wchar_t* title) {
        return [title] {
            HWND m = openModal();
            const bool open = m != nullptr && user32::find(m)->text == title;
            if (m != nullptr) user32::input::closeRequest(m);
            return open;
        };
    };
    const Case cases[] = {
        {"Ctrl+O", 'O', kControl, [] { platform::testing::scriptFileCancel(); },
         [] { return platform::testing::lastFileDialog().count == 1 && !platform::testing::lastFileDialog().save; }},
        {"Ctrl+S", 'S', kControl, [] { platform::testing::scriptFileCancel(); },
         [] { return platform::testing::lastFileDialog().count == 1 && platform::testing::lastFileDialog().save; }},
        {"Ctrl+L", 'L', kControl, [] { platform::testing::failNext("ShellExecuteW", ERROR_ACCESS_DENIED); },
         [] { return !platform::seams::fails("ShellExecuteW"); }},  // the opener was asked, and used the fault
        {"Ctrl+D", 'D', kControl, [] {}, modalTitled(L"Quintarrow - File Details")},
        {"F1", VK_F1, 0, [] {}, modalTitled(L"About Quintarrow")},
    };
    for (const Case& c : cases) {
        bool reached = false;
        const int code = runWith({}, {[&] {
                                          c.before();
                                          // Typed in the path field, which takes nothing of it.
                                          user32::input::focusIn(GetDlgItem(g_mainDialog, IDC_PATH));
                                          user32::input::key(g_mainDialog, c.vk, c.modifiers, 0, true);
                                          user32::input::key(g_mainDialog, c.vk, c.modifiers, 0, false);
                                      },
                                      [&] {
                                          reached = c.reached();
                                          EXPECT_EQ(field(IDC_PATH), L"") << c.name;
                                      },
                                      [&] { exitProgram(); }});
        EXPECT_TRUE(reached) << c.name;
        EXPECT_EQ(code, 0) << c.name;
        platform::testing::clearFaults();
    }
    // Ctrl+Q is Exit; Q alone, or with Shift as well, is not.
    const int code = runWith({}, {[] {
                                      user32::input::key(g_mainDialog, 'Q', 0, L'q', true);
                                      user32::input::key(g_mainDialog, 'Q', kControl | user32::input::kShift, 0, true);
                                  },
                                  [] {
                                      EXPECT_TRUE(IsWindowVisible(g_mainDialog));
                                      user32::input::key(g_mainDialog, 'Q', kControl, 0, true);
                                  }});
    EXPECT_EQ(code, 0);
}

TEST(Drops, TheFirstFileDroppedAnywhereOnTheMainDialogIsAnalysed) {
    qtest::TempDir dir;
    const std::string first = dir.write("first.txt", "abc");
    const std::string second = dir.write("second.txt", "other");
    const int code = runWith({}, {[&] {
                                      // On the path field, which does not take files itself: its dialog does.
                                      EXPECT_TRUE(user32::dropFiles(GetDlgItem(g_mainDialog, IDC_PATH),
                                                                     {qtest::wide(first), qtest::wide(second)}));
                                  },
                                  [&] {
                                      EXPECT_EQ(field(IDC_PATH), qtest::wide(first));
                                      EXPECT_EQ(field(IDC_MD5), kMd5OfAbc);
                                      // Nothing to drop, or a window that takes no files: nothing posted.
                                      EXPECT_FALSE(user32::dropFiles(g_mainDialog, {}));
                                      user32::input::click(GetDlgItem(g_mainDialog, IDC_ABOUT));
                                  },
                                  [&] {
                                      HWND about = openModal();
                                      ASSERT_NE(about, nullptr);
                                      EXPECT_EQ(user32::dropTarget(about), nullptr);
                                      // The main dialog is disabled under its modal box.
                                      EXPECT_FALSE(user32::dropFiles(g_mainDialog, {qtest::wide(second)}));
                                      user32::input::closeRequest(about);
                                  },
                                  [&] {
                                      EXPECT_EQ(field(IDC_PATH), qtest::wide(first));
                                      exitProgram();
                                  }});
    EXPECT_EQ(code, 0);
}

TEST(Drops, QueriesFollowTheShellsRules) {
    qtest::resetProgram();
    HWND dialog = qtest::createMainDialog();
    ASSERT_TRUE(user32::dropFiles(dialog, {L"/a/one", L"/b/two-longer"}));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, dialog);
    auto drop = reinterpret_cast<HDROP>(msg.wParam);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 13u);
    WCHAR small[5];
    EXPECT_EQ(DragQueryFileW(drop, 1, small, 5), 4u);
    EXPECT_STREQ(small, L"/b/t");
    EXPECT_EQ(DragQueryFileW(drop, 2, small, 5), 0u);
    DragFinish(drop);
    // A finished drop is no longer one.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    DragFinish(drop);
    // A long name dropped is refused as the picker refuses it, in words.
    platform::testing::clearMessageBoxes();
    ASSERT_TRUE(user32::dropFiles(dialog, {L"/" + std::wstring(300, L'x')}));
    qtest::pump();
    ASSERT_EQ(platform::testing::messageBoxes().size(), 1u);
    EXPECT_EQ(platform::testing::messageBoxes()[0].owner, dialog);
    EXPECT_EQ(qtest::itemText(dialog, IDC_PATH), L"");
}

}  // namespace
