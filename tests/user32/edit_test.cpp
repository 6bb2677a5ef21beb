// The EDIT control on the null view: the shared table of editing cases played as key messages,
// and what the table does not reach (the mouse, the primary selection, the shortcut menu, the
// edit messages a program sends, the notifications).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "edit_cases.h"
#include "resources/resource.h"
#include "support.h"
#include "testing.h"
#include "user32/input.h"
#include "user32/model.h"
#include "user32/view.h"
#include "view/null_view.h"

namespace {

// Plays a person's and a program's dealings with the edit control and checks the text, the
// selection, the clipboard and the notifications that result. Keys, mouse and menu requests go in
// through user32::input and the queue is then emptied before a test looks; edit messages are sent
// directly. The dialog's procedure collects WM_COMMAND in this shared list, which is cleared once
// a field has its text and the focus, so that a test finds only what its own steps caused.
std::vector<std::pair<int, int>> g_commands;

// WM_COMMAND packs the control's id in the low word of wParam and the notification code in the
// high word; they are stored in that order, which notified() relies on.
INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// PeekMessageW returns at once on an empty queue, where GetMessageW would wait for input.
// IsDialogMessageW is left out on purpose of the cases: Tab, Enter and Esc reach the field itself
// instead of moving the focus or pressing a button. TranslateMessage has to run before the
// dispatch to turn key presses into characters.
void pumpQueue() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Gives false when the clipboard cannot be opened or does not take the text. The block has room
// for the terminating null, and after a successful SetClipboardData it is the clipboard's to free.
bool putOnClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    wcscpy(static_cast<WCHAR*>(GlobalLock(data)), text.c_str());
    GlobalUnlock(data);
    // The result is kept until after CloseClipboard, since the clipboard has to be closed whether
    // or not it took the data; left open, it would refuse the next opener.
    const bool set = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    CloseClipboard();
    return set;
}

// An empty string means no text on the clipboard; the marker for a clipboard that would not open
// keeps the two apart in a failed comparison.
std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"<busy>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const WCHAR*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Reads both ends through pointers, as the message's return value has only 16 bits for each. The
// 99s show up in a failure if the message writes nothing, where zeros could pass for a caret at
// the start.
std::pair<DWORD, DWORD> selectionOf(HWND edit) {
    DWORD from = 99, to = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

// Gives each test the main dialog, shown, with its path field to edit and its MD5 field as the
// read-only one.
class NullEdit : public ::testing::Test {
protected:
    void SetUp() override {
        qtest::resetProgram();
        g_commands.clear();
        view::install(view::makeNullBackend());  // a fresh clipboard and primary selection
        dialog_ = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, RecordingProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOWNORMAL);
        path_ = GetDlgItem(dialog_, IDC_PATH);
        md5_ = GetDlgItem(dialog_, IDC_MD5);
    }
    void TearDown() override { qtest::resetProgram(); }

    // A field with a text and the focus, and nothing notified yet.
    HWND field(bool readOnly, const wchar_t* text) {
        // Setting the text and the focus both notify the dialog, so the list is cleared last,
        // after the queue is empty. New text also puts the caret at 0 and drops any undo step, and
        // the tests count on starting from there.
        HWND f = readOnly ? md5_ : path_;
        SetWindowTextW(f, text);
        SetFocus(f);
        pumpQueue();
        g_commands.clear();
        return f;
    }

    // A full keystroke. The character goes with the press only, so that it is typed once.
    void press(UINT vk, unsigned modifiers = 0, wchar_t ch = 0) {
        user32::input::key(dialog_, vk, modifiers, ch, true);
        user32::input::key(dialog_, vk, modifiers, 0, false);
        pumpQueue();
    }

    // A click of the left button at a character cell of the null view's fixed-width text.
    void mouse(HWND f, UINT message, size_t cell, WPARAM keys = 0) {
        // The x is the left edge of the cell, so the caret lands before the character with that
        // index: cell 5 of "/tmp/some file" is the place between "/" and "s".
        const int x = static_cast<int>(cell) * user32::find(dialog_)->baseUnitX;
        user32::input::mouse(f, message, x, 5, keys);
        pumpQueue();
    }

    // Looks for the pair anywhere in the list; order and repeats do not matter.
    bool notified(int id, int code) const {
        for (const auto& c : g_commands)
            if (c.first == id && c.second == code) return true;
        return false;
    }

    HWND dialog_ = nullptr;
    HWND path_ = nullptr;
    HWND md5_ = nullptr;
};

