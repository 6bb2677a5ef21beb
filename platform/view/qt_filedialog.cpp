// The open and save dialogs on Qt's widgets-based QFileDialog: the same look and behaviour on
// every desktop, and no portal or platform plugin between the program and its choice.
#include "view/qt_filedialog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/utf8.h"
#include "view/qt_text.h"

namespace view::qt {

namespace {

// Asks the file system about every folder of a typed path and the name at its end, on a thread of
// its own, and says on the window thread when the answers came: the status is not kept, only the
// news that asking again will not wait. A name on a file system that never answers leaves its
// thread waiting (it ends when the call returns, or with the process); a person who goes on typing
// meanwhile gets a thread for the newest text, a few at most.
class PathProbe {
public:
    using Answered = std::function<void(const QString& path)>;

    // Some question has had no answer yet.
    bool waiting() const { return running_->load() > 0; }

    void ask(const QString& path, QObject* context, Answered answered) {
        if (running_->load() >= kMostWaiting) {
            pending_ = path;
            havePending_ = true;
            context_ = context;
            answered_ = std::move(answered);
            return;
        }
        start(path, context, std::move(answered));
    }

private:
    static constexpr int kMostWaiting = 4;

    void start(const QString& path, QObject* context, Answered answered) {
        const QByteArray bytes = QFile::encodeName(path);
        QPointer<QObject> guard(context);
        auto running = running_;
        running->fetch_add(1);
        try {
            startThread(bytes, path, guard, std::move(answered), running);
        } catch (...) {
            // No thread to ask on: the name stays ours, and the dialog cannot take it.
            running->fetch_sub(1);
        }
    }

    void startThread(const QByteArray& bytes, const QString& path, const QPointer<QObject>& guard, Answered answered,
                     const std::shared_ptr<std::atomic<int>>& running) {
        std::thread([bytes, path, guard, answered = std::move(answered), running, this] {
            askFileSystem(bytes);
            running->fetch_sub(1);
            QMetaObject::invokeMethod(
                qApp,
                [guard, path, answered, this] {
                    if (guard == nullptr) return;
                    answered(path);
                    if (havePending_ && running_->load() < kMostWaiting) {
                        havePending_ = false;
                        start(pending_, context_, std::move(answered_));
                    }
                },
                Qt::QueuedConnection);
        }).detach();
    }

    // The status of each folder on the way, as Qt's dialog and model ask for them, then of the name.
    static void askFileSystem(const QByteArray& path) {
        struct stat st;
        for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
            ::stat(path.left(slash).constData(), &st);
        ::stat(path.constData(), &st);
    }

    // Counted by the threads, which may outlive the dialog and this probe.
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    QString pending_;
    bool havePending_ = false;
    QObject* context_ = nullptr;
    Answered answered_;
};

// A QFileDialog that never waits on the file system on the window thread for a name a person
// types. Qt's dialog asks about the typed name at every keystroke (to enable its button, to
// complete, to select), on the window thread: on a mount that does not answer the whole program
// would hang there. So the person types into a field of ours in the place of Qt's; the name goes
// to Qt's own field only once the file system has answered for it off the window thread, and an
// accept waits for that. Names that Qt puts into its field (a click in the list) show in ours.
// It also keeps itself open, with a warning, while the typed name's folder does not exist: Qt
// checks that much for an existing file only, and a save dialog needs it for a new name.
class FileDialog final : public QFileDialog {
public:
    FileDialog(QWidget* owner, bool folderMustExist) : QFileDialog(owner), folderMustExist_(folderMustExist) {}

    // Puts the field of ours in the place of Qt's, once the dialog's widgets exist.
    void takeTypedNames() {
        qtField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* grid = findChild<QGridLayout*>(QStringLiteral("gridLayout"));
        if (qtField_ == nullptr || grid == nullptr) return;
        typed_ = new QLineEdit(this);
        typed_->setObjectName(QStringLiteral("typedNameEdit"));
        typed_->setText(qtField_->text());
        // No completer: Qt's asks its model for the typed path's folders and names, and the model
        // looks up, on this thread, each one its list does not hold yet (a hung mount held the
        // window there until it answered).
        delete grid->replaceWidget(qtField_, typed_);
        qtField_->hide();
        // Where Qt gives its field the focus (as the dialog shows), ours takes it.
        qtField_->setFocusProxy(typed_);
        if (auto* label = findChild<QLabel*>(QStringLiteral("fileNameLabel"))) label->setBuddy(typed_);
        typed_->setFocus();
        connect(typed_, &QLineEdit::textChanged, this, [this](const QString& text) { onTyped(text); });
        connect(typed_, &QLineEdit::returnPressed, this, [this] { accept(); });
        connect(qtField_, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (typed_->text() == text) return;
            const QSignalBlocker quiet(typed_);
            typed_->setText(text);
        });
        // Qt fills its own field from a click in the list only while that field shows: the names
        // clicked go to both fields here, as Qt would put them into its own.
        list_ = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        model_ = findChild<QFileSystemModel*>();
        if (list_ != nullptr && list_->selectionModel() != nullptr && model_ != nullptr)
            connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { onChosenInList(); });
    }

    // The file system left a question of this dialog unanswered.
    bool waitedOn() const { return probe_.waiting(); }

