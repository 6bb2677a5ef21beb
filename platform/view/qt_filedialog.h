// The open and save dialogs drawn by Qt's own (widgets-based) file dialog.
#pragma once

#include <QAbstractFileIconProvider>
#include <QString>
#include <string>

#include "user32/view.h"

class QWidget;

namespace view::qt {

// Icons and type names for the file dialog's list from the name alone. Qt's own provider asks
// the MIME database about each file it lists, and that reads the file's first bytes: a file whose
// read never returns (/proc/kmsg, a hung network or FUSE mount) would hang the dialog for good.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// Runs the dialog modal to owner (which may be null); true with the chosen full path.
bool runQtFileDialog(QWidget* owner, const FileDialogRequest& request, std::wstring& chosen);

// The Qt name filter for one filter pair: "All" with "*.*" is "All (*)", since on Linux a name
// need not have a dot; several patterns are separated by ';' in Windows and by spaces in Qt.
QString qtNameFilter(const std::wstring& name, const std::wstring& pattern);

}  // namespace view::qt