// Takes the fixture's set-up, so each row of the table starts with a dialog and a clipboard of its
// own.
class EditCases : public NullEdit, public ::testing::WithParamInterface<editcases::Case> {};

TEST_P(EditCases, OnTheNullView) {
    const editcases::Case& c = GetParam();
    HWND f = field(c.readOnly, c.initial.c_str());
    for (const editcases::Step& s : c.steps) {
        switch (s.kind) {
            case editcases::Step::Type:
                // VK_PACKET stands for a character without a key of its own, so any text can be
                // typed, one keystroke for each wchar_t.
                for (wchar_t ch : s.text) press(VK_PACKET, 0, ch);
                break;
            case editcases::Step::Key:
                press(s.vk, s.modifiers, s.ch);
                break;
            case editcases::Step::Clip:
                // Goes to the clipboard directly and not through the field, as another program's
                // copy would.
                ASSERT_TRUE(putOnClipboard(s.text));
                break;
        }
    }
    EXPECT_EQ(qtest::itemText(dialog_, c.readOnly ? IDC_MD5 : IDC_PATH), c.text);
    EXPECT_EQ(selectionOf(f), std::make_pair(c.selFrom, c.selTo));
    // Null marks a case that does not look at the clipboard; it must not reach the comparison,
    // which would read it as a string.
    if (c.clipboard != nullptr) {
        EXPECT_EQ(clipboardText(), c.clipboard);
    }
    // A field notifies its dialog of a change; a read-only one has none to tell.
    const bool changed = notified(GetDlgCtrlID(f), EN_CHANGE);
    // Holds one way only: text that differs must have been notified, but a notification with the
    // same text at the end is fine. UndoTakesBackAPaste goes from "ab" to "XY" and back.
    EXPECT_TRUE(changed || c.text == c.initial);
    EXPECT_FALSE(changed && c.readOnly);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EditCases, ::testing::ValuesIn(editcases::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NullEdit, ClicksPutTheCaretAndShiftClicksAndDragsSelect) {
    HWND f = field(false, L"/tmp/some file");
    mouse(f, WM_LBUTTONDOWN, 5, MK_LBUTTON);
    mouse(f, WM_LBUTTONUP, 5);
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(5), DWORD(5)));
    // With Shift the anchor stays at 5 from the click before, and only the caret moves, to 9.
    mouse(f, WM_LBUTTONDOWN, 9, MK_LBUTTON | MK_SHIFT);
    mouse(f, WM_LBUTTONUP, 9);
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(5), DWORD(9)));

    // A drag from right to left: the selection runs back to where the button went down.
    mouse(f, WM_LBUTTONDOWN, 8, MK_LBUTTON);
    // Each move selects anew from the anchor at 8: first 6 to 8, then 2 to 8.
    mouse(f, WM_MOUSEMOVE, 6, MK_LBUTTON);
    mouse(f, WM_MOUSEMOVE, 2, MK_LBUTTON);
    mouse(f, WM_LBUTTONUP, 2);
    mouse(f, WM_MOUSEMOVE, 12);  // the button is up: nothing follows the mouse
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(2), DWORD(8)));
    // EM_GETSEL gives the ends in ascending order whichever way the drag went, so the caret is
    // read from the model to tell the direction.
    EXPECT_EQ(user32::find(f)->edit.caret, 2u);
    // A click past the end of the text puts the caret at its end.
    mouse(f, WM_LBUTTONDOWN, 40, MK_LBUTTON);
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(14), DWORD(14)));
}

TEST_F(NullEdit, AClickGivesTheFieldTheFocus) {
    field(false, L"x");
    // The path field has the focus after field(), so it is moved to a button first; the click then
    // has to bring it to a field that did not have it.
    SetFocus(GetDlgItem(dialog_, IDCANCEL));
    mouse(md5_, WM_LBUTTONDOWN, 0, MK_LBUTTON);
    EXPECT_EQ(GetFocus(), md5_);
}

