// Start-up, the message loop, the main dialog's commands and the About box, driven through the
// window model on the null view as a person's input would drive them.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "app/app.h"
#include "state/globals.h"
#include "resources/resource.h"
#include "support.h"
#include "testing.h"
#include "user32/input.h"
#include "user32/model.h"

namespace {

using Step = std::function<void()>;

// Runs the program's wWinMain; each time it waits for input, the next step plays the person's
// part. Running out of steps fails the test and ends the program with code 99.
int runProgram(std::deque<Step> steps, int show = SW_SHOWNORMAL) {
    // The steps are handed over first, because wWinMain does not return until the message loop has
    // ended.
    qtest::playSteps(std::move(steps));
    // wWinMain takes a pointer to writable text, so a string literal cannot be passed directly; an
    // array can.
    static WCHAR commandLine[] = L"";
    return wWinMain(user32::moduleInstance(), nullptr, commandLine, show);
}

// Reads g_mainDialog at the moment of the call, so it is of use only once the main dialog has been
// created.
HWND control(int id) { return GetDlgItem(g_mainDialog, id); }

void clickMain(int id) { user32::input::click(control(id)); }

// Strikes and releases one key. The character goes with the key-down only, so it is typed once; a
// ch of 0 is a key that brings no character. The modifiers are the same for both halves.
void press(HWND top, UINT vk, unsigned modifiers = 0, wchar_t ch = 0) {
    user32::input::key(top, vk, modifiers, ch, true);
    user32::input::key(top, vk, modifiers, 0, false);
}

// The one dialog owned by the main dialog, if a modal one is open.
HWND openModal() {
    // Both conditions matter: a modal dialog owned by the hidden frame is passed over, so the
    // Frame test does its own search. A null result is also how the tests show that no box is
    // open.
    for (HWND h : user32::topLevelWindows())
        if (const user32::Window* w = user32::find(h); w != nullptr && w->modal && w->owner == g_mainDialog) return h;
    return nullptr;
}

const int kResultFields[] = {IDC_MD5, IDC_SIZE, IDC_EXT, IDC_SHA1, IDC_SHA256, IDC_SHA384, IDC_SHA512,
                             IDC_ENTROPY, IDC_CRC32};

TEST(StartUp, ShowsTheMainDialogWithEmptyFieldsAndTheFocusOnExit) {
    // Declared outside the step so that the handle can still be checked after the program has
    // ended.
    HWND frame = nullptr;
    const int code = runProgram({[&] {
        const user32::Window* d = user32::find(g_mainDialog);
        // A failed ASSERT returns from this lambda only, not from the test. The Exit click at the
        // end is then skipped, the steps run out, and the exit code becomes 99 instead of 0.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text, L"Free Quintarrow");
        EXPECT_TRUE(d->visible);
        EXPECT_EQ(d->owner, nullptr);  // a top-level window of its own, with its own taskbar entry
        EXPECT_EQ(d->children.size(), 34u);  // 27, the verdict line and six marks
        EXPECT_EQ(qtest::itemText(g_mainDialog, IDC_VERDICT), L"");
        for (int id : {IDC_MARK_MD5, IDC_MARK_SHA1, IDC_MARK_SHA256, IDC_MARK_SHA384, IDC_MARK_SHA512, IDC_MARK_CRC32}) {
            // Existence is checked first, because IsWindowVisible is also false for a missing
            // control and the next line would pass for the wrong reason.
            ASSERT_NE(GetDlgItem(g_mainDialog, id), nullptr) << id;
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(g_mainDialog, id))) << id;
        }
        EXPECT_EQ(GetFocus(), control(IDCANCEL));
        for (int id : kResultFields) EXPECT_EQ(qtest::itemText(g_mainDialog, id), L"") << id;
        EXPECT_EQ(qtest::itemText(g_mainDialog, IDC_PATH), L"");

        // The frame window exists, hidden, and is never shown.
        for (HWND h : user32::topLevelWindows())
            if (user32::find(h)->kind == user32::Kind::Frame) frame = h;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(user32::find(frame)->text, L"Quintarrow");
        EXPECT_EQ(user32::find(frame)->className, L"QUINTARROW");
        EXPECT_FALSE(IsWindowVisible(frame));
        // Some step has to end the program; this click lets wWinMain return 0 for the check below.
        clickMain(IDCANCEL);
    }});
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindowVisible(g_mainDialog));  // Exit hides the dialog; the process takes it away
    EXPECT_FALSE(IsWindowVisible(frame));
}

