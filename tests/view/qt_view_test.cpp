// The Qt view of the three dialog templates: geometry from the font's base units, captions that
// fit, focus, the keys that must do nothing in the main dialog, clicks, the modal dialogs' hold
// on their owner and the close box. Editing has a file of its own (qt_edit_test.cpp).
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QSemaphore>

#include <algorithm>
#include <filesystem>

#include "qt_fixture.h"
#include "user32/internal.h"
#include "user32/resfile.h"
#include "view/qt_widgets.h"

namespace viewtest {
namespace {

const res::Dialog* dialogTemplate(WORD id) {
    return user32::findDialogTemplate(user32::moduleInstance(), MAKEINTRESOURCEW(id));
}

// The base units worked out here on their own, from the desktop's general font at 8 pt.
void expectedBaseUnits(int& cx, int& cy) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    cx = (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    cy = metrics.height();
}

int mapX(int du, int cx) { return (du * cx + 2) / 4; }
int mapY(int du, int cy) { return (du * cy + 4) / 8; }

HWND child(HWND dialog, size_t index) {
    const user32::Window* d = user32::find(dialog);
    return d != nullptr && index < d->children.size() ? d->children[index] : nullptr;
}

QString captionOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* frame = qobject_cast<view::qt::GroupFrame*>(w)) return frame->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return {};
}

using QtView = QtViewTest;

TEST_F(QtView, WindowsAndControlsTakeTheirTemplateRectanglesInBaseUnits) {
    int cx, cy;
    expectedBaseUnits(cx, cy);
    for (WORD id : {WORD(IDD_MAIN), WORD(IDD_ABOUT), WORD(IDD_DETAILS)}) {
        SCOPED_TRACE(id);
        const res::Dialog* t = dialogTemplate(id);
        ASSERT_NE(t, nullptr);
        HWND dlg = createDialog(id);
        ASSERT_NE(dlg, nullptr);
        QWidget* top = widget(dlg);
        ASSERT_NE(top, nullptr);

        // A fixed client area from the template's size; a title bar with the close box only.
        EXPECT_EQ(top->size(), QSize(mapX(t->cx, cx), mapY(t->cy, cy)));
        EXPECT_EQ(top->minimumSize(), top->maximumSize());
        const Qt::WindowFlags flags = top->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(top->windowTitle(), QString::fromWCharArray(t->caption));
        EXPECT_TRUE(top->windowIcon().availableSizes().contains(QSize(32, 32)));  // the program's icon

        for (size_t i = 0; i < t->controlCount; ++i) {
            const res::Control& c = t->controls[i];
            SCOPED_TRACE(c.id);
            QWidget* w = widget(child(dlg, i));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->parentWidget(), top);  // group boxes are siblings, never parents
            const QPoint origin(mapX(c.x, cx), mapY(c.y, cy));
            EXPECT_EQ(w->pos(), origin);
            if ((c.style & SS_TYPEMASK) == SS_BITMAP && QString::fromWCharArray(c.className) == "STATIC") {
                auto* banner = qobject_cast<QLabel*>(w);
                ASSERT_NE(banner, nullptr);
                EXPECT_EQ(banner->pixmap().size(), QSize(440, 103));
                EXPECT_EQ(w->size(), QSize(440, 103));  // a picture static takes its bitmap's size
            } else {
                // Each of x, y, width and height is mapped on its own, as the dialog manager does.
                EXPECT_EQ(w->size(), QSize(mapX(c.cx, cx), mapY(c.cy, cy)));
            }
        }
        DestroyWindow(dlg);
        pump();
    }
}

TEST_F(QtView, CaptionsAndLabelsShowWholeInTheDialogFont) {
    int cx, cy;
    expectedBaseUnits(cx, cy);
    for (WORD id : {WORD(IDD_MAIN), WORD(IDD_ABOUT), WORD(IDD_DETAILS)}) {
        const res::Dialog* t = dialogTemplate(id);
        HWND dlg = createDialog(id);
        ASSERT_NE(dlg, nullptr);
        for (size_t i = 0; i < t->controlCount; ++i) {
            const QString text = QString::fromWCharArray(t->controls[i].text);
            QWidget* w = widget(child(dlg, i));
            if (text.isEmpty() || qobject_cast<QLineEdit*>(w) != nullptr) continue;
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(captionOf(w), text);  // '&' and friends shown as they are
            EXPECT_EQ(w->font().pointSize(), 8);
            const QFontMetrics metrics(w->font());
            EXPECT_LE(metrics.horizontalAdvance(text), w->width());
            EXPECT_LE(metrics.height(), w->height());
        }
        DestroyWindow(dlg);
        pump();
    }
}

