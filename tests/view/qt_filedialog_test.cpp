// The open and save dialogs as Qt shows them: their filters, modes and proposed name, the
// choice that comes back through GetOpenFileNameW / GetSaveFileNameW, and the owner held meanwhile.
#include <QFileDialog>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QAction>
#include <QTest>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "files.h"
#include "testing.h"
#include "qt_fixture.h"
#include "view/qt_filedialog.h"

namespace viewtest {
namespace {

// A request as the program makes it: one filter pair (or none), a 260-character buffer, and the
// two rules that the program passes to both dialogs.
OPENFILENAMEW requestFor(HWND owner, LPCWSTR filter, WCHAR* buffer) {
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = filter != nullptr ? 1 : 0;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return ofn;
}

QFileDialog* openFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// The state of the dialog as the test saw it while it ran.
struct Seen {
    bool shown = false;
    bool ownerDisabled = false;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    bool widgetsBased = false;
    bool confirmsOverwrite = true;
    QString suffix;
    QString typedName;
    QString title;
};

Seen look(QFileDialog* d, HWND owner) {
    Seen s;
    s.shown = true;
    s.ownerDisabled = !IsWindowEnabled(owner);
    s.filters = d->nameFilters();
    s.mode = d->fileMode();
    s.acceptMode = d->acceptMode();
    s.widgetsBased = d->testOption(QFileDialog::DontUseNativeDialog);
    s.confirmsOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
    s.suffix = d->defaultSuffix();
    if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) s.typedName = edit->text();
    s.title = d->windowTitle();
    return s;
}

// Chooses path in the dialog the way a person types it, then presses the accept button.
void typeAndAccept(QFileDialog* d, const QString& path) {
    d->selectFile(path);
    QMetaObject::invokeMethod(d, "accept");
}

// Holds the threads that wait on it until it opens: a file system that answers when the test says.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    int passed = 0;  // threads let through
    void wait() {
        std::unique_lock hold(lock);
        opened.wait(hold, [this] { return open; });
        ++passed;
    }
    int through() {
        std::lock_guard hold(lock);
        return passed;
    }
    void release() {
        std::lock_guard hold(lock);
        open = true;
        opened.notify_all();
    }
};

using QtFileDialog = QtViewTest;

TEST_F(QtFileDialog, OpenShowsEveryFileAndReturnsTheChosenPath) {
    qtest::TempDir folder;
    const std::string file = folder.write("noextension", "abc");
    HWND main = createDialog(IDD_MAIN);
    Seen seen;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        seen = look(d, main);
        typeAndAccept(d, QString::fromStdString(file));
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer), std::filesystem::path(file).wstring());
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(seen.filters, QStringList{"All (*)"});
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_TRUE(seen.widgetsBased);
    EXPECT_TRUE(seen.typedName.isEmpty());
    EXPECT_FALSE(seen.title.isEmpty());
}

// The second Open dialog of a run shows the folder of the file chosen in the first.
TEST_F(QtFileDialog, OpenStartsInTheFolderOfTheFileLastChosen) {
    platform::testing::forgetFileDialogFolder();
    qtest::TempDir folder;
    const std::string file = folder.write("first.bin", "abc");
    HWND main = createDialog(IDD_MAIN);
    QString firstShown, secondShown;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        firstShown = d->directory().absolutePath();
        typeAndAccept(d, QString::fromStdString(file));
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        secondShown = d->directory().absolutePath();
        d->reject();
    });
    buffer[0] = L'\0';
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_NE(firstShown, QString::fromStdString(folder.path()));
    EXPECT_EQ(secondShown, QString::fromStdString(folder.path()));
}