TEST(StartUp, TheStartingShowStateReachesTheMainDialogOnly) {
    // The exit code is ignored here; only the show state handed to wWinMain is of interest, and it
    // must arrive at the dialog unchanged.
    runProgram({[] {
                    EXPECT_EQ(user32::find(g_mainDialog)->showState, SW_SHOWMINIMIZED);
                    clickMain(IDCANCEL);
                }},
               SW_SHOWMINIMIZED);
}

TEST(StartUp, EndsWithExitCodeZeroWhenAWindowCannotBeCreated) {
    // Each round makes one of the two creation calls fail, so both ways out of start-up are
    // walked.
    for (const char* function : {"CreateWindowExW", "CreateDialogParamW"}) {
        // The reset comes before the failure is set up, so the second round starts from a fresh
        // program with nothing left from the first.
        qtest::resetProgram();
        platform::testing::failNext(function, ERROR_NOT_ENOUGH_MEMORY);
        // Reached only if the program waits for input in spite of the failure. It reports that and
        // posts a quit message, so a wrong run ends with 99 instead of waiting for ever.
        platform::testing::setIdleHandler([] {
            ADD_FAILURE() << "the loop ran";
            PostQuitMessage(99);
        });
        static WCHAR commandLine[] = L"";
        EXPECT_EQ(wWinMain(user32::moduleInstance(), nullptr, commandLine, SW_SHOWNORMAL), 0) << function;
        // A window made before the failure may still exist, but none may be showing.
        for (HWND h : user32::topLevelWindows()) EXPECT_FALSE(IsWindowVisible(h)) << function;
    }
}

TEST(Ending, ExitCloseBoxAndAltF4AllEndWithCodeZero) {
    // The lambdas read g_mainDialog when they are run, not when the table is built, so each acts
    // on the dialog of its own run.
    const std::pair<const char*, Step> ways[] = {
        {"Exit", [] { clickMain(IDCANCEL); }},
        {"close box", [] { user32::input::closeRequest(g_mainDialog); }},
        {"Alt+F4", [] { press(g_mainDialog, VK_F4, user32::input::kAlt); }},
    };
    for (const auto& [name, step] : ways) {
        qtest::resetProgram();
        // One step is all a run gets: a way that fails to end the program leaves it waiting with
        // no steps, and the resulting 99 fails the comparison.
        EXPECT_EQ(runProgram({step}), 0) << name;
    }
}

TEST(Keys, TabEnterAndEscChangeNothingInTheMainDialog) {
    runProgram({[] {
                    // The text stands in for a result, so a key that started or cleared something
                    // would show as a changed field.
                    SetDlgItemTextW(g_mainDialog, IDC_MD5, L"kept");
                    press(g_mainDialog, VK_TAB);
                    press(g_mainDialog, VK_RETURN, 0, L'\r');
                    press(g_mainDialog, VK_ESCAPE, 0, 0x1B);
                },
                [] {
                    // This step runs when the program next waits for input, after the keys struck
                    // above have been taken. In an ordinary dialog Tab would have moved the focus,
                    // Enter pressed a button and Esc closed the window.
                    EXPECT_EQ(GetFocus(), control(IDCANCEL));
                    EXPECT_TRUE(IsWindowVisible(g_mainDialog));
                    EXPECT_EQ(openModal(), nullptr);
                    EXPECT_EQ(qtest::itemText(g_mainDialog, IDC_MD5), L"kept");
                    clickMain(IDCANCEL);
                }});
}