TEST_F(NullEdit, ADoubleClickSelectsAWordUpToWhiteSpaceWithTheSpaceAfterIt) {
    struct Row {
        const wchar_t* text;
        size_t cell;
        DWORD from, to;
    };
    // Expected ends are exclusive. In "one two three" cell 5 is the "w" of the word at 4 to 7, and
    // the space after it makes the end 8. In "one   two" cell 4 is the second of the three spaces
    // at 3 to 6.
    const Row rows[] = {
        {L"/home/me/a.txt", 3, 0, 14},      // a path is one word
        {L"one two three", 5, 4, 8},        // the space after the word comes with it
        {L"one two three", 11, 8, 13},      // the last word has none
        {L"one   two", 4, 3, 6},            // on white space: the run of it
        {L"one two", 7, 4, 7},              // past the end: the last word
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "\"" << std::string(r.text, r.text + wcslen(r.text)) << "\" at " << r.cell);
        HWND f = field(false, r.text);
        // A double click arrives as press, release, double-click message, release, so the field
        // must cope with the plain click that sets the caret first.
        mouse(f, WM_LBUTTONDOWN, r.cell, MK_LBUTTON);
        mouse(f, WM_LBUTTONUP, r.cell);
        mouse(f, WM_LBUTTONDBLCLK, r.cell, MK_LBUTTON);
        mouse(f, WM_LBUTTONUP, r.cell);
        EXPECT_EQ(selectionOf(f), std::make_pair(r.from, r.to));
    }
    // A drag after the double click grows the selection by words.
    HWND f = field(false, L"aa bb cc dd");
    // Cell 4 lies in "bb", which with its space is 3 to 6. Moving to cell 7 adds "cc " and gives 3
    // to 9; moving back to cell 1 drops that and adds "aa ", giving 0 to 6. The word first clicked
    // stays selected in both directions.
    mouse(f, WM_LBUTTONDBLCLK, 4, MK_LBUTTON);
    mouse(f, WM_MOUSEMOVE, 7, MK_LBUTTON);
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(3), DWORD(9)));
    mouse(f, WM_MOUSEMOVE, 1, MK_LBUTTON);
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(0), DWORD(6)));
}

TEST_F(NullEdit, AMiddleClickPastesThePrimarySelectionIntoAnEditableField) {
    HWND f = field(false, L"/tmp/");
    // The primary selection is separate from the clipboard. Only the text before its line feed
    // goes in: 5 characters plus the 4 of "name" put the caret at 9.
    view::current().setPrimarySelection(L"name\nsecond line");
    mouse(f, WM_MBUTTONDOWN, 5, MK_MBUTTON);
    mouse(f, WM_MBUTTONUP, 5);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"/tmp/name");
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(9), DWORD(9)));

    HWND ro = field(true, L"abc");
    mouse(ro, WM_MBUTTONUP, 1);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_MD5), L"abc");
}