    void accept() override {
        if (typed_ != nullptr && typed_->text() != qtField_->text()) {
            // Once the file system has answered for what was typed.
            acceptWhenAnswered_ = true;
            return;
        }
        acceptWhenAnswered_ = false;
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

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (typed_ != nullptr) typed_->setFocus(Qt::OtherFocusReason);
    }

private:
    // The full path Qt makes of a typed name: from the folder shown, with ~ for the home folder.
    QString fullPathOf(const QString& text) const {
        QString path = text;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        if (!QDir::isAbsolutePath(path)) path = directory().absolutePath() + QLatin1Char('/') + path;
        return QDir::cleanPath(path);
    }

    void onTyped(const QString& text) {
        if (text.isEmpty()) {
            qtField_->setText(text);
            return;
        }
        probe_.ask(fullPathOf(text), this, [this, text](const QString&) { onAnswered(text); });
    }

    // The file system answered for text: Qt may have it now, if it is still what the field holds.
    // What the list showed as chosen goes: Qt chooses the typed name there afresh.
    void onAnswered(const QString& text) {
        // A dialog that has ended (and is kept, its model still waiting) takes no more names.
        if (!isVisible() || typed_->text() != text) return;
        applyingTyped_ = true;
        if (list_ != nullptr && list_->selectionModel() != nullptr) list_->selectionModel()->clearSelection();
        qtField_->setText(text);
        applyingTyped_ = false;
        if (acceptWhenAnswered_) accept();
    }

    // The files (not folders) chosen in the list, by name, as Qt writes several into its field.
    void onChosenInList() {
        if (applyingTyped_) return;
        QStringList names;
        for (const QModelIndex& row : list_->selectionModel()->selectedRows())
            if (!model_->isDir(row)) names << row.data().toString();
        if (names.isEmpty()) return;
        QString text = names.first();
        if (names.size() > 1) text = QLatin1Char('"') + names.join(QLatin1String("\" \"")) + QLatin1Char('"');
        {
            const QSignalBlocker quiet(typed_);
            typed_->setText(text);
        }
        qtField_->setText(text);
    }

    bool folderMustExist_;
    QLineEdit* qtField_ = nullptr;
    QLineEdit* typed_ = nullptr;
    bool acceptWhenAnswered_ = false;
    bool applyingTyped_ = false;
    QAbstractItemView* list_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    PathProbe probe_;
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

namespace {

// Whether every name in a folder answers for its status within ms: the work that the dialog's
// model may still have in hand there, asked again on a thread of its own.
bool folderAnswers(const QString& folder, int ms) {
    struct Waiting {
        std::mutex lock;
        std::condition_variable done;
        bool answered = false;
    };
    auto waiting = std::make_shared<Waiting>();
    const QByteArray path = QFile::encodeName(folder);
    std::thread([waiting, path] {
        if (DIR* dir = ::opendir(path.constData())) {
            int names = 0;
            while (const dirent* entry = ::readdir(dir)) {
                if (++names > 10000) break;
                struct stat st;
                ::fstatat(::dirfd(dir), entry->d_name, &st, 0);
            }
            ::closedir(dir);
        }
        std::lock_guard hold(waiting->lock);
        waiting->answered = true;
        waiting->done.notify_all();
    }).detach();
    std::unique_lock hold(waiting->lock);
    return waiting->done.wait_for(hold, std::chrono::milliseconds(ms), [&] { return waiting->answered; });
}

// Dialogs whose model still waits on a file system that does not answer: Qt's model waits for its
// thread when it goes, so such a dialog is kept, hidden and owned by no window, for the rest of
// the run rather than hold the window thread for as long as the file system takes.
std::vector<std::unique_ptr<FileDialog>>& keptDialogs() {
    static auto* kept = new std::vector<std::unique_ptr<FileDialog>>;
    return *kept;
}
std::vector<std::unique_ptr<NameOnlyIconProvider>>& keptIcons() {
    static auto* kept = new std::vector<std::unique_ptr<NameOnlyIconProvider>>;
    return *kept;
}

// Lets a dialog go once it has ended: at once when nothing of it may still wait, else kept.
void letGo(std::unique_ptr<FileDialog> dialog, std::unique_ptr<NameOnlyIconProvider> icons) {
    dialog->hide();
    if (!dialog->waitedOn() && folderAnswers(dialog->directory().absolutePath(), 200)) {
        dialog.reset();
        icons.reset();
        return;
    }
    dialog->setParent(nullptr);
    keptDialogs().push_back(std::move(dialog));
    keptIcons().push_back(std::move(icons));
}

}  // namespace

bool runQtFileDialog(QWidget* owner, const FileDialogRequest& request, std::wstring& chosen) {
    const bool existingFile = request.existingFileOnly();
    // The icons outlive the dialog, which only borrows them (the dialog goes first, below).
    auto icons = std::make_unique<NameOnlyIconProvider>();
    auto owned = std::make_unique<FileDialog>(owner, request.folderMustExist() && !existingFile);
    FileDialog& dialog = *owned;
    struct Release {
        std::unique_ptr<FileDialog>& dialog;
        std::unique_ptr<NameOnlyIconProvider>& icons;
        ~Release() { letGo(std::move(dialog), std::move(icons)); }
    } release{owned, icons};
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Nothing on this thread may wait on a file's content: icons and types by name only, and no
    // folder's own icon file read.
    dialog.setIconProvider(icons.get());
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
    dialog.takeTypedNames();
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