TEST(Keys, AltQuestionMarkAndAltSlashAreConsumedWithoutEffect) {
    runProgram({[] {
                    // Both characters sit on the same key, VK_OEM_2, and differ only by Shift, so
                    // each is struck with its own modifiers.
                    press(g_mainDialog, VK_OEM_2, user32::input::kAlt | user32::input::kShift, L'?');
                    press(g_mainDialog, VK_OEM_2, user32::input::kAlt, L'/');
                },
                [] {
                    // No About box may open here, although the next test shows that the
                    // accelerator table itself does translate both characters.
                    EXPECT_EQ(openModal(), nullptr);
                    EXPECT_TRUE(IsWindowVisible(g_mainDialog));
                    EXPECT_EQ(GetFocus(), control(IDCANCEL));
                    clickMain(IDCANCEL);
                }});
}

TEST(Keys, TheAcceleratorTableTurnsAltQuestionMarkIntoTheAboutCommand) {
    // The dialog is created without running the message loop, so the table is tried directly,
    // apart from what the program does with its messages.
    qtest::createMainDialog();
    HACCEL table = LoadAcceleratorsW(user32::moduleInstance(), MAKEINTRESOURCEW(IDR_FRAME));
    ASSERT_NE(table, nullptr);
    for (wchar_t ch : {L'?', L'/'}) {
        MSG msg{};
        msg.hwnd = control(IDCANCEL);
        msg.message = WM_SYSCHAR;
        msg.wParam = ch;
        // Bit 29 of lParam is the context code, set while Alt is held down. WM_SYSCHAR with this
        // bit is the form in which an Alt character reaches TranslateAcceleratorW.
        msg.lParam = 1L << 29;
        EXPECT_EQ(TranslateAcceleratorW(msg.hwnd, table, &msg), 1) << static_cast<char>(ch);
        msg.message = WM_CHAR;  // the same character without Alt is plain typing
        msg.lParam = 0;
        EXPECT_EQ(TranslateAcceleratorW(msg.hwnd, table, &msg), 0) << static_cast<char>(ch);
    }
}

TEST(Keys, TypingGoesIntoThePathFieldButNotIntoAResultField) {
    runProgram({[] {
                    SetFocus(control(IDC_PATH));
                    // Virtual-key codes of letters are the upper-case ASCII codes, hence the 32
                    // taken off: 'x' is 120 and becomes 88, 'X'. The slash lies below 'a' and is
                    // passed as it is; the text typed comes from ch.
                    for (wchar_t ch : std::wstring(L"/tmp/x")) press(g_mainDialog, ch >= L'a' ? ch - 32 : ch, 0, ch);
                    // Takes the last character off again, so "/tmp/x" ends as "/tmp/".
                    press(g_mainDialog, VK_BACK);
                },
                [] {
                    EXPECT_EQ(qtest::itemText(g_mainDialog, IDC_PATH), L"/tmp/");
                    // The program can still set the text of a result field; only the typing and
                    // the Backspace that follow must leave it alone.
                    SetDlgItemTextW(g_mainDialog, IDC_SHA1, L"result");
                    SetFocus(control(IDC_SHA1));
                    press(g_mainDialog, 'Q', 0, L'q');
                    press(g_mainDialog, VK_BACK);
                },
                [] {
                    EXPECT_EQ(qtest::itemText(g_mainDialog, IDC_SHA1), L"result");
                    clickMain(IDCANCEL);
                }});
}