// Where the folder last chosen does not answer at once, the Open dialog opens in the working folder,
// busy, its name field saying which folder it waits for, and goes there once the folder answers;
// unless the person went to another folder meanwhile.
TEST_F(QtFileDialog, OpenGoesToTheFolderLastChosenOnceItAnswers) {
    platform::testing::forgetFileDialogFolder();
    qtest::TempDir folder;
    const std::string file = folder.write("first.bin", "abc");
    const QString last = QString::fromStdString(folder.path());
    HWND main = createDialog(IDD_MAIN);
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        typeAndAccept(d, QString::fromStdString(file));
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    const QString here = QDir::currentPath();
    ASSERT_NE(here, last);
    for (bool goneElsewhere : {false, true}) {
        SCOPED_TRACE(goneElsewhere);
        // Both questions about the folder wait: the one asked before the dialog shows, and the
        // dialog's own.
        auto gate = std::make_shared<Gate>();
        for (int i = 0; i < 2; ++i)
            platform::testing::onNextCall(("FileDialog.ask:" + folder.path()).c_str(), [gate] { gate->wait(); });
        QString opened, waiting, ended, afterwards;
        bool busy = false;
        whenModalRuns([&] {
            QFileDialog* d = openFileDialog();
            ASSERT_NE(d, nullptr);
            auto* field = d->findChild<QLineEdit*>("typedNameEdit");
            ASSERT_NE(field, nullptr);
            opened = d->directory().absolutePath();
            waiting = field->placeholderText();
            busy = d->cursor().shape() == Qt::BusyCursor;
            QString expected = last;
            if (goneElsewhere) {
                d->findChild<QAbstractButton*>("toParentButton")->click();
                expected = QFileInfo(here).absolutePath();
                QTRY_COMPARE_WITH_TIMEOUT(d->directory().absolutePath(), expected, 5000);
            }
            gate->release();
            QTRY_VERIFY_WITH_TIMEOUT(field->placeholderText().isEmpty() && d->cursor().shape() != Qt::BusyCursor, 5000);
            // Where the person went elsewhere, the folder's late answer has come, or is on its way,
            // once both its questions were let through.
            QTRY_COMPARE_WITH_TIMEOUT(gate->through(), 2, 5000);
            QCoreApplication::processEvents();
            ended = d->directory().absolutePath();
            afterwards = field->placeholderText();
            d->reject();
        });
        buffer[0] = L'\0';
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        gate->release();
        EXPECT_EQ(opened, here);
        EXPECT_EQ(waiting, "Waiting for " + QDir::toNativeSeparators(last) + " ...");
        EXPECT_TRUE(busy);
        EXPECT_EQ(ended, goneElsewhere ? QFileInfo(here).absolutePath() : last);
        EXPECT_TRUE(afterwards.isEmpty());
    }
}

TEST_F(QtFileDialog, SaveProposesTheReportNameAndTakesANewNameAsTyped) {
    qtest::TempDir folder;
    HWND main = createDialog(IDD_MAIN);
    Seen seen;
    const QString typed = QString::fromStdString(folder.path() + "/report");
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        seen = look(d, main);
        typeAndAccept(d, typed);
    });
    WCHAR buffer[MAX_PATH] = L"quintarrow.txt";
    OPENFILENAMEW ofn = requestFor(main, L"Text\0*.txt\0", buffer);
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(QString::fromWCharArray(buffer), typed);  // no extension added
    EXPECT_EQ(seen.typedName, "quintarrow.txt");
    EXPECT_EQ(seen.filters, QStringList{"Text (*.txt)"});
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    EXPECT_FALSE(seen.confirmsOverwrite);
    EXPECT_TRUE(seen.suffix.isEmpty());
    EXPECT_TRUE(seen.ownerDisabled);
}

