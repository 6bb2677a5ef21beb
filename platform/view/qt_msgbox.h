// Message boxes drawn by Qt's QMessageBox, with the buttons and icon a Win32 box type asks for.
#pragma once

#include "user32/view.h"

class QWidget;

namespace view::qt {

// Runs the box modal to owner (which may be null); gives the Win32 identifier of the button.
int runQtMessageBox(QWidget* owner, const MessageBoxRequest& request);

}  // namespace view::qt
