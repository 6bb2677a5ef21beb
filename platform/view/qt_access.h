// What a screen reader hears of the model's windows: each window's role, name and state, which
// label names a field, and the order in which the controls are read. All of it is derived from
// the windows' classes, styles and places, the way Windows' accessibility layer derives it, so
// that it holds for any template.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32.h"

class QString;
class QWidget;

namespace view::qt {

// The accessible name of a window of the model: a top-level window's caption; a button's, check
// box's or text label's caption with its access-key '&' taken out; a group box's caption and an
// edit's or progress bar's label (the text label beside it on its row, else the label or group
// box caption above it, else the nearest text label before it in the template), without the
// trailing ':' and spaces; an icon's own text when the program gave it one; any other picture's
// the program's name.
std::wstring accessibleNameOf(HWND hwnd);

// The window whose caption names an edit or progress bar (a text label or a group box), or null.
HWND labelOf(HWND control);

// The edits and progress bars that a text label or group box names, in template order.
std::vector<HWND> labelledBy(HWND label);

// The accessible description of a window: for an edit, the text of its mark, a visible icon
// static on its row to its right with no other edit between them (a row's verdict or status
// picture, whose text says in words what it shows); empty for everything else.
std::wstring accessibleDescriptionOf(HWND hwnd);

// Whether a static is a status line whose changes a screen reader announces without being asked
// (a polite live region): a one-line text that is never wrapped and ends in an ellipsis where it
// is cut (SS_LEFTNOWORDWRAP with SS_ENDELLIPSIS).
bool isLiveStatus(HWND hwnd);

// The order in which a screen reader reads a window's controls: as they stand on screen, row by
// row from the top, each row from left to right. Controls whose vertical extents overlap form one
// row; a group box stands in the row of its caption, above the controls it frames.
std::vector<HWND> readingOrder(HWND topLevel);

// Gives the widget of a top-level window and those of its controls their names and descriptions.
// Called when the window is made and whenever a caption, a mark's text or a mark's visibility
// may have changed.
void nameWindows(HWND topLevel, const std::function<QWidget*(HWND)>& widgetOf);

// What says a status line's new text to a screen reader (by default a notification of the line,
// named with the text, that shows for a moment: AT-SPI's object:state-changed:showing, which
// Orca speaks wherever the focus is); nameWindows calls it once for each change of a status
// line's text.
// Returns the one it replaces, so that a test can put it back.
using Announcer = std::function<void(QWidget* line, const QString& text)>;
Announcer setAnnouncer(Announcer next);

// Teaches Qt's accessibility the view's own interfaces: roles of the view's widget classes (the
// main window a frame, a window it owns a dialog or a window, a group box's frame, a status
// line's notification), the children of a window in reading order (and, at a
// point, the control drawn there rather than the group box round it), fields that are read-only
// or editable text as their style says, a progress bar's value, and the relations between labels
// and the fields and bars they name. Once per process; the view calls it when it starts.
void installAccessibleRoles();

}  // namespace view::qt