TEST(About, OpensModalAndClosesByOkEnterEscAndTheCloseBox) {
    // Each closer calls openModal when it is run, so it finds the About box that is open at that
    // time.
    const std::pair<const char*, Step> closers[] = {
        {"OK", [] { user32::input::click(GetDlgItem(openModal(), IDOK)); }},
        {"Enter", [] { press(openModal(), VK_RETURN, 0, L'\r'); }},
        {"Esc", [] { press(openModal(), VK_ESCAPE); }},
        {"close box", [] { user32::input::closeRequest(openModal()); }},
    };
    for (const auto& way : closers) {
        // Named copies: a lambda may not capture a structured binding under Clang 14.
        const char* name = way.first;
        const Step& closer = way.second;
        qtest::resetProgram();
        // Three steps: open the box, inspect and close it, then check the main dialog. They
        // capture by reference, which holds because runProgram returns before this round's name
        // and closer go out of scope.
        const int code = runProgram({[] { clickMain(IDC_ABOUT); },
                                     [&] {
                                         HWND about = openModal();
                                         ASSERT_NE(about, nullptr) << name;
                                         EXPECT_EQ(user32::find(about)->text, L"About Quintarrow");
                                         EXPECT_EQ(GetFocus(), GetDlgItem(about, IDOK));
                                         EXPECT_FALSE(IsWindowEnabled(g_mainDialog));
                                         // The main dialog takes no input meanwhile.
                                         clickMain(IDC_ABOUT);
                                         // If this click or the close request after it got
                                         // through, the program would end and the third step would
                                         // not find the main dialog still in use.
                                         clickMain(IDCANCEL);
                                         user32::input::closeRequest(g_mainDialog);
                                         // The closer comes last, so the box is still open while
                                         // the main dialog is being tried.
                                         closer();
                                     },
                                     [&] {
                                         EXPECT_EQ(openModal(), nullptr) << name;
                                         EXPECT_TRUE(IsWindowEnabled(g_mainDialog)) << name;
                                         EXPECT_TRUE(IsWindowVisible(g_mainDialog)) << name;
                                         EXPECT_EQ(GetFocus(), control(IDCANCEL)) << name;  // back where it was
                                         clickMain(IDCANCEL);
                                     }});
        EXPECT_EQ(code, 0) << name;
    }
}

TEST(About, ClicksStruckBeforeItOpenedDoNotReachTheDisabledMainDialog) {
    // A person clicks About and then File Details before the program takes either click.
    runProgram({[] {
                    // All three inputs are struck within one step, so they are waiting before the
                    // program handles the first. Opening the About box disables the main dialog,
                    // and the Details click and the close request must then have no effect.
                    clickMain(IDC_ABOUT);
                    clickMain(IDC_DETAILS);
                    user32::input::closeRequest(g_mainDialog);
                },
                [] {
                    HWND about = openModal();
                    ASSERT_NE(about, nullptr);
                    EXPECT_EQ(user32::find(about)->text, L"About Quintarrow");
                    user32::input::click(GetDlgItem(about, IDOK));
                },
                [] {
                    EXPECT_EQ(openModal(), nullptr);  // no File Details after the About box
                    EXPECT_TRUE(IsWindowVisible(g_mainDialog));
                    clickMain(IDCANCEL);
                }});
}

TEST(Frame, AboutAndQuitCommandsOfTheHiddenFrame) {
    HWND frame = nullptr;
    const int code = runProgram({[&] {
                                     for (HWND h : user32::topLevelWindows())
                                         if (user32::find(h)->kind == user32::Kind::Frame) frame = h;
                                     // Posted, not sent: the loop takes the command after this
                                     // step has returned. Sending it would open the modal box
                                     // inside the step itself.
                                     PostMessageW(frame, WM_COMMAND, IDM_SHOW_ABOUT, 0);
                                 },
                                 [&] {
                                     // The box belongs to the frame here, so openModal, which
                                     // looks for the main dialog's boxes, would not find it.
                                     HWND about = nullptr;
                                     for (HWND h : user32::topLevelWindows())
                                         if (user32::find(h)->modal) about = h;
                                     ASSERT_NE(about, nullptr);
                                     EXPECT_EQ(user32::find(about)->owner, frame);
                                     user32::input::click(GetDlgItem(about, IDOK));
                                     // No third step follows, so this command must end the
                                     // program; if it waited for more input it would end with 99.
                                     PostMessageW(frame, WM_COMMAND, IDM_QUIT, 0);
                                 }});
    EXPECT_EQ(code, 0);
    // Quitting this way destroys the frame, so its old handle must no longer name a window.
    EXPECT_FALSE(IsWindow(frame));
}

