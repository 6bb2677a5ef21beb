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
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QStringListModel>
#include <QTimer>
#include <QCursor>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QUrl>
#include <QItemSelectionModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QShortcut>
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

#include "common/seams.h"
#include "common/utf8.h"
#include "view/qt_text.h"

namespace view::qt {

namespace {

// The status of each folder on the way to path, as Qt's dialog and model ask for them, then of the
// name. A test may hold the question for one path ("FileDialog.ask:PATH") to make it wait.
void askFileSystem(const QByteArray& path) {
    platform::seams::fails("FileDialog.ask", path.constData());
    struct stat st;
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::stat(path.left(slash).constData(), &st);
    ::stat(path.constData(), &st);
}

// Whether question, asked on a thread of its own, is answered within ms. A question that is not
// leaves its thread waiting, until the call returns or the process ends.
bool answersWithin(std::function<void()> question, int ms) {
    struct Waiting {
        std::mutex lock;
        std::condition_variable done;
        bool answered = false;
    };
    auto waiting = std::make_shared<Waiting>();
    try {
        std::thread([waiting, question = std::move(question)] {
            question();
            std::lock_guard hold(waiting->lock);
            waiting->answered = true;
            waiting->done.notify_all();
        }).detach();
    } catch (...) {
        return false;  // no thread to ask on: taken as no answer
    }
    std::unique_lock hold(waiting->lock);
    return waiting->done.wait_for(hold, std::chrono::milliseconds(ms), [&] { return waiting->answered; });
}

// Whether every path (its folders, then its name) answers within ms.
bool pathsAnswer(const QStringList& paths, int ms) {
    std::vector<QByteArray> bytes;
    for (const QString& path : paths) bytes.push_back(QFile::encodeName(path));
    return answersWithin([bytes = std::move(bytes)] {
        for (const QByteArray& path : bytes) askFileSystem(path);
    }, ms);
}

// Asks the file system about every folder of one or more paths and the names at their ends, on a
// thread of its own, and says on the window thread when the answers came: the status is not kept,
// only the news that asking again will not wait. A name on a file system that never answers leaves its
// thread waiting (it ends when the call returns, or with the process); a person who goes on typing
// meanwhile gets a thread for the newest text, a few at most.
class PathProbe {
public:
    using Answered = std::function<void()>;

    // Some question has had no answer yet.
    bool waiting() const { return running_->load() > 0; }

    void ask(const QStringList& paths, QObject* context, Answered answered) {
        if (running_->load() >= kMostWaiting) {
            pending_ = paths;
            havePending_ = true;
            context_ = context;
            answered_ = std::move(answered);
            return;
        }
        start(paths, context, std::move(answered));
    }

private:
    static constexpr int kMostWaiting = 4;

    void start(const QStringList& paths, QObject* context, Answered answered) {
        std::vector<QByteArray> bytes;
        for (const QString& path : paths) bytes.push_back(QFile::encodeName(path));
        QPointer<QObject> guard(context);
        auto running = running_;
        running->fetch_add(1);
        try {
            startThread(std::move(bytes), guard, std::move(answered), running);
        } catch (...) {
            // No thread to ask on: the name stays ours, and the dialog cannot take it.
            running->fetch_sub(1);
        }
    }

    void startThread(std::vector<QByteArray> bytes, const QPointer<QObject>& guard, Answered answered,
                     const std::shared_ptr<std::atomic<int>>& running) {
        std::thread([bytes = std::move(bytes), guard, answered = std::move(answered), running, this] {
            for (const QByteArray& path : bytes) askFileSystem(path);
            running->fetch_sub(1);
            QMetaObject::invokeMethod(
                qApp,
                [guard, answered, this] {
                    if (guard == nullptr) return;
                    answered();
                    if (havePending_ && running_->load() < kMostWaiting) {
                        havePending_ = false;
                        start(pending_, context_, std::move(answered_));
                    }
                },
                Qt::QueuedConnection);
        }).detach();
    }

