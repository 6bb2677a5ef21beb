// Controls as windows of their classes: what CreateWindowExW sends and how it finds a class, the
// dialog's controls made through it, the progress bar class and the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "support.h"
#include "testing.h"
#include "user32/model.h"

namespace {

// Checks the window model by making child windows in a dialog built from the IDD_ABOUT template,
// by building further dialogs and by calling the clipboard functions. A recorder procedure writes
// each message it gets into globals and takes its answers to the two creation messages from other
// globals, so a test sets the answers first, then makes the window, then reads the record. Before
// each test the fixture resets the program, clears the record, sets answers that accept creation
// and makes the dialog that owns the test's controls.
std::vector<UINT> g_seen;
// 0 lets creation go on; -1 makes CreateWindowExW fail and return null.
LRESULT g_createAnswer = 0;
BOOL g_ncCreateAnswer = TRUE;
std::wstring g_createName;
LPVOID g_createParam = nullptr;

// Notes a message before answering it, so a refused one is on record too. An accepted WM_NCCREATE
// goes on to DefWindowProcW, which stores the caption as the window's text; WM_CREATE is answered
// here and does not get that far.
LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_NCCREATE) {
        // The creation data lasts only as long as the message, so the name is copied. A window may
        // be made without a name, and a std::wstring cannot be built from null.
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        g_createName = cs->lpszName != nullptr ? cs->lpszName : L"";
        g_createParam = cs->lpCreateParams;
        if (!g_ncCreateAnswer) return FALSE;
    }
    if (message == WM_CREATE) return g_createAnswer;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        qtest::resetProgram();
        g_seen.clear();
        g_createAnswer = 0;
        g_ncCreateAnswer = TRUE;
        // A static local is set once per process: registering the class again would fail as a
        // duplicate. Later tests reuse the result, so the class has to outlive resetProgram.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = RecorderProc;
            wc.lpszClassName = L"QuintarrowRecorder";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        dialog_ = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_ABOUT), nullptr, PlainProc, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override { qtest::resetProgram(); }

    // For a WS_CHILD window the menu argument carries the control id, widened to pointer size
    // before the cast. Tests that look a control up with GetDlgItem pass an id of their own.
    HWND child(LPCWSTR cls, int id = 7, DWORD style = WS_VISIBLE, LPVOID param = nullptr) {
        return CreateWindowExW(0, cls, L"caption", WS_CHILD | style, 1, 2, 30, 40, dialog_,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), user32::moduleInstance(), param);
    }

    HWND dialog_ = nullptr;
};

TEST_F(Controls, CreationSendsNcCreateThenCreateWithTheCreationData) {
    int param = 0;
    HWND h = child(L"QuintarrowRecorder", 42, WS_VISIBLE, &param);
    ASSERT_NE(h, nullptr);
    // Stops here when the record is too short to index. More messages may follow the first two, so
    // the exact number is left open.
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], UINT(WM_NCCREATE));
    EXPECT_EQ(g_seen[1], UINT(WM_CREATE));
    EXPECT_EQ(g_createName, L"caption");
    EXPECT_EQ(g_createParam, &param);
    EXPECT_EQ(GetDlgItem(dialog_, 42), h);
    EXPECT_EQ(GetParent(h), dialog_);
    // A child with WS_VISIBLE counts as visible only while its parents are, so the check asks for
    // it only if the dialog itself is shown.
    EXPECT_TRUE(IsWindowVisible(h) || !IsWindowVisible(dialog_));
    WCHAR text[32];
    GetWindowTextW(h, text, 32);
    EXPECT_STREQ(text, L"caption");  // DefWindowProcW took it on WM_NCCREATE
}

TEST_F(Controls, AProcedureThatRefusesCreationFailsIt) {
    // Both answers are set in both rounds, because the first round leaves WM_NCCREATE refused and
    // the second needs it accepted to reach WM_CREATE.
    for (const bool refuseNc : {true, false}) {
        SCOPED_TRACE(refuseNc ? "WM_NCCREATE gives FALSE" : "WM_CREATE gives -1");
        g_seen.clear();
        g_ncCreateAnswer = refuseNc ? FALSE : TRUE;
        g_createAnswer = refuseNc ? 0 : -1;
        EXPECT_EQ(child(L"QuintarrowRecorder", 43), nullptr);
        EXPECT_EQ(GetDlgItem(dialog_, 43), nullptr);
        // A window that got WM_NCCREATE is destroyed as usual: WM_NCDESTROY is the last it hears.
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen.back(), UINT(WM_NCDESTROY));
    }
}

