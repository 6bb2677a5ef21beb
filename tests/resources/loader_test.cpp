// What the loader gives from the linked .res is the program's interface as its definition fixes it:
// the three dialog templates control by control, the menu, the accelerators, the strings, the
// banner, the icons, the version record and the manifest. The tables give the identifiers by the
// numbers that the resource script must have, with their names beside them.
#include <gtest/gtest.h>

#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

#include "decoders.h"
#include "user32/internal.h"
#include "user32/resfile.h"

namespace {

// The kinds of control the definition names, each with its class and whole style word.
enum class Kind { Push, DefPush, GroupBox, Label, Banner, PathEdit, Field, AttributeBox, ProgressBar, VerdictLine, Mark };

// The class and style a control in the template must show. The style is the whole word, not a
// minimum: the dialog test compares it for equality, so a surplus bit fails just as a missing one
// does.
struct KindOf {
    const wchar_t* className;
    DWORD style;
};

// Turns a kind into the exact class and style that the dialog test expects. The test then adds the
// row's own extra bits, so a change here alters the expectation for every row of that kind, in all
// the dialogs at once.
KindOf kindOf(Kind k) {
    // Shared by the kinds that start out visible. Mark spells out WS_CHILD alone because
    // WS_VISIBLE must be absent from its style.
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (k) {
        case Kind::Push: return {L"BUTTON", child | BS_PUSHBUTTON | WS_TABSTOP};
        case Kind::DefPush: return {L"BUTTON", child | BS_DEFPUSHBUTTON | WS_TABSTOP};
        case Kind::GroupBox: return {L"BUTTON", child | BS_GROUPBOX};
        case Kind::Label: return {L"STATIC", child | SS_LEFT | WS_GROUP};
        case Kind::Banner: return {L"STATIC", child | SS_BITMAP};
        case Kind::PathEdit: return {L"EDIT", child | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP};
        // Differs from PathEdit only in ES_READONLY. It keeps WS_TABSTOP, so the read-only fields
        // are still reached with Tab and must be listed in a dialog's tab order.
        case Kind::Field: return {L"EDIT", child | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP};
        // Carries both WS_TABSTOP and WS_DISABLED. The disabled bit keeps these boxes out of the
        // tab order that the test collects, which is why the details dialog's list ends at 1010
        // and has none of 1014 to 1021.
        case Kind::AttributeBox: return {L"BUTTON", child | BS_AUTOCHECKBOX | WS_DISABLED | WS_TABSTOP};
        case Kind::ProgressBar: return {L"msctls_progress32", child | WS_BORDER};
        case Kind::VerdictLine: return {L"STATIC", child | SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS};
        // Hidden until there is a verdict for the row.
        case Kind::Mark: return {L"STATIC", WS_CHILD | SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL};
    }
    // Reached only by a value without a case above. The empty class name then fails to match that
    // of any control whose class is named.
    return {L"", 0};
}

// One expected control. Rows are matched to the template by position, because many controls share
// the identifier -1 and could not be told apart by number.
struct Want {
    int id;
    Kind kind;
    const wchar_t* caption;  // null: the banner (bitmap 131) or a text the implementer chooses
    // In dialog units, not pixels, which scale with the dialog's font. With base units of 6 by 13
    // pixels, the banner's 293 by 63 units come to about 440 by 102 pixels, close to the 440 by
    // 103 of the bitmap.
    short x, y, cx, cy;
    // Bits or'ed onto the kind's style for this one control. The OK button of the About dialog,
    // for example, is a DefPush with WS_GROUP added.
    DWORD alsoStyle = 0;
};

// One expected dialog: the header fields that differ between dialogs, then its controls in
// template order. Header fields that are alike in all of them are written out in the test itself.
struct WantDialog {
    WORD id;
    const wchar_t* caption;
    short cx, cy;
    WORD weight;
    std::vector<Want> controls;
    std::vector<int> tabOrder;  // identifiers of the enabled tab stops, in order
    DWORD alsoStyle = 0;        // beyond the style every dialog has
};

// The expected dialogs, built on the first call and kept for the rest of the run, so references
// into the list stay valid. Its length is also the number of dialogs the image may hold: a dialog
// added to the script needs a row here, or the count at the end of the dialog test fails.
const std::vector<WantDialog>& definition() {
    // Dialogs are looked up by number, so their order here is free. The order of the controls
    // within a dialog is not: it must be that of the template, which also decides the order in
    // which Tab visits them.
    static const std::vector<WantDialog> dialogs = {
        {129 /* IDD_MAIN */, L"Free Quintarrow", 309, 256, 400,
         {{2, Kind::Push, L"Exit", 246, 233, 50, 12},
          {1000, Kind::Push, L"Select", 246, 92, 50, 12},
          {1001, Kind::PathEdit, L"", 15, 92, 220, 12},
          {-1, Kind::GroupBox, L"File To Hash: ", 7, 80, 295, 169},
          {1002, Kind::Push, L"About", 187, 233, 50, 12},
          {1003, Kind::Push, L"Save As...", 128, 233, 50, 12},
          {-1, Kind::Label, L"MD5:", 16, 143, 18, 8},
          {-1, Kind::Label, L"SHA1:", 16, 161, 21, 8},
          {-1, Kind::Label, L"Entropy:", 171, 123, 29, 8},
          {1004, Kind::Push, L"Check Online", 69, 233, 50, 12},
          {-1, Kind::Label, L"SHA384:", 16, 197, 29, 8},
          {-1, Kind::Label, L"SHA512:", 16, 215, 29, 8},
          {-1, Kind::Label, L"SHA256:", 16, 179, 29, 8},
          {1005, Kind::Push, L"File Details", 10, 233, 50, 12},
          {-1, Kind::Label, L"File Size:", 17, 109, 29, 8},
          {-1, Kind::Label, L"File Ext:", 170, 109, 27, 8},
          {-1, Kind::Label, L"CRC32: ", 17, 124, 28, 8},
          {1006, Kind::Field, L"", 49, 143, 237, 12},
          {1007, Kind::Field, L"", 50, 109, 92, 12},
          {1008, Kind::Field, L"", 207, 109, 88, 12},
          {1009, Kind::Field, L"", 49, 161, 237, 12},
          {1010, Kind::Field, L"", 49, 179, 237, 12},
          {1011, Kind::Field, L"", 49, 197, 237, 12},
          {1012, Kind::Field, L"", 49, 215, 237, 12},
          {1013, Kind::Field, L"", 207, 122, 40, 12},
          {1014, Kind::Field, L"", 49, 124, 93, 12},
          {-1, Kind::Banner, nullptr, 9, 7, 293, 63},
          {1100, Kind::VerdictLine, L"", 9, 71, 293, 8},
          {1114, Kind::Mark, L"", 145, 125, 11, 10},
          {1106, Kind::Mark, L"", 289, 144, 11, 10},
          {1109, Kind::Mark, L"", 289, 162, 11, 10},
          {1110, Kind::Mark, L"", 289, 180, 11, 10},
          {1111, Kind::Mark, L"", 289, 198, 11, 10},
          {1112, Kind::Mark, L"", 289, 216, 11, 10}},
         {2, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014}},
        {130 /* IDD_DETAILS */, L"Quintarrow - File Details", 309, 219, 400,
         {{1, Kind::DefPush, L"OK", 252, 198, 50, 14},
          {-1, Kind::GroupBox, L"File Time (24H):", 6, 125, 296, 44},
          {-1, Kind::GroupBox, L"File Attributes: ", 6, 173, 296, 39},
          {-1, Kind::GroupBox, L"General File Details: ", 6, 75, 296, 48},
          {-1, Kind::Label, L"Name:", 15, 87, 22, 8},
          {-1, Kind::Label, L"Size:", 15, 103, 16, 8},
          {-1, Kind::Label, L"Type:", 152, 103, 20, 8},
          {1001, Kind::Field, L"", 42, 87, 241, 12},
          {1006, Kind::Field, L"", 175, 103, 107, 12},
          {1007, Kind::Field, L"", 42, 103, 97, 12},
          {-1, Kind::Label, L"Create Time: ", 9, 138, 44, 8},
          {-1, Kind::Label, L"Last Write Time: ", 107, 138, 55, 8},
          {-1, Kind::Label, L"Last Access Time:", 205, 136, 58, 8},
          {1008, Kind::Field, L"", 9, 151, 95, 12},
          {1009, Kind::Field, L"", 107, 151, 95, 12},
          {1010, Kind::Field, L"", 205, 151, 95, 12},
          {1014, Kind::AttributeBox, L"Read Only.", 15, 182, 52, 10},
          {1015, Kind::AttributeBox, L"Hidden.", 15, 196, 41, 10},
          {1016, Kind::AttributeBox, L"System File.", 178, 182, 55, 10},
          {1017, Kind::AttributeBox, L"Archive.", 178, 196, 43, 10},
          {1018, Kind::AttributeBox, L"Compress.", 75, 182, 50, 10},
          {1019, Kind::AttributeBox, L"Offline.", 133, 182, 40, 10},
          {1020, Kind::AttributeBox, L"Encrypted.", 75, 196, 51, 10},
          {1021, Kind::AttributeBox, L"Normal.", 133, 196, 41, 10},
          {-1, Kind::Banner, nullptr, 8, 8, 293, 63}},
         {1, 1001, 1006, 1007, 1008, 1009, 1010}},
        {103 /* IDD_ABOUT */, L"About Quintarrow", 309, 173, 0,
         {{-1, Kind::Label, L"Quintarrow, Version 1.0.0.2", 105, 83, 98, 8, SS_NOPREFIX},
          {-1, Kind::Label, nullptr, 77, 134, 155, 8},
          {1, Kind::DefPush, L"OK", 130, 152, 50, 14, WS_GROUP},
          {-1, Kind::Label, L"Get Hash Signature on selected file.", 88, 103, 131, 8},
          {-1, Kind::Label, L"Include: MD5, SHA1, SHA256, SHA512  File Entropy and CRC32 sig.", 39, 117, 231, 8},
          {-1, Kind::Banner, nullptr, 8, 8, 293, 63}},
         {1}},
        // The progress of a long Select, centred on its owner.
        {132 /* IDD_PROGRESS */, L"Quintarrow - Analysing", 220, 62, 400,
         {{1030 /* IDC_PROGRESS_TEXT */, Kind::Label, L"0 of 0 MiB", 7, 7, 206, 8, SS_NOPREFIX},
          {1031 /* IDC_PROGRESS_BAR */, Kind::ProgressBar, L"", 7, 19, 206, 12},
          {2 /* IDCANCEL */, Kind::Push, L"Cancel", 163, 41, 50, 14}},
         {2 /* IDCANCEL */},
         DS_CENTER},
    };
    return dialogs;
}

// Compares class names without regard to case, as Windows does when it looks up a window class, so
// a template may spell "Button" where the table has "BUTTON".
bool sameClass(const wchar_t* a, const wchar_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towupper(*a) != std::towupper(*b)) return false;
    // The loop stops at the end of the shorter name, so equality here means that both ended
    // together. "EDIT" against "EDITS" leaves a zero against 'S' and is refused.
    return *a == *b;
}