    // Counted by the threads, which may outlive the dialog and this probe.
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    QStringList pending_;
    bool havePending_ = false;
    QObject* context_ = nullptr;
    Answered answered_;
};

// Takes a signal that only the old string form of connect reaches (a private class's) to a function.
class UrlRelay final : public QObject {
    Q_OBJECT
public:
    UrlRelay(QObject* parent, std::function<void(const QUrl&)> to) : QObject(parent), to_(std::move(to)) {}
public slots:
    void take(const QUrl& url) { to_(url); }

private:
    std::function<void(const QUrl&)> to_;
};

// A QFileDialog that never waits on the file system on the window thread for a name a person
// types. Qt's dialog asks about the typed name at every keystroke (to enable its button, to
// complete, to select), on the window thread: on a mount that does not answer the whole program
// would hang there. So the person types into a field of ours in the place of Qt's; the name goes
// to Qt's own field only once the file system has answered for it off the window thread, and an
// accept waits for that. Names that Qt puts into its field (a click in the list) show in ours.
// Going to another folder (the list, "Look in", Back, Forward, Parent, the places on the side) asks
// about the folder on a thread first, and only then lets Qt go there: Qt's dialog and model look
// the folder up on this thread as they go. Meanwhile the pointer shows the dialog is busy, the name
// field says which folder it waits for, and the dialog answers, cancels and closes as ever. An
// accept likewise asks about the chosen name first, which Qt then looks up here.
// It also keeps itself open, with a warning, while the typed name's folder does not exist: Qt
// checks that much for an existing file only, and a save dialog needs it for a new name.
class FileDialog final : public QFileDialog {
public:
    // Opens in folder, which must have answered: Qt's own choice when given none is the folder its
    // last dialog showed, which it looks up here.
    FileDialog(QWidget* owner, const QString& folder, bool folderMustExist)
        : QFileDialog(owner, QString(), folder), folderMustExist_(folderMustExist) {}

    // Puts the field of ours in the place of Qt's, once the dialog's widgets exist.
    void takeTypedNames() {
        qtField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* grid = findChild<QGridLayout*>(QStringLiteral("gridLayout"));
        if (qtField_ == nullptr || grid == nullptr) return;
        typed_ = new QLineEdit(this);
        typed_->setObjectName(QStringLiteral("typedNameEdit"));
        typed_->setText(qtField_->text());
        // Not Qt's completer: that asks its model for the typed path's folders and names, and the
        // model looks up, on this thread, each one its list does not hold yet (a hung mount held
        // the window there until it answered). Ours offers the names the list already shows.
        delete grid->replaceWidget(qtField_, typed_);
        qtField_->hide();
        // In Qt's field's place in the tab order too: Shift+Tab goes back to the list.
        QWidget::setTabOrder(qtField_, typed_);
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
        // Qt's own answer to a choice in the list looks the names chosen up here (to set its
        // button): ours asks first.
        if (list_ != nullptr && list_->selectionModel() != nullptr && model_ != nullptr) {
            QObject::disconnect(list_->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
                                SLOT(_q_selectionChanged()));
            connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { onChosenInList(); });
        }
        guardNavigation();
        completeFromList();
    }

    // Goes to folder and proposes the name once the file system has answered for paths (the
    // dialog shows it waits meanwhile), unless the person went elsewhere or typed a name first.
    void goWhenAnswered(const QStringList& paths, const QString& folder, const QString& name) {
        const QString before = typed_ != nullptr ? typed_->text() : QString();
        goThen(paths, [this, folder, name, before] {
            if (!folder.isEmpty()) setDirectory(folder);
            if (!name.isEmpty() && (typed_ == nullptr || typed_->text() == before)) selectFile(name);
        });
    }