TEST_F(Controls, ClassNamesFoldInCaseAndTemplateAtomsNameThePredefinedClasses) {
    struct Row {
        LPCWSTR name;
        user32::Kind kind;
    };
    // An atom is a small number carried in the pointer, not a string to read, so failures below
    // print the id instead of the name.
    const Row rows[] = {
        {L"edit", user32::Kind::Edit},
        {L"BUTTON", user32::Kind::Button},
        {L"sTaTiC", user32::Kind::Static},
        {L"MSCTLS_PROGRESS32", user32::Kind::Progress},
        {MAKEINTRESOURCEW(0x80), user32::Kind::Button},
        {MAKEINTRESOURCEW(0x81), user32::Kind::Edit},
        {MAKEINTRESOURCEW(0x82), user32::Kind::Static},
        {L"quintarrowrecorder", user32::Kind::Frame},
    };
    // Incremented before use, so the eight rows get ids 101 to 108. The class name check after the
    // loop looks up 108, the recorder in the last row; a row added or moved changes that number.
    int id = 100;
    for (const Row& r : rows) {
        HWND h = child(r.name, ++id);
        ASSERT_NE(h, nullptr) << id;
        EXPECT_EQ(user32::find(h)->kind, r.kind) << id;
    }
    WCHAR name[64];
    GetClassNameW(GetDlgItem(dialog_, 108), name, 64);
    EXPECT_STREQ(name, L"QuintarrowRecorder");  // as registered

    // The cast gives the list one element type. The error is cleared in each round so that the
    // code from the round before cannot pass for this one's.
    for (LPCWSTR unknown : {L"NoSuchClass", L"", static_cast<LPCWSTR>(MAKEINTRESOURCEW(0x86))}) {
        SetLastError(0);
        EXPECT_EQ(child(unknown), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    }
    WNDCLASSEXW again{};
    again.cbSize = sizeof again;
    again.lpfnWndProc = RecorderProc;
    again.lpszClassName = L"Edit";
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(Controls, ATemplatesControlsAreWindowsOfTheirClassesWithTheDialogsFont) {
    HWND main = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, PlainProc, 0);
    ASSERT_NE(main, nullptr);
    const user32::Window* d = user32::find(main);
    const user32::Font* font = user32::fontOf(reinterpret_cast<HFONT>(SendMessageW(main, WM_GETFONT, 0, 0)));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face, d->fontFace);
    EXPECT_EQ(font->pointSize, d->fontPointSize);
    // Comparing handles asks for more than an equal face and size: the controls share the dialog's
    // own font object.
    for (HWND c : d->children) {
        EXPECT_EQ(SendMessageW(c, WM_GETFONT, 0, 0), SendMessageW(main, WM_GETFONT, 0, 0));
        WCHAR cls[16];
        GetClassNameW(c, cls, 16);
        const std::wstring name(cls);
        EXPECT_TRUE(name == L"Button" || name == L"Edit" || name == L"Static") << std::string(name.begin(), name.end());
    }
    // The banner is a picture static as large as its bitmap.
    bool banner = false;
    // SS_BITMAP is a value within the type bits, not a flag, so the whole type is compared.
    // Testing its bits alone would match other kinds of static.
    for (HWND c : d->children)
        if (const user32::Window* w = user32::find(c); (w->style & SS_TYPEMASK) == SS_BITMAP) {
            banner = true;
            EXPECT_NE(w->bitmapId, 0);
            EXPECT_EQ(w->rect.right - w->rect.left, 440);
            EXPECT_EQ(w->rect.bottom - w->rect.top, 103);
            EXPECT_EQ(w->text, L"");
        }
    // Without the flag a template with no picture would pass, as the checks in the loop would not
    // run.
    EXPECT_TRUE(banner);
}