// Looks up each dialog by number, compares its header, then walks its controls in step with the
// expected rows while gathering the tab order from the styles found. The final count catches a
// dialog in the image that the table does not know.
TEST(Loader, DialogTemplatesAreTheDefinitionsControlByControl) {
    for (const WantDialog& want : definition()) {
        SCOPED_TRACE(want.id);
        const res::Dialog* d = user32::findDialogTemplate(user32::moduleInstance(), MAKEINTRESOURCEW(want.id));
        // Fatal, since everything after it reads through the pointer.
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->extended) << "an extended template";
        // Equality again, so no stray style bit passes. DS_SETFONT with DS_FIXEDSYS is the pair
        // that Windows calls DS_SHELLFONT, used with the "MS Shell Dlg" face checked below. Only
        // the progress dialog adds to this, with DS_CENTER.
        EXPECT_EQ(d->style,
                  DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS) | want.alsoStyle);
        EXPECT_EQ(d->exStyle, 0u);
        EXPECT_EQ(d->helpId, 0u);
        // A template can give its menu and its window class either as a string or as a number, so
        // both forms must be empty to show that there is none. The std::wstring makes the
        // comparison one of text rather than of pointers.
        EXPECT_EQ(std::wstring(d->menuName), L"");
        EXPECT_EQ(d->menuOrdinal, 0);
        EXPECT_EQ(std::wstring(d->windowClass), L"");
        EXPECT_EQ(d->windowClassOrdinal, 0);
        EXPECT_EQ(std::wstring(d->caption), want.caption);
        EXPECT_EQ(d->x, 0);
        EXPECT_EQ(d->y, 0);
        EXPECT_EQ(d->cx, want.cx);
        EXPECT_EQ(d->cy, want.cy);
        EXPECT_EQ(std::wstring(d->fontName), L"MS Shell Dlg");
        EXPECT_EQ(d->pointSize, 8);
        // Weight, italic and character set are stored only in an extended template; the plain form
        // has just the point size and the face.
        EXPECT_EQ(d->weight, want.weight);
        EXPECT_EQ(d->italic, 0);
        EXPECT_EQ(d->charset, DEFAULT_CHARSET);

        // Must be fatal: the loop below runs to the template's count and uses the same index into
        // the expected rows.
        ASSERT_EQ(d->controlCount, want.controls.size());
        std::vector<int> tabOrder;
        for (size_t i = 0; i < d->controlCount; ++i) {
            const res::Control& c = d->controls[i];
            const Want& w = want.controls[i];
            SCOPED_TRACE(testing::Message() << "control #" << i + 1);
            const KindOf k = kindOf(w.kind);
            EXPECT_TRUE(sameClass(c.className, k.className)) << "class";
            EXPECT_EQ(c.style, k.style | w.alsoStyle);
            EXPECT_EQ(c.exStyle, 0u);
            EXPECT_EQ(c.helpId, 0u);
            EXPECT_EQ(c.id, w.id);
            EXPECT_EQ(c.x, w.x);
            EXPECT_EQ(c.y, w.y);
            EXPECT_EQ(c.cx, w.cx);
            EXPECT_EQ(c.cy, w.cy);
            EXPECT_EQ(c.creationDataSize, 0);
            // The banner's text field holds a bitmap number instead of a string, so the ordinal is
            // checked and the string must be empty. The row's null caption is not consulted for
            // this kind.
            if (w.kind == Kind::Banner) {
                EXPECT_EQ(c.textOrdinal, 131 /* IDB_BANNER */) << "the banner names its bitmap by number";
                EXPECT_EQ(std::wstring(c.text), L"");
            } else {
                EXPECT_EQ(c.textOrdinal, 0);
                // A null caption on a control other than a banner leaves the wording open but
                // still demands some text. One label of the About dialog uses this.
                if (w.caption != nullptr) EXPECT_EQ(std::wstring(c.text), w.caption);
                else EXPECT_NE(std::wstring(c.text), L"");
            }
            // Taken from the style in the template, not from the expected row, so the list
            // compared below describes what the image holds. Details gives 1, 1001, 1006, 1007,
            // 1008, 1009, 1010.
            if ((c.style & WS_TABSTOP) && !(c.style & WS_DISABLED)) tabOrder.push_back(c.id);
        }
        EXPECT_EQ(tabOrder, want.tabOrder);
    }
    // The loop above finds only the dialogs it asks for; this line fails when the image has a
    // further one.
    EXPECT_EQ(restest::numbersOf(res::programResources(), 5 /* RT_DIALOG */).size(), definition().size());
}