TEST(Commands, DetailsCopiesThePathFieldIntoTheSelectedPath) {
    runProgram({[] {
                    // The path is put straight into the field, so g_selectedPath can only get this
                    // text from the command reading the field.
                    SetDlgItemTextW(g_mainDialog, IDC_PATH, L"typed by hand");
                    clickMain(IDC_DETAILS);
                },
                [] {
                    EXPECT_STREQ(g_selectedPath, L"typed by hand");
                    ASSERT_NE(openModal(), nullptr);
                    EXPECT_EQ(user32::find(openModal())->text, L"Quintarrow - File Details");
                    press(openModal(), VK_ESCAPE);
                },
                [] {
                    // Checked again after the box has closed, so that closing it is known not to
                    // clear or replace the path.
                    EXPECT_STREQ(g_selectedPath, L"typed by hand");
                    clickMain(IDCANCEL);
                }});
}

TEST(Keys, TheKeyStateIsThatOfTheKeyBeingHandled) {
    // Ctrl+A struck and released before the program takes any of it: the A still comes with Ctrl.
    HWND dlg = qtest::createMainDialog();
    // The modifiers argument is the state that goes with each event: Ctrl counts as held in its
    // own key-down, and no longer in its key-up, which passes 0.
    user32::input::key(dlg, VK_CONTROL, user32::input::kControl, 0, true);
    user32::input::key(dlg, 'A', user32::input::kControl, 0, true);
    user32::input::key(dlg, 'A', user32::input::kControl, 0, false);
    user32::input::key(dlg, VK_CONTROL, 0, 0, false);
    // One entry for each message in the order struck: Ctrl down, A down, A up, Ctrl up.
    const bool expectedCtrl[] = {true, true, true, false};
    for (bool ctrl : expectedCtrl) {
        MSG msg;
        // Taking the message off the queue is what moves the key state on, so it must come before
        // GetKeyState. Nothing is translated here, so no character messages come between the four.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        // GetKeyState sets the high bit of a 16-bit signed value while the key is down, so a held
        // key reads as negative.
        EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, ctrl) << msg.wParam;
    }
}

TEST(Model, AWindowThatDestroysItselfWhileGoingGoesOnce) {
    // Static, because a window procedure must be a lambda without captures. It is set to 0
    // separately so that running the test again in the same process starts from a fresh count.
    static int destroys = 0;
    destroys = 0;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = L"SELF DESTROYING";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) ++destroys;
        // Destroys the window from within its own destruction. The nested calls must do nothing;
        // otherwise WM_DESTROY would come again and the count below would pass 1.
        if (message == WM_DESTROY || message == WM_NCDESTROY) DestroyWindow(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"SELF DESTROYING", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                user32::moduleInstance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Model, DialogUnitsBecomePixelsByTheFontsBaseUnits) {
    HWND dlg = qtest::createMainDialog();
    // The null view reports the original's base units, 6 x 13.
    RECT client;
    GetClientRect(dlg, &client);
    // The integer division gives 1854 / 4 = 463, and the 1 added makes up the rounding to 464.
    EXPECT_EQ(client.right, 309 * 6 / 4 + 1);  // 463.5 rounds to 464
    EXPECT_EQ(client.bottom, 256 * 13 / 8);     // 416 exactly
    RECT exit;
    GetWindowRect(GetDlgItem(dlg, IDCANCEL), &exit);
    // GetWindowRect gives screen coordinates; they can be compared with plain dialog offsets
    // because the dialog's client area begins at 0, 0 here.
    EXPECT_EQ(exit.left, 369);  // 246 * 6 / 4
    EXPECT_EQ(exit.top, 379);   // 233 * 13 / 8 = 378.6
    // The banner takes its bitmap's size.
    const user32::Window* d = user32::find(dlg);
    // Index 26 is the 27th control in creation order, so a control put in before the banner would
    // shift it and this number would have to change.
    const user32::Window* banner = user32::find(d->children[26]);
    EXPECT_EQ(banner->rect.right - banner->rect.left, 440);
    EXPECT_EQ(banner->rect.bottom - banner->rect.top, 103);
}