    // Qt's dialog makes, renames and deletes names on the window thread, and its Create New Folder
    // does so even in a read-only dialog. A save dialog keeps Create New Folder (makesFolders),
    // which asks about the folder shown first; an open dialog has none. Neither offers renaming or
    // deleting: a save dialog has no need of them, and its rename of a name happens here as the
    // edit is committed. False where Qt's signals could not all be taken over: the dialog is then
    // to be read-only.
    bool guardChanges(bool makesFolders) {
        auto* button = findChild<QAbstractButton*>(QStringLiteral("newFolderButton"));
        auto* making = findChild<QAction*>(QStringLiteral("qt_new_folder_action"));
        auto* renaming = findChild<QAction*>(QStringLiteral("qt_rename_action"));
        auto* deleting = findChild<QAction*>(QStringLiteral("qt_delete_action"));
        if (button == nullptr || making == nullptr || renaming == nullptr || deleting == nullptr) return false;
        bool taken = QObject::disconnect(button, SIGNAL(clicked()), this, SLOT(_q_createDirectory()));
        taken = QObject::disconnect(making, SIGNAL(triggered()), this, SLOT(_q_createDirectory())) && taken;
        if (makesFolders && taken) {
            connect(button, &QAbstractButton::clicked, this, [this] { makeFolder(); });
            connect(making, &QAction::triggered, this, [this] { makeFolder(); });
        } else {
            button->hide();
            making->setVisible(false);
        }
        // Out of the list's menu, and cut off from what Qt would do at them; Delete in the list and
        // an edit begun in it (F2) likewise. Qt edits the folder it has just made by a call of its own.
        for (QAction* action : {renaming, deleting}) {
            action->setVisible(false);
            QObject::disconnect(action, nullptr, this, nullptr);
        }
        for (QShortcut* key : findChildren<QShortcut*>())
            QObject::disconnect(key, SIGNAL(activated()), this, SLOT(_q_deleteCurrent()));
        for (QAbstractItemView* view : {list_, tree_})
            if (view != nullptr) view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return taken;
    }

    // The file system left a question of this dialog unanswered.
    bool waitedOn() const { return probe_.waiting() || goProbe_.waiting(); }

    void accept() override {
        if (typed_ != nullptr && typed_->text() != qtField_->text()) {
            // Once the file system has answered for what was typed.
            acceptWhenAnswered_ = true;
            return;
        }
        acceptWhenAnswered_ = false;
        const QStringList files = selectedFiles();
        // Qt looks the chosen name up (is it there, is it a folder to go into): once it answered.
        if (!files.isEmpty() && files.first() != answeredChoice_) {
            const QString choice = files.first();
            goThen({choice}, [this, choice] {
                answeredChoice_ = choice;
                accept();
            });
            return;
        }
        answeredChoice_.clear();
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
    // The keys by which Qt's list goes to another folder: Enter on a folder, Backspace, Alt+arrows.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || (watched != list_ && watched != tree_))
            return QFileDialog::eventFilter(watched, event);
        auto* view = static_cast<QAbstractItemView*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
            view->currentIndex().isValid()) {
            onActivated(view->currentIndex());
            return true;
        }
        if ((key->key() == Qt::Key_Backspace && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_Up && mods == Qt::AltModifier)) {
            goToParent();
            return true;
        }
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Back) &&
            (mods == Qt::AltModifier || key->key() == Qt::Key_Back)) {
            goBack();
            return true;
        }
        if (key->key() == Qt::Key_Right && mods == Qt::AltModifier) {
            goForward();
            return true;
        }
        return QFileDialog::eventFilter(watched, event);
    }

    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (typed_ != nullptr) typed_->setFocus(Qt::OtherFocusReason);
    }

