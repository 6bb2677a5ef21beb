// What a screen reader hears of the model's windows: each window's role, and a name derived from
// the window and its siblings the way Windows' accessibility layer derives it, so that it holds
// for any template.
#pragma once

#include <functional>
#include <string>

#include "win32.h"

class QWidget;

namespace view::qt {

// The accessible name of a window of the model: a top-level window's caption; a button's, check
// box's or text label's caption with its access-key '&' taken out; a group box's caption and an
// edit's or progress bar's label (the text label beside it on its row, else the label or group
// box caption above it, else the nearest text label before it in the template), without the
// trailing ':' and spaces; a picture's the program's name.
std::wstring accessibleNameOf(HWND hwnd);

// Gives the widget of a top-level window and those of its controls their names. Called when the
// window is made and whenever a caption that names a control may have changed.
void nameWindows(HWND topLevel, const std::function<QWidget*(HWND)>& widgetOf);

// Teaches Qt's accessibility the roles of the view's own widget classes (a dialog window, a group
// box's frame). Once per process; the view calls it when it starts.
void installAccessibleRoles();

}  // namespace view::qt
