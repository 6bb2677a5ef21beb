// Qt key events as the virtual keys, modifiers and characters the model's queue gets.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "user32/input.h"
#include "view/qt_keys.h"
#include "win32.h"

namespace {

using user32::input::kAlt;
using user32::input::kControl;
using user32::input::kShift;

// Hand-built key events go straight into three separate conversions, for virtual key, modifier
// bits and typed character, so no widget or focus takes part. The second test goes the other way,
// from virtual key to Qt key, and feeds the result back through the first conversion.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    // UTF-8, decoded when the event is built: the two bytes c3 a9 become the one character U+00E9.
    const char* text;
    UINT vk;
    // A modifier key's own press counts itself: Key_Control arrives with NoModifier, yet kControl
    // is expected.
    unsigned bits;
    // 0 means nothing is typed. Tab, Return and Backspace expect 0 although their events carry
    // control characters, and so does Ctrl+V carrying "v"; Alt+/ still types its slash.
    wchar_t ch;
};

TEST(QtKeys, KeyEventsBecomeVirtualKeysAndCharacters) {
    const KeyCase cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'A', 0, L'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A', kShift, L'A'},
        {Qt::Key_7, Qt::NoModifier, "7", '7', 0, L'7'},
        {Qt::Key_Ampersand, Qt::ShiftModifier, "&", '7', kShift, L'&'},
        {Qt::Key_Slash, Qt::AltModifier, "/", VK_OEM_2, kAlt, L'/'},          // the About accelerators
        {Qt::Key_Question, Qt::AltModifier | Qt::ShiftModifier, "?", VK_OEM_2, kAlt | kShift, L'?'},
        {Qt::Key_F4, Qt::AltModifier, "", VK_F4, kAlt, 0},
        {Qt::Key_Tab, Qt::NoModifier, "\t", VK_TAB, 0, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, kShift, 0},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, 0, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, 0, 0},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, 0, 0},
        {Qt::Key_Space, Qt::NoModifier, " ", VK_SPACE, 0, L' '},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, 0, 0},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", VK_DELETE, 0, 0},
        {Qt::Key_Home, Qt::ShiftModifier, "", VK_HOME, kShift, 0},
        {Qt::Key_C, Qt::ControlModifier, "\x03", 'C', kControl, 0},
        {Qt::Key_V, Qt::ControlModifier, "v", 'V', kControl, 0},  // some platforms attach the letter
        {Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", VK_PACKET, 0, L'\u00e9'},
        {Qt::Key_Control, Qt::NoModifier, "", VK_CONTROL, kControl, 0},  // held from its own press
        {Qt::Key_Dead_Acute, Qt::NoModifier, "", 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        // Both Key_A rows trace as 65, so the expected bits tell them apart.
        SCOPED_TRACE(c.key);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(view::qt::virtualKeyOf(event), c.vk);
        EXPECT_EQ(view::qt::modifiersOf(event), c.bits);
        EXPECT_EQ(view::qt::typedCharOf(event), c.ch);
    }
}

TEST(QtKeys, TheModelsEditingKeysGoBackToQt) {
    for (UINT vk : {UINT('A'), UINT('C'), UINT('V'), UINT('X'), UINT('Z'), UINT(VK_BACK), UINT(VK_DELETE),
                    UINT(VK_LEFT), UINT(VK_RIGHT), UINT(VK_HOME), UINT(VK_END)}) {
        SCOPED_TRACE(vk);
        const Qt::Key key = view::qt::qtKeyOf(vk);
        // A key without a mapping ends the whole test here, including the modifier checks after
        // the loop.
        ASSERT_NE(key, Qt::Key_unknown);
        // The event has no text, so the key code alone must lead back to vk.
        EXPECT_EQ(view::qt::virtualKeyOf(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier)), vk);
    }
    EXPECT_EQ(view::qt::qtModifiersOf(kShift | kControl), Qt::ShiftModifier | Qt::ControlModifier);
    // Its release lets it go.
    EXPECT_EQ(view::qt::modifiersOf(QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier)), 0u);
}

}  // namespace
