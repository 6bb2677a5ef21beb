// The open and save dialogs on Qt's widgets-based QFileDialog: the same look and behaviour on
// every desktop, and no portal or platform plugin between the program and its choice.
#include "view/qt_filedialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStyle>
#include <QStringList>

#include "common/utf8.h"
#include "view/qt_text.h"

namespace view::qt {

namespace {

// A QFileDialog that keeps itself open, with a warning, while the typed name's folder does not
// exist: Qt checks that much for an existing file only, and a save dialog needs it for a new name.
class FileDialog final : public QFileDialog {
public:
    FileDialog(QWidget* owner, bool folderMustExist) : QFileDialog(owner), folderMustExist_(folderMustExist) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (folderMustExist_ && !files.isEmpty()) {
            const QFileInfo info(files.first());
            if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nThis folder does not exist.\nCheck that the path is right.")
                                         .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool folderMustExist_;
};

}  // namespace

// The style's own pictures: no icon theme lookup by MIME type, which could look inside the file.
QIcon NameOnlyIconProvider::icon(IconType type) const {
    QStyle* style = QApplication::style();
    switch (type) {
    case Folder: return style->standardIcon(QStyle::SP_DirIcon);
    case Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
    case Trashcan: return style->standardIcon(QStyle::SP_TrashIcon);
    case Network: return style->standardIcon(QStyle::SP_DriveNetIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// QFileInfo answers from the status the model's own thread already read.
QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    const QMimeDatabase types;
    const QMimeType type = info.isDir() ? types.mimeTypeForName(QStringLiteral("inode/directory"))
                                        : types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return type.isValid() ? type.comment() : QString();
}

QString qtNameFilter(const std::wstring& name, const std::wstring& pattern) {
    QStringList patterns;
    for (const QString& p : toQString(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        if (trimmed.isEmpty()) continue;
        patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    const QString label = name.empty() ? patterns.join(QLatin1Char(' ')) : toQString(name);
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool runQtFileDialog(QWidget* owner, const FileDialogRequest& request, std::wstring& chosen) {
    const bool existingFile = request.existingFileOnly();
    NameOnlyIconProvider icons;  // outlives the dialog, which only borrows it
    FileDialog dialog(owner, request.folderMustExist() && !existingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Nothing on this thread may wait on a file's content: icons and types by name only, and no
    // folder's own icon file read.
    dialog.setIconProvider(&icons);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    if (!request.title.empty()) dialog.setWindowTitle(toQString(request.title));  // else Qt's "Open" / "Save As"
    dialog.setNameFilter(qtNameFilter(request.filterName, request.filterPattern));
    dialog.setDefaultSuffix(QString());  // a typed name is taken as it is
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The program replaces an existing report without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(existingFile ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!request.initialFolder.empty()) dialog.setDirectory(toQString(request.initialFolder));
    if (!request.proposedName.empty()) dialog.selectFile(toQString(request.proposedName));
    dialog.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return false;
    // Back to the bytes of the file system's name, then to the layer's wide form of them.
    const QByteArray bytes = QFile::encodeName(QFileInfo(files.first()).absoluteFilePath());
    chosen = platform::widen(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
}

}  // namespace view::qt