private:
    // Takes over the signals by which Qt's own widgets go to another folder; one Qt no longer sends
    // to the slot named stays Qt's.
    void guardNavigation() {
        tree_ = findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        for (QAbstractItemView* view : {list_, tree_}) {
            if (view == nullptr) continue;
            if (QObject::disconnect(view, SIGNAL(activated(QModelIndex)), this, SLOT(_q_enterDirectory(QModelIndex))))
                connect(view, &QAbstractItemView::activated, this,
                        [this](const QModelIndex& row) { onActivated(row); });
            view->installEventFilter(this);
        }
        if (auto* look = findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
            if (QObject::disconnect(look, SIGNAL(textActivated(QString)), this, SLOT(_q_goToDirectory(QString))))
                connect(look, &QComboBox::textActivated, this,
                        [this, look](const QString& text) { onLookIn(look, text); });
        }
        const auto take = [this](const char* name, const char* slot, void (FileDialog::*go)()) {
            auto* button = findChild<QAbstractButton*>(QString::fromLatin1(name));
            if (button != nullptr && QObject::disconnect(button, SIGNAL(clicked()), this, slot))
                connect(button, &QAbstractButton::clicked, this, go);
        };
        take("backButton", SLOT(_q_navigateBackward()), &FileDialog::goBack);
        take("forwardButton", SLOT(_q_navigateForward()), &FileDialog::goForward);
        take("toParentButton", SLOT(_q_navigateToParent()), &FileDialog::goToParent);
        if (QObject* side = findChild<QObject*>(QStringLiteral("sidebar"))) {
            if (QObject::disconnect(side, SIGNAL(goToUrl(QUrl)), this, SLOT(_q_goToUrl(QUrl)))) {
                auto* relay = new UrlRelay(this, [this](const QUrl& url) { onPlace(url); });
                connect(side, SIGNAL(goToUrl(QUrl)), relay, SLOT(take(QUrl)));
            }
        }
        // The folders Qt's Back and Forward go to, kept as Qt keeps them: a folder gone to anew
        // drops those after the one shown.
        visited_ = {directory().absolutePath()};
        at_ = 0;
        if (model_ != nullptr)
            connect(model_, &QFileSystemModel::rootPathChanged, this, [this](const QString& path) {
                if (at_ >= 0 && at_ < visited_.size() && visited_[at_] == path) return;
                visited_ = visited_.mid(0, at_ + 1);
                visited_ << path;
                at_ = static_cast<int>(visited_.size()) - 1;
            });
    }

    // Completion of a name in the folder shown, from the names its list holds: the model's own
    // thread looked them up, and nothing is asked to complete. A path with a folder in it is not
    // completed.
    void completeFromList() {
        if (list_ == nullptr || model_ == nullptr) return;
        listed_ = new QStringListModel(this);
        auto* completer = new QCompleter(listed_, this);
        completer->setCaseSensitivity(Qt::CaseSensitive);
        typed_->setCompleter(completer);
        // Once for each turn of the event loop, however many rows came in it.
        auto* again = new QTimer(this);
        again->setSingleShot(true);
        again->setInterval(0);
        connect(again, &QTimer::timeout, this, [this] {
            const QModelIndex shown = list_->rootIndex();
            QStringList names;
            const int rows = model_->rowCount(shown);
            for (int row = 0; row < rows; ++row) names << model_->index(row, 0, shown).data().toString();
            names.sort();
            if (names != listed_->stringList()) listed_->setStringList(names);
        });
        const auto refresh = [again] { again->start(); };
        connect(model_, &QAbstractItemModel::rowsInserted, again, refresh);
        connect(model_, &QAbstractItemModel::rowsRemoved, again, refresh);
        connect(model_, &QAbstractItemModel::modelReset, again, refresh);
        connect(model_, &QAbstractItemModel::layoutChanged, again, refresh);
        connect(model_, &QAbstractItemModel::dataChanged, again, refresh);
        connect(model_, &QFileSystemModel::rootPathChanged, again, refresh);
        refresh();
    }

    // Asks about paths on a thread, then runs then on this one, unless the person went elsewhere
    // meanwhile or the dialog has ended. The pointer and the name field show what it waits for.
    void goThen(const QStringList& paths, std::function<void()> then) {
        const int mine = ++goings_;
        setCursor(Qt::BusyCursor);
        if (typed_ != nullptr && !paths.isEmpty())
            typed_->setPlaceholderText(tr("Waiting for %1 ...").arg(QDir::toNativeSeparators(paths.first())));
        goProbe_.ask(paths, this, [this, mine, then = std::move(then)] {
            if (mine != goings_ || !isVisible()) return;
            unsetCursor();
            if (typed_ != nullptr) typed_->setPlaceholderText(QString());
            then();
        });
    }

    // Create New Folder: Qt looks up the name it makes in the folder shown, then makes it.
    void makeFolder() {
        goThen({directory().absolutePath() + QLatin1Char('/') + tr("New Folder")},
               [this] { QMetaObject::invokeMethod(this, "_q_createDirectory"); });
    }

    // A row of the list chosen (double click, Enter): a folder is gone into, a file taken.
    void onActivated(const QModelIndex& row) {
        if (model_ == nullptr || row.model() != model_) return;
        const QString path = model_->filePath(row);
        const QPersistentModelIndex kept(row);
        const auto enter = [this, kept] {
            if (kept.isValid())
                QMetaObject::invokeMethod(this, "_q_enterDirectory", Q_ARG(QModelIndex, QModelIndex(kept)));
        };
        // A file: Qt's accept, which asks first.
        if (!path.isEmpty() && !model_->isDir(row)) return enter();
        goThen({path}, enter);
    }

    // An entry of "Look in" chosen: Qt goes to the folder of the entry now current, which its
    // model holds as a URL (the role after Qt::UserRole), else to the text as a path.
    void onLookIn(QComboBox* look, const QString& text) {
        const auto go = [this, text] { QMetaObject::invokeMethod(this, "_q_goToDirectory", Q_ARG(QString, text)); };
        const QUrl url = look->itemData(look->currentIndex(), Qt::UserRole + 1).toUrl();
        QString path = url.isLocalFile() ? url.toLocalFile() : QDir::fromNativeSeparators(text);
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) return go();  // the computer's own entry, no folder
        goThen({path}, go);
    }

    void onPlace(const QUrl& url) {
        const auto go = [this, url] { QMetaObject::invokeMethod(this, "_q_goToUrl", Q_ARG(QUrl, url)); };
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return go();
        goThen({url.toLocalFile()}, go);
    }

    void goBack() {
        // Where the folders Qt keeps differ from these (a folder Qt went to before this dialog
        // watched), all of them are asked about.
        const QStringList to = at_ > 0 ? QStringList{visited_[at_ - 1]} : visited_;
        goThen(to, [this] {
            if (at_ > 0) --at_;
            QMetaObject::invokeMethod(this, "_q_navigateBackward");
        });
    }

    void goForward() {
        const QStringList to = at_ + 1 < visited_.size() ? QStringList{visited_[at_ + 1]} : visited_;
        goThen(to, [this] {
            if (at_ + 1 < visited_.size()) ++at_;
            QMetaObject::invokeMethod(this, "_q_navigateForward");
        });
    }

    void goToParent() {
        const QString here = directory().absolutePath();
        goThen({QDir::cleanPath(here + QStringLiteral("/.."))},
               [this] { QMetaObject::invokeMethod(this, "_q_navigateToParent"); });
    }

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
        probe_.ask({fullPathOf(text)}, this, [this, text] { onAnswered(text); });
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

    // The files (not folders) chosen in the list, by name, as Qt writes several into its field: in
    // ours at once, in Qt's once the file system has answered for them, as for a typed name (Qt
    // looks each one up there, and a name listed before its mount stopped answering would hold
    // the window). Folders alone chosen: Qt's button says so once they answered, if still chosen.
    void onChosenInList() {
        if (applyingTyped_) return;
        QStringList names, files, chosen;
        for (const QModelIndex& row : list_->selectionModel()->selectedRows()) {
            chosen << model_->filePath(row);
            if (model_->isDir(row)) continue;
            names << row.data().toString();
            files << chosen.last();
        }
        if (chosen.isEmpty()) return;
        if (names.isEmpty()) {
            probe_.ask(chosen, this, [this, chosen] {
                QStringList now;
                for (const QModelIndex& row : list_->selectionModel()->selectedRows()) now << model_->filePath(row);
                if (isVisible() && now == chosen) QMetaObject::invokeMethod(this, "_q_updateOkButton");
            });
            return;
        }
        QString text = names.first();
        if (names.size() > 1) text = QLatin1Char('"') + names.join(QLatin1String("\" \"")) + QLatin1Char('"');
        {
            const QSignalBlocker quiet(typed_);
            typed_->setText(text);
        }
        probe_.ask(files, this, [this, text] { onAnswered(text); });
    }

    bool folderMustExist_;
    QLineEdit* qtField_ = nullptr;
    QLineEdit* typed_ = nullptr;
    bool acceptWhenAnswered_ = false;
    bool applyingTyped_ = false;
    QAbstractItemView* list_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    QAbstractItemView* tree_ = nullptr;
    PathProbe probe_;
    // Questions before Qt goes to a folder or takes a choice, the newest of them, and the choice
    // the file system has just answered for.
    PathProbe goProbe_;
    int goings_ = 0;
    QString answeredChoice_;
    QStringListModel* listed_ = nullptr;
    QStringList visited_;
    int at_ = -1;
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
    return answersWithin([path = QFile::encodeName(folder)] {
        DIR* dir = ::opendir(path.constData());
        if (dir == nullptr) return;
        int names = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (++names > 10000) break;
            struct stat st;
            ::fstatat(::dirfd(dir), entry->d_name, &st, 0);
        }
        ::closedir(dir);
    }, ms);
}

