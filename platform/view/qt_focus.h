// The focus mark as a Windows dialog draws it: a dotted rectangle inside the focused button or
// around the focused check box's caption (an edit shows its caret). Drawn whenever the control
// has the focus, however the focus got there: in the main dialog no key ever moves it.
#pragma once

namespace view::qt {

// Makes the application's style draw that mark. Once per process; the view calls it when it
// starts, after the style is chosen (-style or QT_STYLE_OVERRIDE are kept, only the mark changes).
void installFocusMarks();

}  // namespace view::qt