TEST_F(QtFileDialog, SaveStaysOpenWhileTheFolderIsMissing) {
    qtest::TempDir folder;
    HWND main = createDialog(IDD_MAIN);
    bool warned = false, stayedOpen = false;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        // The warning is a modal box of its own, once the file system has answered for the name
        // (on a thread): answer it from inside its loop, or give up after 5 s.
        auto* poll = new QTimer(d);
        auto waited = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, d, [&, d, poll, waited] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr && ++*waited < 500) return;
            poll->stop();
            warned = box != nullptr;
            if (box != nullptr) box->accept();
            QTimer::singleShot(0, qApp, [&, d] {
                stayedOpen = d->isVisible();
                d->reject();
            });
        });
        poll->start(10);
        typeAndAccept(d, QString::fromStdString(folder.path() + "/missing/report.txt"));
    });
    WCHAR buffer[MAX_PATH] = L"quintarrow.txt";
    OPENFILENAMEW ofn = requestFor(main, nullptr, buffer);
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stayedOpen);
    EXPECT_STREQ(buffer, L"quintarrow.txt");
}

// Qt's dialog makes, renames and deletes names on the window thread. The Open dialog does none of it;
// the Save As dialog makes a new folder in the folder shown (having asked about it on a thread
// first), and offers no renaming or deleting.
TEST_F(QtFileDialog, OpenChangesNoNamesAndSaveAsMakesANewFolder) {
    qtest::TempDir folder;
    const std::string file = folder.write("kept.bin", "abc");
    const std::string made = folder.file("New Folder");
    HWND main = createDialog(IDD_MAIN);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        bool readOnly = false, buttonOn = false, renameShown = true, deleteShown = true;
        whenModalRuns([&] {
            QFileDialog* d = openFileDialog();
            ASSERT_NE(d, nullptr);
            auto* button = d->findChild<QAbstractButton*>("newFolderButton");
            auto* making = d->findChild<QAction*>("qt_new_folder_action");
            auto* renaming = d->findChild<QAction*>("qt_rename_action");
            auto* deleting = d->findChild<QAction*>("qt_delete_action");
            ASSERT_TRUE(button != nullptr && making != nullptr && renaming != nullptr && deleting != nullptr);
            readOnly = d->testOption(QFileDialog::ReadOnly);
            buttonOn = button->isVisibleTo(d) && button->isEnabled();
            renameShown = renaming->isVisible();
            deleteShown = deleting->isVisible();
            if (save) {
                button->click();
                QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::is_directory(made), 5000);
            } else {
                d->setDirectory(QString::fromStdString(folder.path()));
                making->trigger();  // as the list's menu would, were it there
                // The file chosen in the list, and Delete asked for.
                auto* list = d->findChild<QAbstractItemView*>("listView");
                auto* model = d->findChild<QFileSystemModel*>();
                QModelIndex row;
                QTRY_VERIFY_WITH_TIMEOUT((row = model->index(QString::fromStdString(file))).isValid(), 5000);
                list->setCurrentIndex(row);
                deleting->trigger();
            }
            d->reject();
        });
        // Save As opens in the folder of a proposed name given with its folder.
        WCHAR buffer[MAX_PATH] = {};
        const std::wstring proposed = std::filesystem::path(folder.file("report.txt")).wstring();
        if (save) proposed.copy(buffer, proposed.size());
        OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
        EXPECT_FALSE(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
        EXPECT_EQ(readOnly, !save);
        EXPECT_EQ(buttonOn, save);
        EXPECT_FALSE(renameShown);
        EXPECT_FALSE(deleteShown);
        EXPECT_EQ(std::filesystem::is_directory(made), save);
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

// The dialog never looks inside the files it lists (a read that hangs would hang it): a file whose
// content says PDF but whose name says nothing is listed by its name alone, as the list's model
// shows it while the dialog runs.
TEST_F(QtFileDialog, ListsFilesByTheirNamesWithoutReadingThem) {
    qtest::TempDir folder;
    const std::string mystery = folder.write("mystery", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
    folder.write("notes.txt", "words\n");
    const view::qt::NameOnlyIconProvider icons;
    EXPECT_NE(icons.type(QFileInfo(QString::fromStdString(mystery))), "PDF document");
    EXPECT_EQ(icons.type(QFileInfo(QString::fromStdString(folder.file("notes.txt")))), "plain text document");
    EXPECT_EQ(icons.type(QFileInfo(QString::fromStdString(folder.path()))), "folder");

    HWND main = createDialog(IDD_MAIN);
    bool ours = false, noFolderIcons = false;
    QString listedType;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        ours = dynamic_cast<const view::qt::NameOnlyIconProvider*>(d->iconProvider()) != nullptr;
        noFolderIcons = d->testOption(QFileDialog::DontUseCustomDirectoryIcons);
        d->setDirectory(QString::fromStdString(folder.path()));
        auto* model = d->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(QString::fromStdString(mystery), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!model->data(index).toString().isEmpty(), 5000);
        listedType = model->data(index).toString();
        d->reject();
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(ours);
    EXPECT_TRUE(noFolderIcons);
    EXPECT_EQ(listedType, icons.type(QFileInfo(QString::fromStdString(mystery))));
}

// A name typed as a person types it, then Enter: Qt's dialog gets it once the file system has
// answered for it, and takes it then.
TEST_F(QtFileDialog, ANameTypedAndEnteredIsTaken) {
    qtest::TempDir folder;
    const std::string file = folder.write("typed.bin", "abc");
    HWND main = createDialog(IDD_MAIN);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        const QString typed = QString::fromStdString(save ? folder.path() + "/new report.txt" : file);
        whenModalRuns([&] {
            QFileDialog* d = openFileDialog();
            ASSERT_NE(d, nullptr);
            auto* field = d->findChild<QLineEdit*>("typedNameEdit");
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(field->isVisible());
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        WCHAR buffer[MAX_PATH] = L"quintarrow.txt";
        if (!save) buffer[0] = L'\0';
        OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
        ASSERT_TRUE(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
        EXPECT_EQ(QString::fromWCharArray(buffer), typed);
    }
}

// A click on a file in the list puts its name into the field a person types in, and Open takes it.
TEST_F(QtFileDialog, AFileClickedInTheListIsNamedAndTaken) {
    qtest::TempDir folder;
    const std::string file = folder.write("clicked.bin", "abc");
    HWND main = createDialog(IDD_MAIN);
    QString named;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        d->setDirectory(QString::fromStdString(folder.path()));
        auto* list = d->findChild<QAbstractItemView*>("listView");
        auto* model = d->findChild<QFileSystemModel*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(model, nullptr);
        QModelIndex index;
        QTRY_VERIFY_WITH_TIMEOUT((index = model->index(QString::fromStdString(file))).isValid() &&
                                     list->visualRect(index).isValid(),
                                 5000);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        named = d->findChild<QLineEdit*>("typedNameEdit")->text();
        QMetaObject::invokeMethod(d, "accept");
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(named, "clicked.bin");
    EXPECT_EQ(std::wstring(buffer), std::filesystem::path(file).wstring());
}

// Each way of going to another folder still gets there (each asks about the folder on a thread
// first): in the list, Enter on a folder's row, Backspace to its parent, Alt+Left back and
// Alt+Right forward; the Parent button, "Look in" and the places on the side; then Enter on a
// file's row takes the file.
TEST_F(QtFileDialog, EveryWayToAFolderGetsThereAndEnterTakesAFile) {
    qtest::TempDir folder;
    std::filesystem::create_directory(folder.file("sub"));
    const std::string file = folder.write("sub/inner.bin", "abc");
    const QString top = QString::fromStdString(folder.path());
    const QString sub = QString::fromStdString(folder.file("sub"));
    HWND main = createDialog(IDD_MAIN);
    QStringList went;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        d->setDirectory(top);
        auto* model = d->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QAbstractItemView* view = nullptr;
        for (auto* v : d->findChildren<QAbstractItemView*>())
            if (v->isVisible() && (v->objectName() == "listView" || v->objectName() == "treeView")) view = v;
        ASSERT_NE(view, nullptr);
        // Enter on the row of path, once the list shows it.
        const auto enterOn = [&](const QString& path) {
            QModelIndex row;
            QTRY_VERIFY_WITH_TIMEOUT((row = model->index(path)).isValid() && view->visualRect(row).isValid(), 5000);
            view->setFocus();
            view->setCurrentIndex(row);
            QTest::keyClick(view, Qt::Key_Return);
        };
        const auto arrives = [&](const QString& path) {
            QTRY_COMPARE_WITH_TIMEOUT(d->directory().absolutePath(), path, 5000);
            went << d->directory().absolutePath();
        };
        enterOn(sub);
        arrives(sub);
        QTest::keyClick(view, Qt::Key_Backspace);
        arrives(top);
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        arrives(sub);
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        arrives(top);
        QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
        arrives(sub);
        // The Parent button, an entry of "Look in", and a place on the side.
        auto* parent = d->findChild<QAbstractButton*>("toParentButton");
        ASSERT_NE(parent, nullptr);
        parent->click();
        arrives(top);
        auto* look = d->findChild<QComboBox*>("lookInCombo");
        ASSERT_NE(look, nullptr);
        const QString above = QFileInfo(top).absolutePath();
        // Its entries, the folders above the one shown, are made as its list shows.
        look->showPopup();
        look->hidePopup();
        const int entry = look->findText(QDir::toNativeSeparators(above));
        ASSERT_GE(entry, 0);
        look->setCurrentIndex(entry);
        emit look->textActivated(look->itemText(entry));
        arrives(above);
        QObject* side = d->findChild<QObject*>("sidebar");
        ASSERT_NE(side, nullptr);
        QMetaObject::invokeMethod(side, "goToUrl", Q_ARG(QUrl, QUrl::fromLocalFile(sub)));
        arrives(sub);
        enterOn(QString::fromStdString(file));
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(went, (QStringList{sub, top, sub, top, sub, top, QFileInfo(top).absolutePath(), sub}));
    EXPECT_EQ(std::wstring(buffer), std::filesystem::path(file).wstring());
}

// The name field completes a name from those the list shows, and the name completed is taken.
TEST_F(QtFileDialog, TheNameFieldCompletesTheNamesListed) {
    qtest::TempDir folder;
    const std::string file = folder.write("alpha.bin", "abc");
    folder.write("alpine.txt", "abc");
    folder.write("beta.bin", "abc");
    HWND main = createDialog(IDD_MAIN);
    QStringList offered;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        d->setDirectory(QString::fromStdString(folder.path()));
        auto* model = d->findChild<QFileSystemModel*>();
        auto* field = d->findChild<QLineEdit*>("typedNameEdit");
        ASSERT_NE(model, nullptr);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->completer(), nullptr);
        auto* list = d->findChild<QAbstractItemView*>("listView");
        ASSERT_NE(list, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(list->rootIndex()), 3, 5000);
        field->setFocus();
        QTest::keyClicks(field, "alp");
        QCompleter* completer = field->completer();
        QTRY_VERIFY_WITH_TIMEOUT(completer->popup()->isVisible(), 5000);
        for (int row = 0; row < completer->completionCount(); ++row) {
            completer->setCurrentRow(row);
            offered << completer->currentCompletion();
        }
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = requestFor(main, L"All\0*.*\0", buffer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(offered, (QStringList{"alpha.bin", "alpine.txt"}));
    EXPECT_EQ(std::wstring(buffer), std::filesystem::path(file).wstring());
}

TEST(QtNameFilter, PatternsBecomeQtFilters) {
    EXPECT_EQ(view::qt::qtNameFilter(L"All", L"*.*"), "All (*)");
    EXPECT_EQ(view::qt::qtNameFilter(L"Text", L"*.txt"), "Text (*.txt)");
    EXPECT_EQ(view::qt::qtNameFilter(L"Pictures", L"*.bmp; *.ico"), "Pictures (*.bmp *.ico)");
    EXPECT_EQ(view::qt::qtNameFilter(L"", L""), "* (*)");
}

}  // namespace
}  // namespace viewtest
