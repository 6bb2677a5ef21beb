// The EDIT control on the Qt view: the shared table of editing cases played as Qt key events into
// the field's widget, which must then draw what the model holds; the mouse, the primary
// selection, the shortcut menu and the input method as Qt delivers them; the progress bar.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>
#include <functional>
#include <memory>

#include "edit_cases.h"
#include "qt_fixture.h"
#include "view/qt_keys.h"
#include "view/qt_text.h"

namespace viewtest {
namespace {

std::pair<DWORD, DWORD> selectionOf(HWND edit) {
    DWORD from = 99, to = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

std::wstring textOf(HWND hwnd) {
    WCHAR text[MAX_PATH];
    GetWindowTextW(hwnd, text, MAX_PATH);
    return text;
}

class QtEdit : public QtViewTest {
protected:
    // The main dialog's path field (or a read-only result field) with a text and the focus.
    QLineEdit* field(bool readOnly, const std::wstring& text) {
        main_ = createDialog(IDD_MAIN);
        edit_ = GetDlgItem(main_, readOnly ? IDC_MD5 : IDC_PATH);
        SetWindowTextW(edit_, text.c_str());
        SetFocus(edit_);
        pump();
        auto* line = qobject_cast<QLineEdit*>(widget(edit_));
        EXPECT_EQ(QApplication::focusWidget(), line);
        return line;
    }

    // Where a person clicks to put the caret before character i.
    static QPoint pointAt(QLineEdit* line, int i) {
        for (int x = 0; x < line->width(); ++x)
            if (line->cursorPositionAt(QPoint(x, line->height() / 2)) == i) return {x, line->height() / 2};
        ADD_FAILURE() << "no point puts the caret at " << i;
        return {};
    }

    // A mouse event as the window system delivers it, through the application's event filters.
    static void send(QLineEdit* line, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(line->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &event);
        pump();
    }

    HWND main_ = nullptr;
    HWND edit_ = nullptr;
};

class QtEditCases : public QtEdit, public ::testing::WithParamInterface<editcases::Case> {};

TEST_P(QtEditCases, OnTheQtView) {
    const editcases::Case& c = GetParam();
    QLineEdit* line = field(c.readOnly, c.initial);
    ASSERT_NE(line, nullptr);
    for (const editcases::Step& s : c.steps) {
        switch (s.kind) {
            case editcases::Step::Type:
                QTest::keyClicks(line, view::qt::toQString(s.text));
                pump();
                break;
            case editcases::Step::Key: {
                const Qt::Key key = view::qt::qtKeyOf(s.vk);
                const Qt::KeyboardModifiers modifiers = view::qt::qtModifiersOf(s.modifiers);
                QTest::keyPress(line, key, modifiers);
                pump();
                QTest::keyRelease(line, key, modifiers);
                pump();
                break;
            }
            case editcases::Step::Clip:
                QGuiApplication::clipboard()->setText(view::qt::toQString(s.text));
                break;
        }
    }
    EXPECT_EQ(textOf(edit_), c.text);
    EXPECT_EQ(selectionOf(edit_), std::make_pair(c.selFrom, c.selTo));
    if (c.clipboard != nullptr) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromWCharArray(c.clipboard));
    }
    // The widget draws the model: its text, the caret and the selection.
    EXPECT_EQ(line->text(), view::qt::toQString(c.text));
    EXPECT_EQ(line->cursorPosition(), static_cast<int>(user32::find(edit_)->edit.caret));
    EXPECT_EQ(line->selectedText(), view::qt::toQString(c.text.substr(c.selFrom, c.selTo - c.selFrom)));
}

INSTANTIATE_TEST_SUITE_P(Table, QtEditCases, ::testing::ValuesIn(editcases::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtEdit, ADragSelectsAndMakesThePrimarySelection) {
    QLineEdit* line = field(true, L"900150983cd24fb0");
    send(line, QEvent::MouseButtonPress, pointAt(line, 2), Qt::LeftButton, Qt::LeftButton);
    send(line, QEvent::MouseMove, pointAt(line, 4), Qt::NoButton, Qt::LeftButton);
    send(line, QEvent::MouseMove, pointAt(line, 6), Qt::NoButton, Qt::LeftButton);
    send(line, QEvent::MouseButtonRelease, pointAt(line, 6), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(selectionOf(edit_), std::make_pair(DWORD(2), DWORD(6)));
    EXPECT_EQ(line->selectedText(), "0150");
    std::wstring primary;
    EXPECT_TRUE(view::current().primarySelection(primary));
    EXPECT_EQ(primary, L"0150");

    // A middle click pastes it into the path field where it clicks.
    HWND path = GetDlgItem(main_, IDC_PATH);
    SetWindowTextW(path, L"/tmp/");
    auto* pathLine = qobject_cast<QLineEdit*>(widget(path));
    send(pathLine, QEvent::MouseButtonPress, pointAt(pathLine, 5), Qt::MiddleButton, Qt::MiddleButton);
    send(pathLine, QEvent::MouseButtonRelease, pointAt(pathLine, 5), Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(textOf(path), L"/tmp/0150");
    EXPECT_EQ(pathLine->text(), "/tmp/0150");
    EXPECT_EQ(GetFocus(), path);
}

TEST_F(QtEdit, ADoubleClickSelectsTheWordAndTheWidgetTakesNoEditOfItsOwn) {
    QLineEdit* line = field(false, L"/tmp/a.txt more");
    const QPoint at = pointAt(line, 3);
    send(line, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(line, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    send(line, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    send(line, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(selectionOf(edit_), std::make_pair(DWORD(0), DWORD(11)));
    EXPECT_EQ(line->selectedText(), "/tmp/a.txt ");

    // The input method's composition is drawn; only what it commits reaches the model.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(line, &composing);
    pump();
    EXPECT_EQ(textOf(edit_), L"/tmp/a.txt more");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u304b"));
    QCoreApplication::sendEvent(line, &commit);
    pump();
    EXPECT_EQ(textOf(edit_), L"\u304bmore");
    EXPECT_EQ(line->text(), QStringLiteral("\u304bmore"));
}

TEST_F(QtEdit, TheShortcutMenuOffersWhatTheFieldAllowsAndDoesIt) {
    QLineEdit* line = field(true, L"abc");
    QGuiApplication::clipboard()->setText("clip");
    // Once the menu is up (a timer fires in its own loop), look at it and choose by its key. The
    // state outlives the test, should the menu never come and the timer still be waiting.
    using Offered = std::vector<std::pair<QString, bool>>;
    auto offered = std::make_shared<Offered>();
    auto look = std::make_shared<std::function<void(int)>>();
    *look = [offered, weak = std::weak_ptr<std::function<void(int)>>(look)](int triesLeft) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            if (auto again = weak.lock(); again && triesLeft > 0)
                QTimer::singleShot(5, qApp, [again, triesLeft] { (*again)(triesLeft - 1); });
            return;
        }
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) offered->emplace_back(a->text(), a->isEnabled());
        QTest::keyClick(menu, Qt::Key_A);  // Select &All
    };
    QTimer::singleShot(0, qApp, [look] { (*look)(200); });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(line, &event);
    pump();
    const std::vector<std::pair<QString, bool>> expected = {{"&Undo", false}, {"Cu&t", false},   {"&Copy", false},
                                                            {"&Paste", false}, {"&Delete", false}, {"Select &All", true}};
    EXPECT_EQ(*offered, expected);
    EXPECT_EQ(selectionOf(edit_), std::make_pair(DWORD(0), DWORD(3)));
    EXPECT_EQ(line->selectedText(), "abc");
}

TEST_F(QtEdit, AProgressBarMadeInAShownDialogIsDrawnAndGoesWhenDestroyed) {
    HWND dialog = createDialog(IDD_MAIN);
    HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 12, dialog,
                               reinterpret_cast<HMENU>(77), user32::moduleInstance(), nullptr);
    ASSERT_NE(bar, nullptr);
    auto* drawn = qobject_cast<QProgressBar*>(widget(bar));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->isVisible());
    EXPECT_FALSE(drawn->isTextVisible());
    SendMessageW(bar, PBM_SETRANGE32, 0, 400);
    SendMessageW(bar, PBM_SETPOS, 100, 0);
    EXPECT_EQ(drawn->maximum(), 400);
    EXPECT_EQ(drawn->value(), 100);
    SendMessageW(bar, PBM_DELTAPOS, 50, 0);
    EXPECT_EQ(drawn->value(), 150);
    ShowWindow(bar, SW_HIDE);
    EXPECT_FALSE(drawn->isVisible());

    QPointer<QProgressBar> guard(drawn);
    DestroyWindow(bar);
    EXPECT_EQ(widget(bar), nullptr);
    QTimer::singleShot(0, qApp, [] {});
    view::current().waitForInput();
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
}  // namespace viewtest