// The folder the last dialog of this run showed as it ended, where one given no folder opens.
QString& lastShownFolder() {
    static auto* folder = new QString;
    return *folder;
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
    // Where the dialog opens, and the name it proposes (a name with its folder goes there), are
    // looked up on the window thread as Qt shows them: asked about on a thread first. Where they
    // answer at once the dialog opens there; else in the working folder, and goes there once they
    // answer.
    QString folder = toQString(request.initialFolder);
    if (folder.isEmpty()) folder = lastShownFolder();
    const QString name = toQString(request.proposedName);
    QStringList ask;
    if (!folder.isEmpty()) ask << folder;
    if (QDir::isAbsolutePath(name)) ask << name;
    const bool answered = ask.isEmpty() || pathsAnswer(ask, 200);
    const QString opensIn = answered && !folder.isEmpty() ? folder : QDir::currentPath();
    // The icons outlive the dialog, which only borrows them (the dialog goes first, below).
    auto icons = std::make_unique<NameOnlyIconProvider>();
    auto owned = std::make_unique<FileDialog>(owner, opensIn, request.folderMustExist() && !existingFile);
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
    // A name without its folder is proposed at once: Qt looks it up in the working folder.
    if (!name.isEmpty() && (answered || !QDir::isAbsolutePath(name))) dialog.selectFile(name);
    dialog.takeTypedNames();
    // The Open dialog only opens a file: it makes, renames and deletes nothing.
    if (!dialog.guardChanges(request.save) || !request.save) dialog.setOption(QFileDialog::ReadOnly, true);
    if (!answered) dialog.goWhenAnswered(ask, folder, QDir::isAbsolutePath(name) ? name : QString());
    dialog.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    const int ended = dialog.exec();
    lastShownFolder() = dialog.directory().absolutePath();
    if (ended != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return false;
    // Back to the bytes of the file system's name, then to the layer's wide form of them.
    const QByteArray bytes = QFile::encodeName(QFileInfo(files.first()).absoluteFilePath());
    chosen = platform::widen(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
}

}  // namespace view::qt

#include "qt_filedialog.moc"
