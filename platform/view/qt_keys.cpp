// Key strokes between Qt and the window model: Qt keys as Windows virtual keys, and back.
#include "view/qt_keys.h"

#include <QKeyEvent>

#include "user32/input.h"

namespace view::qt {

namespace {

// One row of the table that virtualKeyOf searches from the top. Several Qt keys may share one vk,
// as Return and Enter share VK_RETURN, so the table cannot simply be read backwards and qtKeyOf
// makes its own choice for the way back.
struct KeyPair {
    int qtKey;
    UINT vk;
};

// Keys whose virtual key is not their own character. Shifted punctuation gives the key it is
// typed on in the US layout, as Windows names keys by their place rather than their character.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},        {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},        {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},        {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, VK_APPS},        {Qt::Key_Exclam, '1'},         {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},      {Qt::Key_Dollar, '4'},         {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},     {Qt::Key_Ampersand, '7'},      {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},       {Qt::Key_ParenRight, '0'},     {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},      {Qt::Key_Equal, VK_OEM_PLUS},  {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},  {Qt::Key_Less, VK_OEM_COMMA},  {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Question, VK_OEM_2},  {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},  {Qt::Key_Bar, VK_OEM_5},       {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
};

}  // namespace

// Tries the letter, digit and function key ranges first, then the table, and last the typed text.
// The result names the key alone: Shift+1 arriving as Key_Exclam gives '1', and the Shift has to
// come from modifiersOf.
UINT virtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    // Qt gives a letter key the same code with or without Shift, so "a" and "A" both become 'A'.
    // The case survives only in what typedCharOf returns.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
    for (const KeyPair& p : kKeys)
        if (p.qtKey == key) return p.vk;
    // Reached by keys in no range and not in the table. A key typing "é" gives VK_PACKET, so its
    // character must be taken from typedCharOf; a key without text gives 0, and so does the "é"
    // key with Ctrl alone held.
    return typedCharOf(event) != 0 ? VK_PACKET : 0;
}

// Translates the held modifiers bit by bit, then corrects the bit of the key that the event itself
// is about.
unsigned modifiersOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= user32::input::kShift;
    if (modifiers & Qt::ControlModifier) bits |= user32::input::kControl;
    if (modifiers & Qt::AltModifier) bits |= user32::input::kAlt;
    // Stays 0 unless the event's key is itself Shift, Ctrl or Alt; for other keys the last line
    // then leaves the bits as they are.
    unsigned own = 0;
    switch (event.key()) {
        case Qt::Key_Shift: own = user32::input::kShift; break;
        case Qt::Key_Control: own = user32::input::kControl; break;
        case Qt::Key_Alt: own = user32::input::kAlt; break;
        default: break;
    }
    // Set or cleared by hand, so the result does not depend on whether Qt already counts the key
    // in its modifiers. Releasing Shift while Ctrl is held turns kShift | kControl into kControl;
    // pressing Ctrl alone gives kControl.
    return event.type() == QEvent::KeyRelease ? bits & ~own : bits | own;
}

// Looks at the first character of the event's text only. virtualKeyOf relies on the 0 result to
// tell a key without a character from one to report as VK_PACKET.
wchar_t typedCharOf(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) return 0;
    // With Ctrl (and no Alt, which with Ctrl stands for AltGr) a key types no character that an
    // edit would insert, whatever text the platform attaches.
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) return 0;
    // QString holds UTF-16, so a character above U+FFFF takes two units: D83D DE00 is joined to
    // 1F600. The size check keeps at(1) inside the text.
    const char32_t cp = text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()
                            ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                            : text.at(0).unicode();
    if (cp < 0x20 || cp == 0x7F) return 0;  // Ctrl+letter, Tab, Enter, Esc, Backspace: keys, not text
    // The joined code point fits in one wchar_t because that type has 32 bits on Linux.
    return static_cast<wchar_t>(cp);
}

// Where virtualKeyOf folds several Qt keys into one, this gives the plain one: VK_RETURN becomes
// Key_Return and VK_TAB becomes Key_Tab. Virtual keys without a case, such as VK_SHIFT or
// VK_OEM_1, give Key_unknown, so callers need to expect it.
Qt::Key qtKeyOf(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + static_cast<int>(vk - 'A'));
    if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + static_cast<int>(vk - '0'));
    switch (vk) {
        case VK_BACK: return Qt::Key_Backspace;
        case VK_TAB: return Qt::Key_Tab;
        case VK_RETURN: return Qt::Key_Return;
        case VK_ESCAPE: return Qt::Key_Escape;
        case VK_SPACE: return Qt::Key_Space;
        case VK_APPS: return Qt::Key_Menu;
        case VK_DELETE: return Qt::Key_Delete;
        case VK_INSERT: return Qt::Key_Insert;
        case VK_LEFT: return Qt::Key_Left;
        case VK_RIGHT: return Qt::Key_Right;
        case VK_UP: return Qt::Key_Up;
        case VK_DOWN: return Qt::Key_Down;
        case VK_HOME: return Qt::Key_Home;
        case VK_END: return Qt::Key_End;
        case VK_PRIOR: return Qt::Key_PageUp;
        case VK_NEXT: return Qt::Key_PageDown;
        default: return Qt::Key_unknown;
    }
}

// The reverse of the first half of modifiersOf. No key is known here, so a modifier key's own
// press or release is not accounted for.
Qt::KeyboardModifiers qtModifiersOf(unsigned modifiers) {
    Qt::KeyboardModifiers m = Qt::NoModifier;
    if (modifiers & user32::input::kShift) m |= Qt::ShiftModifier;
    if (modifiers & user32::input::kControl) m |= Qt::ControlModifier;
    if (modifiers & user32::input::kAlt) m |= Qt::AltModifier;
    return m;
}

}  // namespace view::qt