TEST_F(NullEdit, TheShortcutMenuIsGreyedAsWindowsGreysIt) {
    struct Row {
        const char* what;
        bool readOnly;
        const wchar_t* text;
        bool selectAll;   // Ctrl+A before the menu
        bool typeFirst;   // something typed, so that there is a step to undo
        bool clipboard;   // text on the clipboard
        std::vector<bool> enabled;  // Undo, Cut, Copy, Paste, Delete, Select All
    };
    const Row rows[] = {
        {"empty field, empty clipboard", false, L"", false, false, false, {false, false, false, false, false, false}},
        {"text, nothing selected", false, L"abc", false, false, true, {false, false, false, true, false, true}},
        {"all selected", false, L"abc", true, false, true, {false, true, true, true, true, false}},
        {"after typing", false, L"abc", false, true, false, {true, false, false, false, false, true}},
        {"read-only, all selected", true, L"abc", true, false, true, {false, false, true, false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new view for each row, so that text put on the clipboard for one row does not enable
        // Paste in the next.
        view::install(view::makeNullBackend());
        if (r.clipboard) {
            ASSERT_TRUE(putOnClipboard(L"clip"));
        }
        HWND f = field(r.readOnly, r.text);
        // Typed after field(), because setting the text there would drop the step that Undo needs.
        if (r.typeFirst) press(VK_PACKET, 0, L'x');
        if (r.selectAll) press('A', editcases::kControl);
        user32::input::contextMenu(f, 100, 100);
        pumpQueue();
        const auto& menu = view::null::lastMenu();
        std::vector<bool> enabled;
        std::vector<std::wstring> names;
        // Separators have no text. Leaving them out lines the flags up with the six names, and the
        // names are checked too so that each flag is known to belong to its item.
        for (const auto& item : menu)
            if (!item.text.empty()) {
                enabled.push_back(item.enabled);
                names.push_back(item.text);
            }
        EXPECT_EQ(names, (std::vector<std::wstring>{L"&Undo", L"Cu&t", L"&Copy", L"&Paste", L"&Delete", L"Select &All"}));
        EXPECT_EQ(enabled, r.enabled);
    }
}

TEST_F(NullEdit, TheShortcutMenusItemsDoWhatTheySay) {
    HWND f = field(false, L"abc def");
    ASSERT_TRUE(putOnClipboard(L"XY\nZ"));
    // The choice is set before the menu is asked for, since the test cannot act while the menu is
    // open. The item ids are message numbers, and -1, -1 is the position Windows gives for a menu
    // called from the keyboard.
    const auto choose = [&](int id) {
        view::null::chooseInNextMenu(id);
        user32::input::contextMenu(f, -1, -1);
        pumpQueue();
    };
    choose(EM_SETSEL);  // Select All
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(0), DWORD(7)));
    choose(WM_COPY);
    EXPECT_EQ(clipboardText(), L"abc def");
    // Delete leaves the clipboard alone and can be undone; the steps from here on build on the
    // text that Undo brings back.
    choose(WM_CLEAR);  // Delete
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"");
    choose(WM_UNDO);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"abc def");
    // Selects "def". Cutting it leaves the caret at 4 after "abc ", so the paste puts it back in
    // the same place.
    SendMessageW(f, EM_SETSEL, 4, 7);
    choose(WM_CUT);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"abc ");
    EXPECT_EQ(clipboardText(), L"def");
    choose(WM_PASTE);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"abc def");
    // The keyboard's menu key opens it too.
    const int shown = view::null::menusShown();
    press(VK_APPS);
    press(VK_F10, editcases::kShift);
    EXPECT_EQ(view::null::menusShown(), shown + 2);
}

TEST_F(NullEdit, EditMessagesSelectReplaceAndUndoAsOnWindows) {
    HWND f = field(false, L"abcdef");
    struct Row {
        // Signed, so that -1 keeps its meaning when it is cast to the message's parameters.
        INT_PTR from, to;
        DWORD selFrom, selTo;
        size_t caret;
    };
    const Row rows[] = {
        {0, -1, 0, 6, 6},   // all
        {4, 1, 1, 4, 1},    // backwards: the caret at the end given
        {2, 99, 2, 6, 6},   // past the end: to the end
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SendMessageW(f, EM_SETSEL, static_cast<WPARAM>(r.from), r.to);
        EXPECT_EQ(selectionOf(f), std::make_pair(r.selFrom, r.selTo)) << i;
        EXPECT_EQ(user32::find(f)->edit.caret, r.caret) << i;
    }
    // -1 takes the selection away and leaves the caret where it was.
    SendMessageW(f, EM_SETSEL, 1, 3);
    // The selection from 1 to 3 before it left the caret at 3, so both ends become 3.
    SendMessageW(f, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(3), DWORD(3)));

    SendMessageW(f, EM_SETSEL, 1, 3);
    // TRUE makes the replacement undoable. "bc" gives way to three characters from 1 on, which
    // puts the caret at 1 + 3 = 4.
    SendMessageW(f, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"XYZ"));
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"aXYZdef");
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(4), DWORD(4)));
    EXPECT_TRUE(SendMessageW(f, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageW(f, EM_UNDO, 0, 0));
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"abcdef");

    // New text has nothing to undo; a replacement that may not be undone leaves nothing either.
    SetWindowTextW(f, L"fresh");
    EXPECT_FALSE(SendMessageW(f, EM_CANUNDO, 0, 0));
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(0), DWORD(0)));
    // The caret is at 0 after the new text, so the character goes in front; FALSE keeps no undo
    // step for it.
    SendMessageW(f, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L">"));
    EXPECT_FALSE(SendMessageW(f, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(f, WM_UNDO, 0, 0));
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L">fresh");
}