TEST_F(QtView, ControlsAreTheirKindsWidgets) {
    HWND main = createDialog(IDD_MAIN);
    auto* path = qobject_cast<QLineEdit*>(item(main, IDC_PATH));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->hasFrame());
    // Read-only or not, an edit's widget only draws: the model refuses what a read-only field refuses.
    ASSERT_NE(qobject_cast<QLineEdit*>(item(main, IDC_MD5)), nullptr);
    auto* exit = qobject_cast<QPushButton*>(item(main, IDCANCEL));
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->isDefault());
    EXPECT_FALSE(exit->autoDefault());
    auto* group = qobject_cast<view::qt::GroupFrame*>(widget(child(main, 3)));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The main dialog is a window of its own, not owned by anything.
    EXPECT_EQ(widget(main)->parentWidget(), nullptr);
    EXPECT_EQ(widget(main)->windowType(), Qt::Window);

    HWND details = createDialog(IDD_DETAILS, ModalTestProc);
    auto* ok = qobject_cast<QPushButton*>(item(details, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->autoDefault());
    for (int id = IDC_ATTR_READONLY; id <= IDC_ATTR_NORMAL; ++id) {
        auto* box = qobject_cast<QCheckBox*>(item(details, id));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isEnabled());
    }
}

TEST_F(QtView, ModelChangesAreDrawn) {
    HWND main = createDialog(IDD_MAIN);
    const std::wstring digest(128, L'a');
    SetDlgItemTextW(main, IDC_SHA512, digest.c_str());
    auto* field = qobject_cast<QLineEdit*>(item(main, IDC_SHA512));
    EXPECT_EQ(field->text(), QString::fromStdWString(digest));
    EXPECT_EQ(field->cursorPosition(), 0);  // a long text shows from its start
    SetWindowTextW(main, L"Other title");
    EXPECT_EQ(widget(main)->windowTitle(), "Other title");

    HWND details = createDialog(IDD_DETAILS, ModalTestProc);
    CheckDlgButton(details, IDC_ATTR_ARCHIVE, BST_CHECKED);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(item(details, IDC_ATTR_ARCHIVE))->isChecked());
    CheckDlgButton(details, IDC_ATTR_ARCHIVE, BST_UNCHECKED);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(item(details, IDC_ATTR_ARCHIVE))->isChecked());
}

// A mark draws its icon at the small icon size, never its words; the verdict line shows what fits
// of its text and an ellipsis, on one line, and the whole text as its tooltip when it is cut.
TEST_F(QtView, MarksDrawTheirIconsAndTheVerdictLineEndsInAnEllipsis) {
    HWND main = createDialog(IDD_MAIN);
    HWND mark = GetDlgItem(main, IDC_MARK_SHA256);
    auto* label = qobject_cast<QLabel*>(widget(mark));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    SetWindowTextW(mark, L"SHA-256 matches the clipboard");
    SendMessageW(mark, STM_SETIMAGE, IMAGE_ICON,
                 reinterpret_cast<LPARAM>(LoadImageW(user32::moduleInstance(), MAKEINTRESOURCEW(IDI_MARK_MATCH), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                     LR_SHARED)));
    ShowWindow(mark, SW_SHOWNA);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().isEmpty());
    const QImage drawn = label->pixmap().toImage();
    ASSERT_EQ(drawn.size() / drawn.devicePixelRatio(), QSize(16, 16));
    EXPECT_GT(qGreen(drawn.pixel(drawn.width() / 2, drawn.height() / 8 + 1)), 100);

    HWND line = GetDlgItem(main, IDC_VERDICT);
    auto* words = qobject_cast<QLabel*>(widget(line));
    ASSERT_NE(words, nullptr);
    std::wstring longLine;
    for (int i = 0; i < 20; ++i) longLine += L"SHA-256 differs from the clipboard; ";
    SetWindowTextW(line, longLine.c_str());
    EXPECT_TRUE(words->text().endsWith(QChar(0x2026)));
    EXPECT_LE(words->fontMetrics().horizontalAdvance(words->text()), words->width());
    EXPECT_FALSE(words->wordWrap());
    EXPECT_EQ(words->toolTip(), QString::fromStdWString(longLine));
    SetWindowTextW(line, L"MD5 matches MD5SUMS");
    EXPECT_EQ(words->text(), "MD5 matches MD5SUMS");
    EXPECT_TRUE(words->toolTip().isEmpty());
}

