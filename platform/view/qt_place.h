// Where a window without an owner opens. The window manager places the first copy of the program
// that runs; each further copy running beside it opens a step down and right of the screen's
// centre, as Windows cascades the windows it places, so two copies never open on top of each other.
#pragma once

class QWidget;

namespace view::qt {

// Moves a top-level window that has no owner to its copy's place, before it is first shown; the
// first copy's is left to the window manager.
void placeUnownedWindow(QWidget* top);

}  // namespace view::qt