TEST_F(NullEdit, TheFieldTellsItsDialogOfFocusAndChange) {
    HWND f = field(false, L"");
    // field() has already cleared the record of its own focus change, so the focus has to leave
    // and come back to be notified again.
    SetFocus(GetDlgItem(dialog_, IDCANCEL));
    SetFocus(f);
    SetWindowTextW(f, L"set by the program");
    EXPECT_TRUE(notified(IDC_PATH, EN_KILLFOCUS));
    EXPECT_TRUE(notified(IDC_PATH, EN_SETFOCUS));
    EXPECT_TRUE(notified(IDC_PATH, EN_CHANGE));
}

TEST_F(NullEdit, ComposedTextIsTypedAtTheCaret) {
    HWND f = field(false, L"ab");
    // Moves the caret from 0 to 1, so that the composed text has to land between the two letters.
    press(VK_RIGHT);
    user32::input::composed(f, L"\u00e9\u6f22");
    pumpQueue();
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"a\u00e9\u6f22b");
    HWND ro = field(true, L"ab");
    user32::input::composed(ro, L"x");
    pumpQueue();
    EXPECT_EQ(qtest::itemText(dialog_, IDC_MD5), L"ab");
}

TEST_F(NullEdit, APersonEntersTextOnlyUpToTheFieldsLimit) {
    HWND f = field(false, L"");
    EXPECT_EQ(SendMessageW(f, EM_GETLIMITTEXT, 0, 0), 32767);
    // Longer than the default limit of 32767: the paste is cut to fit, not refused, and the dialog
    // hears EN_MAXTEXT.
    ASSERT_TRUE(putOnClipboard(std::wstring(40000, L'a')));
    press('V', editcases::kControl);
    EXPECT_EQ(GetWindowTextLengthW(f), 32767);
    EXPECT_TRUE(notified(IDC_PATH, EN_MAXTEXT));

    SendMessageW(f, EM_LIMITTEXT, 5, 0);
    SetWindowTextW(f, L"abc");  // new text keeps the limit
    press(VK_END);
    // With "abc" in place and a limit of 5 only "d" and "e" fit; "f" and "g" are dropped.
    for (wchar_t ch : std::wstring(L"defg")) press(VK_PACKET, 0, ch);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"abcde");
    // A selection that the text replaces makes room for it.
    press('A', editcases::kControl);
    // All 5 characters are selected and about to go, so the room is the full 5, and the first five
    // of the eight go in.
    ASSERT_TRUE(putOnClipboard(L"12345678"));
    press('V', editcases::kControl);
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"12345");
}

TEST_F(NullEdit, TabIntoAFieldSelectsAllOfIt) {
    HWND details = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_DETAILS), nullptr, RecordingProc, 0);
    ASSERT_NE(details, nullptr);
    ShowWindow(details, SW_SHOWNORMAL);
    // The Tab below leads to the name field only when it starts from this button.
    ASSERT_EQ(GetFocus(), GetDlgItem(details, IDOK));
    HWND name = GetDlgItem(details, IDC_DET_NAME);
    SetWindowTextW(name, L"/tmp/some file");
    MSG tab{};
    tab.hwnd = GetFocus();
    tab.message = WM_KEYDOWN;
    tab.wParam = VK_TAB;
    // The message is handed over directly because pumpQueue leaves out IsDialogMessageW, the step
    // that turns Tab into a move of the focus. It answers TRUE for a message it has used up.
    EXPECT_TRUE(IsDialogMessageW(details, &tab));
    EXPECT_EQ(GetFocus(), name);
    EXPECT_EQ(selectionOf(name), std::make_pair(DWORD(0), DWORD(14)));
}

TEST_F(NullEdit, ADisabledFieldTakesNoInput) {
    HWND f = field(false, L"ab");
    // Disabled only after field() has given it text and the focus, with the caret at 0. A click
    // that got through would move the caret to 1, and composed text would change "ab".
    EnableWindow(f, FALSE);
    mouse(f, WM_LBUTTONDOWN, 1, MK_LBUTTON);
    user32::input::composed(f, L"x");
    user32::input::contextMenu(f, 1, 1);
    pumpQueue();
    EXPECT_EQ(qtest::itemText(dialog_, IDC_PATH), L"ab");
    EXPECT_EQ(selectionOf(f), std::make_pair(DWORD(0), DWORD(0)));
}

}  // namespace