TEST(Model, NarrowTextIsUtf8CutWithoutSplittingACharacter) {
    HWND dlg = qtest::createMainDialog();
    SetDlgItemTextW(dlg, IDC_PATH, L"a\u00e9\u20ac");  // 1 + 2 + 3 bytes
    char buffer[8];
    const struct {
        int capacity;
        // The capacity counts the terminator. With 6 there is room for 5 bytes: the first two
        // characters take 3, and the 3-byte third no longer fits. With 3 there is room for 2, so
        // the 2-byte second character is dropped whole and "a" remains.
        const char* expected;
    } cases[] = {{8, "a\xc3\xa9\xe2\x82\xac"}, {6, "a\xc3\xa9"}, {3, "a"}, {2, "a"}, {1, ""}};
    for (const auto& c : cases) {
        // Filled anew for each case, so a missing terminator or text left from the previous case
        // would show in the comparison.
        memset(buffer, 'x', sizeof buffer);
        GetDlgItemTextA(dlg, IDC_PATH, buffer, c.capacity);
        EXPECT_STREQ(buffer, c.expected) << c.capacity;
    }
    WCHAR wide[3];
    // The wide call counts characters, not bytes: 3 is two characters and the terminator.
    GetDlgItemTextW(dlg, IDC_PATH, wide, 3);
    EXPECT_STREQ(wide, L"a\u00e9");
}

TEST(Model, DisabledAttributeBoxesIgnoreClicksAndTabSkipsThem) {
    // Set by hand, because this test creates the dialog itself and does not go through wWinMain.
    g_instance = user32::moduleInstance();
    HWND details = CreateDialogParamW(
        g_instance, MAKEINTRESOURCEW(IDD_DETAILS), nullptr,
        [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
    ASSERT_NE(details, nullptr);
    // Walks the boxes by number, which relies on the identifiers from IDC_ATTR_READONLY to
    // IDC_ATTR_NORMAL being consecutive.
    for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(details, id))) << id;
        user32::input::click(GetDlgItem(details, id));
    }
    // The clicks are only queued until now; they have to be handled before the boxes can be said
    // to have ignored them.
    qtest::pump();
    for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id) EXPECT_EQ(IsDlgButtonChecked(details, id), 0u);
    // OK is the first tab stop; Tab comes back to it past the boxes and the read-only fields.
    EXPECT_EQ(GetFocus(), GetDlgItem(details, IDOK));
    int stops = 0;
    MSG msg{};
    // The test comes after the body because the focus starts on OK, where the loop would otherwise
    // end at once. The limit of 50 ends it if the focus never comes back.
    do {
        // Built afresh each time: one Tab key-down with a repeat count of 1.
        msg = MSG{details, WM_KEYDOWN, VK_TAB, 1, 0, {}};
        IsDialogMessageW(details, &msg);
        ++stops;
        const int id = GetDlgCtrlID(GetFocus());
        EXPECT_TRUE(id < IDC_ATTR_READONLY || id > IDC_ATTR_NORMAL) << id;
    } while (GetFocus() != GetDlgItem(details, IDOK) && stops < 50);
    // Counts presses of Tab: six land on the read-only fields and the seventh is back on OK.
    EXPECT_EQ(stops, 7);  // OK and six read-only fields
}

}  // namespace