TEST_F(QtView, ADestroyedWindowsWidgetsAreGoneByTheNextWait) {
    // The program runs no Qt event loop of its own; waiting for input is where the view deletes.
    const auto waitOnce = [] {
        QTimer::singleShot(0, qApp, [] {});
        view::current().waitForInput();
    };
    waitOnce();
    const qsizetype before = QApplication::allWidgets().size();
    for (int i = 0; i < 5; ++i) DestroyWindow(createDialog(IDD_DETAILS, ModalTestProc));
    waitOnce();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

TEST_F(QtView, AttributeBoxesTakeNoClicks) {
    HWND details = createDialog(IDD_DETAILS, ModalTestProc);
    QWidget* box = item(details, IDC_ATTR_HIDDEN);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    pump();
    EXPECT_EQ(IsDlgButtonChecked(details, IDC_ATTR_HIDDEN), UINT(BST_UNCHECKED));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(box)->isChecked());
    EXPECT_TRUE(commands().empty());
}

TEST_F(QtView, ExitHasTheKeyboardFocusAfterCreation) {
    HWND main = createDialog(IDD_MAIN);
    HWND exit = GetDlgItem(main, IDCANCEL);
    EXPECT_EQ(GetFocus(), exit);
    EXPECT_EQ(widget(main)->focusWidget(), widget(exit));
    EXPECT_EQ(QApplication::focusWidget(), widget(exit));
}

TEST_F(QtView, TabEnterAndEscapeInTheMainDialogChangeNothing) {
    HWND main = createDialog(IDD_MAIN);
    QWidget* exit = item(main, IDCANCEL);
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        QTest::keyClick(exit, key);
        pump();
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(GetFocus(), GetDlgItem(main, IDCANCEL));
        EXPECT_EQ(QApplication::focusWidget(), exit);
    }
    // The keys do reach the model: the space bar presses the focused button.
    QTest::keyClick(exit, Qt::Key_Space);
    pump();
    EXPECT_TRUE(gotCommand(IDCANCEL));
}

TEST_F(QtView, AClickOnAButtonIsItsCommand) {
    HWND main = createDialog(IDD_MAIN);
    for (int id : {IDC_SELECT, IDC_SAVE_AS, IDC_CHECK_ONLINE, IDC_DETAILS, IDCANCEL}) {
        SCOPED_TRACE(id);
        commands().clear();
        QTest::mouseClick(item(main, id), Qt::LeftButton);
        pump();
        ASSERT_EQ(commands().size(), 1u);
        EXPECT_TRUE(gotCommand(id));
    }
}

TEST_F(QtView, TheCloseBoxIsTheCancelCommand) {
    HWND main = createDialog(IDD_MAIN);
    widget(main)->close();
    pump();
    EXPECT_TRUE(gotCommand(IDCANCEL));
    EXPECT_TRUE(widget(main)->isVisible());  // the dialog procedure decides; this one keeps it
}

TEST_F(QtView, AModalDialogHoldsItsOwnerUntilItEnds) {
    HWND main = createDialog(IDD_MAIN);
    bool ownerDisabled = false, clickIgnored = false, transient = false, okFocused = false;
    onAbout() = [&](HWND owner) {
        whenModalRuns([&] {
            HWND about = ownedBy(main);
            ASSERT_NE(about, nullptr);
            ownerDisabled = !IsWindowEnabled(main);
            transient = widget(about)->parentWidget() == widget(main) && widget(about)->windowType() == Qt::Dialog;
            // The desktop activates the new window when it gets to it.
            okFocused = QTest::qWaitFor([&] { return QApplication::focusWidget() == item(about, IDOK); }, 2000);
            // A click on the owner's button while the dialog runs does nothing.
            QTest::mouseClick(item(main, IDC_SELECT), Qt::LeftButton);
            QCoreApplication::processEvents();
            clickIgnored = !gotCommand(IDC_SELECT);
            QTest::mouseClick(item(about, IDOK), Qt::LeftButton);
        });
        const INT_PTR result = DialogBoxParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_ABOUT), owner,
                                               ModalTestProc, 0);
        EXPECT_EQ(result, IDOK);
    };
    QTest::mouseClick(item(main, IDC_ABOUT), Qt::LeftButton);
    pump();
    EXPECT_TRUE(gotCommand(IDC_ABOUT));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(transient);
    EXPECT_TRUE(okFocused);
    EXPECT_TRUE(clickIgnored);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(gotCommand(IDC_SELECT));
    // The focus comes back to the button that opened the dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        pump();
        return GetFocus() == GetDlgItem(main, IDC_ABOUT) && QApplication::focusWidget() == item(main, IDC_ABOUT);
    }, 2000));

    // Enabled again, the owner takes clicks as before.
    commands().clear();
    QTest::mouseClick(item(main, IDC_SELECT), Qt::LeftButton);
    pump();
    EXPECT_TRUE(gotCommand(IDC_SELECT));
}