TEST_F(Controls, AControlThatCannotBeMadeFailsItsDialog) {
    // The fixture's dialog may be among these, so the test compares counts: a dialog that fails
    // half-made must leave no window behind.
    const size_t before = user32::topLevelWindows().size();
    platform::testing::failNext("CreateWindowExW", ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, PlainProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(user32::topLevelWindows().size(), before);
    platform::testing::failNext("CreateWindowExW", ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(DialogBoxParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_ABOUT), dialog_, PlainProc, 0),
              INT_PTR(-1));
    // A modal dialog disables its owner while it runs. If creation fails, the owner must be
    // enabled again or it would take no more input.
    EXPECT_TRUE(IsWindowEnabled(dialog_));
}

TEST_F(Controls, AProgressBarKeepsItsPositionInItsRange) {
    HWND bar = child(PROGRESS_CLASSW, 50);
    ASSERT_NE(bar, nullptr);
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 100);
    struct Row {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;  // what the message gives back
        int pos;         // PBM_GETPOS afterwards
    };
    // The rows form one sequence, each starting from the position the row before left. Position
    // messages give back the old position: PBM_DELTAPOS by 25 at 30 returns 30 and leaves 55. The
    // -5 arrives as a huge unsigned WPARAM and must be read as signed to stop at 0 and not at the
    // top. In the last row 18 + 4 = 22 is 2 past the high end of 20, so the bar goes on from 10 +
    // 2 = 12.
    const Row rows[] = {
        {PBM_SETPOS, 30, 0, 0, 30},
        {PBM_DELTAPOS, 25, 0, 30, 55},
        {PBM_SETPOS, 500, 0, 55, 100},                            // kept in the range
        {PBM_SETRANGE32, 0, 1000, MAKELONG(0, 100), 100},         // the old range comes back
        {PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
        {PBM_SETRANGE, 0, MAKELPARAM(10, 20), MAKELONG(0, 1000), 10},  // the position moves into the new range
        {PBM_DELTAPOS, static_cast<WPARAM>(-3), 0, 10, 10},
        {PBM_SETSTEP, 4, 0, 10, 10},
        {PBM_STEPIT, 0, 0, 10, 14},
        {PBM_STEPIT, 0, 0, 14, 18},
        {PBM_STEPIT, 0, 0, 18, 12},                               // past the end it starts again
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(SendMessageW(bar, r.message, r.wParam, r.lParam), r.result) << "row " << i;
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), r.pos) << "row " << i;
    }
    // FALSE asks for the high limit, and no structure has to be passed to get it.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 20);
}

TEST_F(Controls, TheClipboardIsOpenedByOneWindowAtATime) {
    HWND other = child(L"Static", 60);
    // Used for the calls that are refused. A refused block stays with the caller, so it can be
    // offered twice and is freed at the end.
    HGLOBAL spare = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, spare), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(dialog_));
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // emptied
    const std::wstring text = L"\u00e9 text";
    HGLOBAL data = GlobalAlloc(GHND, (text.size() + 1) * sizeof(WCHAR));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GlobalSize(data), (text.size() + 1) * sizeof(WCHAR));
    wcscpy(static_cast<WCHAR*>(GlobalLock(data)), text.c_str());
    GlobalUnlock(data);
    // Once accepted, the block belongs to the clipboard, so the test does not free it.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, data), data);
    EXPECT_EQ(SetClipboardData(CF_TEXT, spare), nullptr);  // text is wide here
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(other));
    HANDLE got = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(got, nullptr);
    // The text is copied out while the block is locked; the block stays the clipboard's.
    EXPECT_EQ(std::wstring(static_cast<const WCHAR*>(GlobalLock(got))), text);
    GlobalUnlock(got);
    EXPECT_TRUE(CloseClipboard());
    // GlobalFree gives null on success and the handle on failure, so this also shows that the
    // refused calls did not take the block.
    EXPECT_EQ(GlobalFree(spare), nullptr);
    EXPECT_EQ(GlobalFree(spare), spare);  // no longer a block
}

}  // namespace
