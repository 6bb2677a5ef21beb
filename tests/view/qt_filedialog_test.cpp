// The open and save dialogs as Qt shows them: their filters, modes and proposed name, the
// choice that comes back through GetOpenFileNameW / GetSaveFileNameW, and the owner held meanwhile.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qt_fixture.h"
#include "view/qt_filedialog.h"

namespace viewtest {
namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quintarrow-view-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string write(const std::string& name) const {
        std::ofstream(path_ + "/" + name) << "abc";
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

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

using QtFileDialog = QtViewTest;

TEST_F(QtFileDialog, OpenShowsEveryFileAndReturnsTheChosenPath) {
    TempFolder folder;
    const std::string file = folder.write("noextension");
    HWND main = createDialog(IDD_MAIN);
    Seen seen;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        seen = look(d, main);
        typeAndAccept(d, QString::fromStdString(file));
    });
    WCHAR buffer[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = main;
    ofn.lpstrFilter = L"All\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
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

TEST_F(QtFileDialog, SaveProposesTheReportNameAndTakesANewNameAsTyped) {
    TempFolder folder;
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
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = main;
    ofn.lpstrFilter = L"Text\0*.txt\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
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
    TempFolder folder;
    HWND main = createDialog(IDD_MAIN);
    bool warned = false, stayedOpen = false;
    whenModalRuns([&] {
        QFileDialog* d = openFileDialog();
        ASSERT_NE(d, nullptr);
        // The warning is a modal box of its own: answer it from inside its loop.
        QTimer::singleShot(0, qApp, [&, d] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            warned = box != nullptr;
            if (box != nullptr) box->accept();
            QTimer::singleShot(0, qApp, [&, d] {
                stayedOpen = d->isVisible();
                d->reject();
            });
        });
        typeAndAccept(d, QString::fromStdString(folder.path() + "/missing/report.txt"));
    });
    WCHAR buffer[MAX_PATH] = L"quintarrow.txt";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = main;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stayedOpen);
    EXPECT_STREQ(buffer, L"quintarrow.txt");
}

TEST(QtNameFilter, PatternsBecomeQtFilters) {
    EXPECT_EQ(view::qt::qtNameFilter(L"All", L"*.*"), "All (*)");
    EXPECT_EQ(view::qt::qtNameFilter(L"Text", L"*.txt"), "Text (*.txt)");
    EXPECT_EQ(view::qt::qtNameFilter(L"Pictures", L"*.bmp; *.ico"), "Pictures (*.bmp *.ico)");
    EXPECT_EQ(view::qt::qtNameFilter(L"", L""), "* (*)");
}

}  // namespace
}  // namespace viewtest