TEST(Loader, TheFrameMenuHasFileExitAndHelpAbout) {
    const res::ResFile& file = res::programResources();
    // Fatal because the next line dereferences the result of find without a check of its own: the
    // menu must be known to exist under number 109, and to be the only one.
    ASSERT_EQ(restest::numbersOf(file, 4 /* RT_MENU */), std::vector<WORD>{109 /* IDR_FRAME */});
    const std::vector<restest::MenuItem> m = restest::decodeMenu(*file.find(MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(109)));
    // The parts of a decoded item that are compared. The stored flags are left out.
    struct Item {
        const wchar_t* text;
        WORD id;
        BYTE depth;
        BYTE popup;
    };
    // Document order, with each drop-down followed by its items one level deeper. A drop-down
    // sends no command and so has the identifier 0.
    const Item want[] = {{L"&File", 0, 0, 1},
                         {L"E&xit", 105 /* IDM_QUIT */, 1, 0},
                         {L"&Help", 0, 0, 1},
                         {L"&About ...", 104 /* IDM_SHOW_ABOUT */, 1, 0}};
    // Fatal, as the loop indexes both lists by the decoded one's length.
    ASSERT_EQ(m.size(), std::size(want));
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].text, want[i].text);
        EXPECT_EQ(m[i].id, want[i].id);
        EXPECT_EQ(m[i].depth, want[i].depth);
        EXPECT_EQ(m[i].popup, want[i].popup);
    }
}