TEST_F(QtView, TheModalLoopGetsTheDialogKeys) {
    HWND main = createDialog(IDD_MAIN);
    std::vector<INT_PTR> results;
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        onAbout() = [&, key](HWND owner) {
            whenModalRuns([key, owner] { QTest::keyClick(widget(ownedBy(owner)), key); });
            results.push_back(DialogBoxParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_ABOUT), owner,
                                              ModalTestProc, 0));
        };
        QTest::mouseClick(item(main, IDC_ABOUT), Qt::LeftButton);
        pump();
    }
    EXPECT_EQ(results, (std::vector<INT_PTR>{IDCANCEL, IDOK}));
}

TEST_F(QtView, TabInAModalDialogMovesTheFocusPastTheDisabledBoxes) {
    HWND main = createDialog(IDD_MAIN);
    std::vector<int> focused;  // the identifiers Qt showed the focus on, after each Tab
    // One step per Tab, each from inside the dialog's own loop after it took the key before.
    std::function<void(HWND)> step = [&](HWND details) {
        if (focused.size() == 8) {
            QTest::keyClick(widget(details), Qt::Key_Escape);
            return;
        }
        QTest::keyClick(widget(details), Qt::Key_Tab);
        QTimer::singleShot(0, qApp, [&, details] {
            const user32::Window* w = user32::find(GetFocus());
            focused.push_back(w != nullptr && widget(w->handle) == QApplication::focusWidget() ? w->id : 0);
            step(details);
        });
    };
    onAbout() = [&](HWND owner) {
        whenModalRuns([&, owner] { step(ownedBy(owner)); });
        DialogBoxParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_DETAILS), owner, ModalTestProc, 0);
    };
    QTest::mouseClick(item(main, IDC_ABOUT), Qt::LeftButton);
    pump();
    // Template order of the tab stops, the attribute boxes left out, then round again to OK.
    EXPECT_EQ(focused, (std::vector<int>{IDC_DET_NAME, IDC_DET_TYPE, IDC_SIZE, IDC_DET_CREATED, IDC_DET_WRITTEN,
                                         IDC_DET_ACCESSED, IDOK, IDC_DET_NAME}));
}

// The threads of the process now.
int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Qt's pool, which Qt's own picture work uses (a pass's busy window starts several threads of it),
// gives its threads back once they have been idle a short while, not Qt's default 30 s.
TEST(QtIdleThreads, ThreadsOfQtsPoolEndOnceIdle) {
    const int before = threadCount();
    QThreadPool* pool = QThreadPool::globalInstance();
    // As many as the pool runs at once, up to four: it has as many as the machine has cores.
    const int kTasks = std::min(4, pool->maxThreadCount());
    ASSERT_GE(kTasks, 1);
    QSemaphore started;
    QSemaphore release;
    QSemaphore done;
    for (int i = 0; i < kTasks; ++i) {
        pool->start([&] {
            started.release();
            release.acquire();
            done.release();
        });
    }
    started.acquire(kTasks);  // each task holds a thread of its own
    EXPECT_GE(threadCount(), before + kTasks);
    release.release(kTasks);
    done.acquire(kTasks);
    // Not the pool's waitForDone, which would end its threads itself.
    // The bound is well below Qt's default of 30 s, after which idle threads would end anyway.
    EXPECT_TRUE(QTest::qWaitFor([&] { return threadCount() <= before; }, 10000))
        << threadCount() << " threads, " << before << " before";
}

}  // namespace
}  // namespace viewtest
