// Key strokes between Qt and the window model: Qt keys as Windows virtual keys for the model's
// queue, and virtual keys back as Qt keys (for driving the view as a person would).
#pragma once

#include <Qt>

#include "win32.h"

class QKeyEvent;

namespace view::qt {

// The virtual key of a Qt key event (US layout for the punctuation keys), VK_PACKET for a key
// that types a character but has no virtual key of its own, or 0 for a key the model has no name for.
UINT virtualKeyOf(const QKeyEvent& event);

// user32::input modifier bits of the event's Shift, Ctrl and Alt. A modifier key counts as held
// from its own press to its own release, as the keyboard state shows it on Windows.
unsigned modifiersOf(const QKeyEvent& event);

// The character the key types, or 0 for none (control characters and keys without text).
wchar_t typedCharOf(const QKeyEvent& event);

// The Qt key and modifiers for a virtual key and modifier bits, or Qt::Key_unknown.
Qt::Key qtKeyOf(UINT vk);
Qt::KeyboardModifiers qtModifiersOf(unsigned modifiers);

}  // namespace view::qt