// A window that keeps the commands it is sent.
std::vector<WORD> g_commands;
// Notes the command number and then lets the default procedure handle every message, WM_COMMAND
// included. The list is global, so a test clears it before it sends anything.
LRESULT CALLBACK CommandsWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the low word is the command number. For a command that comes from an accelerator the
    // high word is 1, which would spoil a comparison with the whole of wParam.
    if (message == WM_COMMAND) g_commands.push_back(LOWORD(wParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The main dialog's own keys: each a virtual key, with Ctrl but for F1, sending its command.
TEST(Loader, TheMainDialogsKeysSendItsCommands) {
    // Both the numbers and their order in the file are fixed: the frame's table first, then the
    // main dialog's.
    EXPECT_EQ(restest::numbersOf(res::programResources(), 9 /* RT_ACCELERATOR */),
              (std::vector<WORD>{109 /* IDR_FRAME */, 132 /* IDR_MAIN_KEYS */}));
    const res::AccelTable* table = res::programResources().accelerators(MAKEINTRESOURCEW(132));
    ASSERT_NE(table, nullptr);
    const res::AccelTable& t = *table;
    // In the order of the table, as entries are compared by index. Letters are given as capitals
    // because a virtual key code for a letter is its capital's character code.
    const struct {
        WORD key;
        BYTE flags;
        WORD command;
    } expected[] = {{'O', FVIRTKEY | FCONTROL, 1000 /* IDC_SELECT */},    {'S', FVIRTKEY | FCONTROL, 1003 /* IDC_SAVE_AS */},
                    {'L', FVIRTKEY | FCONTROL, 1004 /* IDC_CHECK_ONLINE */}, {'D', FVIRTKEY | FCONTROL, 1005 /* IDC_DETAILS */},
                    {VK_F1, FVIRTKEY, 1002 /* IDC_ABOUT */},               {'Q', FVIRTKEY | FCONTROL, 2 /* IDCANCEL */}};
    ASSERT_EQ(t.count, std::size(expected));
    for (size_t i = 0; i < t.count; ++i) {
        EXPECT_EQ(t.entries[i].key, expected[i].key) << i;
        EXPECT_EQ(t.entries[i].fVirt & ~0x80, expected[i].flags) << i;  // the table's last entry carries its end mark
        EXPECT_EQ(t.entries[i].cmd, expected[i].command) << i;
    }
}

// Checks the frame's table as data first, then feeds it the two characters through
// TranslateAcceleratorW to see that the command really arrives at a window.
TEST(Loader, AltQuestionMarkAndAltSlashReachTheAboutCommand) {
    const res::AccelTable* table = res::programResources().accelerators(MAKEINTRESOURCEW(109 /* IDR_FRAME */));
    ASSERT_NE(table, nullptr);
    const res::AccelTable& t = *table;
    ASSERT_EQ(t.count, 2u);
    for (size_t i = 0; i < t.count; ++i) {
        EXPECT_EQ(t.entries[i].fVirt, FALT) << "a character with Alt, not a virtual key";
        EXPECT_EQ(t.entries[i].cmd, 104 /* IDM_SHOW_ABOUT */);
    }
    EXPECT_EQ(t.entries[0].key, '?');
    EXPECT_EQ(t.entries[1].key, '/');

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CommandsWndProc;
    wc.hInstance = user32::moduleInstance();
    wc.lpszClassName = L"LoaderTestCommands";
    RegisterClassExW(&wc);
    // A real window is needed because a translated key is delivered as a WM_COMMAND to its window
    // procedure. It is created without WS_VISIBLE and is not shown.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                  user32::moduleInstance(), nullptr);
    ASSERT_NE(window, nullptr);
    HACCEL keys = LoadAcceleratorsW(user32::moduleInstance(), MAKEINTRESOURCEW(109 /* IDR_FRAME */));
    ASSERT_NE(keys, nullptr);
    // Drops whatever the creation of the window or an earlier test may have left, so that only the
    // two keys below count.
    g_commands.clear();
    for (wchar_t ch : {L'?', L'/'}) {
        // An entry without FVIRTKEY is matched against character messages, and Alt with a
        // character arrives as WM_SYSCHAR. Bit 29 of lParam is the context code, which says that
        // Alt is held down; FALT is matched against it.
        MSG msg{window, WM_SYSCHAR, static_cast<WPARAM>(ch), LPARAM{1} << 29, 0, {}};
        // The command is sent, not posted: the window procedure has run by the time the call
        // returns, so the list can be read below without a message loop.
        EXPECT_EQ(TranslateAcceleratorW(window, keys, &msg), 1);
    }
    EXPECT_EQ(g_commands, (std::vector<WORD>{104, 104}));  // IDM_SHOW_ABOUT
    DestroyWindow(window);
}

// Loads both strings through the public call, then counts the whole table so that a third string
// would fail.
TEST(Loader, TheStringTableHoldsTheTitleAndTheFrameClassOnly) {
    wchar_t buffer[64];
    // The result is the number of characters copied, without the terminating zero: "Quintarrow"
    // has 10.
    EXPECT_EQ(LoadStringW(user32::moduleInstance(), 103 /* IDS_TITLE */, buffer, 64), 10);
    EXPECT_EQ(std::wstring(buffer), L"Quintarrow");
    EXPECT_EQ(LoadStringW(user32::moduleInstance(), 109 /* IDS_FRAME_CLASS */, buffer, 64), 10);
    EXPECT_EQ(std::wstring(buffer), L"QUINTARROW");
    EXPECT_EQ(restest::stringsOf(res::programResources()).size(), 2u);
}

TEST(Loader, TheBannerIs440By103AndEveryIconGroupLoads) {
    int w = 0, h = 0;
    // Fills w and h through references. It is fatal on failure so that the zeros above are not
    // reported as a wrong size.
    ASSERT_TRUE(user32::bitmapSize(131 /* IDB_BANNER */, w, h));
    EXPECT_EQ(w, 440);
    EXPECT_EQ(h, 103);
    for (WORD id : {107 /* IDI_APP_LARGE */, 108 /* IDI_APP_SMALL */, 133 /* IDI_MARK_MATCH */, 134 /* IDI_MARK_DIFFER */,
                    135 /* IDI_MARK_SEALED */}) {
        HICON icon = LoadIconW(user32::moduleInstance(), MAKEINTRESOURCEW(id));
        ASSERT_NE(icon, nullptr) << id;
        // Leads from the handle back to the picture data behind it, so a handle that stands for no
        // data is caught too.
        EXPECT_NE(user32::iconBlob(icon), nullptr) << id;
    }
    EXPECT_EQ(restest::numbersOf(res::programResources(), 14 /* RT_GROUP_ICON */),
              (std::vector<WORD>{107, 108, 133, 134, 135}));
    EXPECT_EQ(restest::numbersOf(res::programResources(), 2 /* RT_BITMAP */), std::vector<WORD>{131});
    // Compares what the two calls return, not the pictures' bytes, so the group found as the first
    // must be the very one that the handle for 107 stands for.
    EXPECT_EQ(res::programResources().firstIconGroup(), user32::iconBlob(LoadIconW(user32::moduleInstance(), MAKEINTRESOURCEW(107))))
        << "the lowest number is the program file's icon";
}

TEST(Loader, TheVersionRecordIs1002InUsEnglish) {
    const res::Entry* record = res::programResources().find(MAKEINTRESOURCEW(16 /* RT_VERSION */), MAKEINTRESOURCEW(1));
    ASSERT_NE(record, nullptr);
    // Throws res::Malformed on a record it cannot read, which the test framework reports as a
    // failure of this test.
    const restest::VersionInfo decoded = restest::decodeVersion(*record);
    const restest::VersionInfo* v = &decoded;
    const WORD version[4] = {1, 0, 0, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v->fileVersion[i], version[i]);
        EXPECT_EQ(v->productVersion[i], version[i]);
    }
    EXPECT_EQ(v->fileFlagsMask, DWORD(VS_FFI_FILEFLAGSMASK));
    EXPECT_EQ(v->fileFlags, 0u);
    EXPECT_EQ(v->fileOS, DWORD(VOS_NT_WINDOWS32));
    EXPECT_EQ(v->fileType, DWORD(VFT_UNKNOWN));
    EXPECT_EQ(v->fileSubtype, 0u);
    // The block's name is the language and the code page in hexadecimal: 0409 is 1033 and 04b0 is
    // 1200, the same pair that the translation fields hold in the two lines below.
    EXPECT_EQ(v->blockName, L"040904b0");
    EXPECT_EQ(v->translationLanguage, 1033);
    EXPECT_EQ(v->translationCodePage, 1200);

    struct Value {
        const wchar_t* key;
        const wchar_t* value;  // null: chosen by the implementer, and not empty
    };
    const Value want[] = {{L"CompanyName", nullptr},
                          {L"FileDescription", L"Generate MD5, SHA1, SHA256 for a selected file."},
                          {L"FileVersion", L"1.0.0.2"},
                          {L"InternalName", L"Quintarrow.EXE"},
                          {L"LegalCopyright", nullptr},
                          {L"OriginalFilename", L"Quintarrow.EXE"},
                          {L"ProductName", L"Quintarrow"},
                          {L"ProductVersion", L"1.0.0.2"}};
    // Together with the search by key this allows no other strings: eight different keys, each
    // found among exactly eight entries. The order in the record does not matter.
    ASSERT_EQ(v->strings.size(), std::size(want));
    for (const Value& w : want) {
        SCOPED_TRACE(testing::Message() << w.key);
        // Points into the decoded record, which lives to the end of the test, and stays null when
        // the key is absent.
        const std::pair<std::wstring, std::wstring>* found = nullptr;
        for (const auto& entry : v->strings)
            if (entry.first == w.key) found = &entry;
        ASSERT_NE(found, nullptr);
        if (w.value != nullptr) EXPECT_EQ(found->second, w.value);
        else EXPECT_NE(found->second, L"");
    }
}

TEST(Loader, TheManifestAsksToRunAsInvokerAndNothingElse) {
    EXPECT_EQ(restest::numbersOf(res::programResources(), 24 /* RT_MANIFEST */), std::vector<WORD>{1});
    const res::Entry* m = res::programResources().find(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_NE(m, nullptr);
    // Built from the pointer and the size, so the text needs no terminating zero in the image.
    const std::string xml(reinterpret_cast<const char*>(m->data), m->size);
    EXPECT_NE(xml.find("manifestVersion=\"1.0\""), std::string::npos);
    // A literal search, so the order of the attributes and the single spaces between them count.
    // It stops before the tag's end, which leaves open how the element is closed.
    EXPECT_NE(xml.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\""), std::string::npos) << xml;
    // Plain substring searches over the whole text: the words may not appear even in a comment of
    // the manifest.
    for (const char* absent : {"dependency", "dpiAware", "supportedOS"}) EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
}

TEST(Loader, EveryResourceIsInUsEnglish) {
    const auto entries = res::programResources().entries();
    // With an empty list the loop below would check nothing and pass.
    ASSERT_FALSE(entries.empty());
    // 1033 is 0x0409, US English. Type and name are printed as numbers to tell which resource
    // failed.
    for (const res::Entry& e : entries) EXPECT_EQ(e.language, 1033) << "type " << e.typeOrdinal << ", name " << e.nameOrdinal;
}

// The loaders decode a resource when it is first asked for: none of the program's may be malformed.
TEST(Loader, EveryResourceDecodes) {
    // Filled in when the decoding fails, and printed as the reason.
    std::string why;
    EXPECT_TRUE(restest::decodesWhole(res::programResources(), why)) << why;
}

}  // namespace
