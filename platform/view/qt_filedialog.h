// The open and save dialogs drawn by Qt's own (widgets-based) file dialog.
#pragma once

#include <QString>
#include <string>

#include "view/backend.h"

class QWidget;

namespace view::qt {

// Runs the dialog modal to owner (which may be null); true with the chosen full path.
bool runQtFileDialog(QWidget* owner, const FileDialogRequest& request, std::wstring& chosen);

// The Qt name filter for one filter pair: "All" with "*.*" is "All (*)", since on Linux a name
// need not have a dot; several patterns are separated by ';' in Windows and by spaces in Qt.
QString qtNameFilter(const std::wstring& name, const std::wstring& pattern);

}  // namespace view::qt
