// The edit-control cases that the null view and the Qt view both run: a person's keys into the
// main dialog's path field (editable) or MD5 field (read-only), and what the field and the
// clipboard hold afterwards. Each view has its own runner that plays the steps as its input.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "user32/input.h"
#include "win32.h"

namespace editcases {

using user32::input::kControl;
using user32::input::kShift;

struct Step {
    enum Kind { Type, Key, Clip } kind;
    std::wstring text;  // Type: the characters; Clip: what the clipboard holds from now on
    UINT vk = 0;        // Key
    unsigned modifiers = 0;
    wchar_t ch = 0;     // Key: the character the key types, if any (Tab, Enter, Esc)
};

inline Step type(std::wstring text) { return {Step::Type, std::move(text)}; }
inline Step key(UINT vk, unsigned modifiers = 0, wchar_t ch = 0) { return {Step::Key, {}, vk, modifiers, ch}; }
inline Step ctrl(UINT vk) { return key(vk, kControl); }
inline Step shift(UINT vk) { return key(vk, kShift); }
inline Step clip(std::wstring text) { return {Step::Clip, std::move(text)}; }
inline std::vector<Step> times(int n, const Step& s) { return std::vector<Step>(static_cast<size_t>(n), s); }

struct Case {
    const char* name;
    bool readOnly;
    std::wstring initial;
    std::vector<Step> steps;
    std::wstring text;           // the field's text afterwards
    DWORD selFrom, selTo;        // EM_GETSEL afterwards
    const wchar_t* clipboard;    // the clipboard afterwards, or null when the case does not look
};

inline std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Steps in sequence, with runs of one step written as times().
inline std::vector<Step> seq(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"TypingInTheMiddle", false, L"/tmp/file", seq({{key(VK_HOME)}, times(4, key(VK_RIGHT)), {type(L"X")}}),
         L"/tmpX/file", 5, 5, nullptr},
        {"ShiftRightSelectsAndTypingReplaces", false, L"abcdef",
         seq({{key(VK_HOME), key(VK_RIGHT)}, times(3, shift(VK_RIGHT)), {type(L"Z")}}), L"aZef", 2, 2, nullptr},
        {"ShiftLeftFromTheEndAndDelete", false, L"abcdef", seq({{key(VK_END)}, times(2, shift(VK_LEFT)), {key(VK_DELETE)}}),
         L"abcd", 4, 4, nullptr},
        {"LeftWithASelectionGoesToItsStart", false, L"abcdef",
         seq({{key(VK_HOME), key(VK_RIGHT), shift(VK_END), key(VK_LEFT)}, {type(L"-")}}), L"a-bcdef", 2, 2, nullptr},
        {"BackspaceTakesTheCharacterBeforeTheCaret", false, L"abcdef",
         seq({{key(VK_HOME)}, times(2, key(VK_RIGHT)), {key(VK_BACK)}}), L"acdef", 1, 1, nullptr},
        {"DeleteTakesTheCharacterAfterTheCaret", false, L"abcdef", {key(VK_HOME), key(VK_DELETE), key(VK_DELETE)},
         L"cdef", 0, 0, nullptr},
        {"BackspaceAtTheStartAndDeleteAtTheEndChangeNothing", false, L"ab",
         {key(VK_HOME), key(VK_BACK), key(VK_END), key(VK_DELETE)}, L"ab", 2, 2, nullptr},
        {"ShiftEndThenShiftHomeTurnsTheSelectionAboutItsAnchor", false, L"abcdef",
         seq({{key(VK_HOME)}, times(2, key(VK_RIGHT)), {shift(VK_END), shift(VK_HOME)}}), L"abcdef", 0, 2, nullptr},
        {"CtrlArrowsMoveByWords", false, L"one two  three",
         {key(VK_HOME), ctrl(VK_RIGHT), ctrl(VK_RIGHT), type(L"|"), ctrl(VK_LEFT), ctrl(VK_LEFT), type(L"^")},
         L"one ^two  |three", 5, 5, nullptr},
        {"CopyAllAndPasteAtTheEnd", false, L"abc", {ctrl('A'), ctrl('C'), key(VK_END), ctrl('V')}, L"abcabc", 6, 6,
         L"abc"},
        {"CutTakesTheSelectionToTheClipboard", false, L"abcdef",
         seq({{key(VK_HOME)}, times(3, key(VK_RIGHT)), {shift(VK_END), ctrl('X')}}), L"abc", 3, 3, L"def"},
        {"PasteReplacesTheSelection", false, L"/old/path", {clip(L"/new"), ctrl('A'), ctrl('V')}, L"/new", 4, 4,
         L"/new"},
        {"PasteKeepsTextUpToItsFirstLineFeed", false, L"", {clip(L"/tmp/a\n/tmp/b\n"), ctrl('V')}, L"/tmp/a", 6, 6,
         nullptr},
        {"PasteKeepsTextUpToItsFirstCarriageReturn", false, L"x", {clip(L"/tmp/a\r\n"), key(VK_END), ctrl('V')},
         L"x/tmp/a", 7, 7, nullptr},
        {"PasteOfALineBreakFirstInsertsNothing", false, L"ab", {clip(L"\nzz"), key(VK_END), ctrl('V')}, L"ab", 2, 2,
         nullptr},
        {"TabEnterAndEscInsertNothing", false, L"ab",
         {key(VK_END), key(VK_TAB, 0, L'\t'), key(VK_RETURN, 0, L'\r'), key(VK_ESCAPE, 0, 0x1B)}, L"ab", 2, 2, nullptr},
        {"UndoTakesBackTheTypedRunAndRedoesIt", false, L"ab", {key(VK_END), type(L"cd"), ctrl('Z')}, L"ab", 2, 2,
         nullptr},
        {"UndoTwiceRedoes", false, L"ab", {key(VK_END), type(L"cd"), ctrl('Z'), ctrl('Z')}, L"abcd", 4, 4, nullptr},
        {"UndoTakesBackAPaste", false, L"ab", {clip(L"XY"), ctrl('A'), ctrl('V'), ctrl('Z')}, L"ab", 0, 2, nullptr},
        {"AReadOnlyFieldRefusesEdits", true, L"900150983cd2",
         {type(L"xyz"), key(VK_END), key(VK_BACK), key(VK_HOME), key(VK_DELETE), clip(L"pasted"), ctrl('V'),
          ctrl('A'), ctrl('X'), key(VK_DELETE, kShift), ctrl('Z')},
         L"900150983cd2", 0, 12, L"pasted"},
        {"AReadOnlyFieldSelectsAndCopies", true, L"900150983cd2",
         seq({{key(VK_END)}, times(4, shift(VK_LEFT)), {ctrl('C')}}), L"900150983cd2", 8, 12, L"3cd2"},
    };
    return all;
}

}  // namespace editcases
