// What a screen reader gets from the Qt view: for every control of every dialog template the
// module holds, its role and its name, through Qt's own accessibility interfaces.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>
#include <QRegularExpression>
#include <map>
#include <string>

#include "qt_fixture.h"
#include "view/qt_access.h"
#include "user32/internal.h"
#include "user32/resfile.h"

namespace viewtest {
namespace {

QString lower(const wchar_t* text) { return QString::fromWCharArray(text).toLower(); }

// The role a control of a template plays, from its class and style as the template gives them.
QAccessible::Role roleOf(const res::Control& c) {
    const QString cls = lower(c.className);
    if (cls == "button") {
        switch (c.style & BS_TYPEMASK) {
            case BS_GROUPBOX: return QAccessible::Grouping;
            case 2: case 3: case 5: case 6: return QAccessible::CheckBox;  // check boxes, three-state boxes
            case 4: case 9: return QAccessible::RadioButton;
            default: return QAccessible::PushButton;
        }
    }
    if (cls == "edit") return QAccessible::EditableText;
    if (cls == "static") {
        const DWORD type = c.style & SS_TYPEMASK;
        // The verdict line (a line that ends in an ellipsis) is a status line.
        if (type == SS_LEFTNOWORDWRAP && (c.style & SS_ENDELLIPSIS)) return QAccessible::StatusBar;
        return type == SS_BITMAP || type == 3 ? QAccessible::Graphic : QAccessible::StaticText;
    }
    if (cls == "msctls_progress32") return QAccessible::ProgressBar;
    ADD_FAILURE() << "a control of class " << cls.toStdString() << " that this table does not know";
    return QAccessible::NoRole;
}

// A caption as a screen reader says it: the access key's '&' gone; for a group box also its
// trailing ':' and spaces.
QString spoken(const res::Control& c) {
    QString text = QString::fromWCharArray(c.text);
    if (!(lower(c.className) == "static" && (c.style & SS_NOPREFIX))) text.replace(QRegularExpression("&(.)"), "\\1");
    if (roleOf(c) == QAccessible::Grouping) text.remove(QRegularExpression("[\\s:]+$"));
    return text;
}

// The fields, each by the label on its row or above it.
const std::map<std::pair<WORD, int>, QString> kFieldNames = {
    {{IDD_MAIN, IDC_PATH}, "File To Hash"},     {{IDD_MAIN, IDC_SIZE}, "File Size"},
    {{IDD_MAIN, IDC_EXT}, "File Ext"},          {{IDD_MAIN, IDC_CRC32}, "CRC32"},
    {{IDD_MAIN, IDC_ENTROPY}, "Entropy"},       {{IDD_MAIN, IDC_MD5}, "MD5"},
    {{IDD_MAIN, IDC_SHA1}, "SHA1"},             {{IDD_MAIN, IDC_SHA256}, "SHA256"},
    {{IDD_MAIN, IDC_SHA384}, "SHA384"},         {{IDD_MAIN, IDC_SHA512}, "SHA512"},
    {{IDD_DETAILS, IDC_DET_NAME}, "Name"},      {{IDD_DETAILS, IDC_SIZE}, "Size"},
    {{IDD_DETAILS, IDC_DET_TYPE}, "Type"},      {{IDD_DETAILS, IDC_DET_CREATED}, "Create Time"},
    {{IDD_DETAILS, IDC_DET_WRITTEN}, "Last Write Time"}, {{IDD_DETAILS, IDC_DET_ACCESSED}, "Last Access Time"},
};

QAccessibleInterface* accessibleOf(HWND hwnd) {
    QWidget* w = widget(hwnd);
    return w != nullptr ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

// The field is labelled by one label, whose caption gives the field its name, and the label says
// in turn that it labels the field.
void expectLabelledBy(QAccessibleInterface* field, const QString& name) {
    const auto labels = field->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    QAccessibleInterface* label = labels[0].first;
    EXPECT_EQ(labels[0].second, QAccessible::Label);
    EXPECT_EQ(label->text(QAccessible::Name).remove(QRegularExpression("[\\s:]+$")), name);
    bool labelsIt = false;
    for (const auto& r : label->relations(QAccessible::Labelled)) labelsIt |= r.first == field && r.second == QAccessible::Labelled;
    EXPECT_TRUE(labelsIt) << "the label does not say it labels the field";
}

using QtAccess = QtViewTest;

TEST_F(QtAccess, EveryControlOfEveryTemplateHasItsRoleAndName) {
    std::vector<WORD> dialogs;
    for (const res::Entry& e : res::programResources().entries())
        if (e.typeName.empty() && e.typeOrdinal == 5 && e.name.empty()) dialogs.push_back(e.nameOrdinal);  // RT_DIALOG
    ASSERT_FALSE(dialogs.empty());
    size_t fieldsSeen = 0;
    for (const WORD id : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const res::Dialog* t = user32::findDialogTemplate(user32::moduleInstance(), MAKEINTRESOURCEW(id));
        ASSERT_NE(t, nullptr);
        HWND dlg = createDialog(id);
        ASSERT_NE(dlg, nullptr);
        QAccessibleInterface* top = accessibleOf(dlg);
        ASSERT_NE(top, nullptr);
        // Made with no owner, each is a main window: a frame to AT-SPI.
        EXPECT_EQ(top->role(), QAccessible::Window);
        EXPECT_EQ(top->text(QAccessible::Name), QString::fromWCharArray(t->caption));

        const user32::Window* model = user32::find(dlg);
        ASSERT_EQ(model->children.size(), t->controlCount);
        for (size_t i = 0; i < t->controlCount; ++i) {
            const res::Control& c = t->controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(c.id) + ")");
            QAccessibleInterface* a = accessibleOf(model->children[i]);
            ASSERT_NE(a, nullptr);
            const QAccessible::Role role = roleOf(c);
            EXPECT_EQ(a->role(), role);
            const QString name = a->text(QAccessible::Name);
            if (role == QAccessible::EditableText) {
                // Read-only or editable as its style says, never both.
                const bool readOnly = (c.style & ES_READONLY) != 0;
                EXPECT_EQ(a->state().readOnly, readOnly);
                EXPECT_EQ(a->state().editable, !readOnly);
                expectLabelledBy(a, name);
            }
            if (auto field = kFieldNames.find({id, c.id}); field != kFieldNames.end() && role == QAccessible::EditableText) {
                EXPECT_EQ(name, field->second);
                ++fieldsSeen;
            } else if (role == QAccessible::EditableText) {
                EXPECT_FALSE(name.isEmpty()) << "a field without a name";
            } else if (role == QAccessible::Graphic) {
                EXPECT_EQ(name, "Quintarrow");
            } else if (role != QAccessible::ProgressBar) {
                EXPECT_EQ(name, spoken(c));
            }
        }
        DestroyWindow(dlg);
        pump();
    }
    EXPECT_EQ(fieldsSeen, kFieldNames.size());
}

// A label whose text changes renames the field it labels; an '&&' reads as one '&'.
// The window no other owns is the program's main window, a frame, under which a screen reader
// looks for its status bar; a dialog it owns is a dialog, and stays one while it is shown.
TEST_F(QtAccess, TheMainWindowIsAFrameAndItsDialogsAreDialogs) {
    HWND main = createDialog(IDD_MAIN);
    HWND details = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_DETAILS), main, MainTestProc, 0);
    ASSERT_NE(details, nullptr);
    ShowWindow(details, SW_SHOWNORMAL);
    pump();
    EXPECT_EQ(accessibleOf(main)->role(), QAccessible::Window);
    EXPECT_EQ(accessibleOf(details)->role(), QAccessible::Dialog);
    DestroyWindow(details);
    pump();
}

TEST_F(QtAccess, AFieldFollowsItsLabelsText) {
    HWND main = createDialog(IDD_MAIN);
    const user32::Window* model = user32::find(main);
    ASSERT_NE(model, nullptr);
    HWND md5Label = nullptr;
    for (HWND h : model->children)
        if (const user32::Window* w = user32::find(h); w != nullptr && w->text == L"MD5:") md5Label = h;
    ASSERT_NE(md5Label, nullptr);
    SetWindowTextW(md5Label, L"&Digest && Co : ");
    pump();
    EXPECT_EQ(accessibleOf(GetDlgItem(main, IDC_MD5))->text(QAccessible::Name), "Digest & Co");
    EXPECT_EQ(accessibleOf(md5Label)->text(QAccessible::Name), "Digest & Co : ");
    EXPECT_EQ(accessibleOf(GetDlgItem(main, IDC_SHA1))->text(QAccessible::Name), "SHA1");
}

// Controls made later by CreateWindowExW are named at once by the label beside or above them.
TEST_F(QtAccess, ControlsMadeLaterAreNamedByTheirLabels) {
    HWND main = createDialog(IDD_MAIN);
    HINSTANCE instance = user32::moduleInstance();
    CreateWindowExW(0, L"STATIC", L"Note:", WS_CHILD | WS_VISIBLE, 400, 10, 40, 14, main, nullptr, instance, nullptr);
    HWND note = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 450, 10, 80, 14, main,
                                reinterpret_cast<HMENU>(2000), instance, nullptr);
    // A progress bar under a label of its own.
    CreateWindowExW(0, L"STATIC", L"Progress:", WS_CHILD | WS_VISIBLE, 400, 40, 80, 14, main, nullptr, instance, nullptr);
    HWND bar = CreateWindowExW(0, L"msctls_progress32", L"", WS_CHILD | WS_VISIBLE, 400, 58, 130, 12, main,
                               reinterpret_cast<HMENU>(2002), instance, nullptr);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(bar, nullptr);
    pump();
    EXPECT_EQ(accessibleOf(note)->text(QAccessible::Name), "Note");
    EXPECT_EQ(accessibleOf(note)->role(), QAccessible::EditableText);
    EXPECT_EQ(accessibleOf(bar)->text(QAccessible::Name), "Progress");
    EXPECT_EQ(accessibleOf(bar)->role(), QAccessible::ProgressBar);
    expectLabelledBy(accessibleOf(note), "Note");
    expectLabelledBy(accessibleOf(bar), "Progress");
    // The bar's value as the program sets it.
    SendMessageW(bar, PBM_SETRANGE32, 0, 200);
    SendMessageW(bar, PBM_SETPOS, 50, 0);
    pump();
    QAccessibleValueInterface* value = accessibleOf(bar)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->maximumValue().toInt(), 200);
    EXPECT_EQ(accessibleOf(bar)->text(QAccessible::Value), "25%");
}

// What a screen reader reads out of a window, child by child: a word for the role and the name.
QStringList readOut(HWND window) {
    QStringList out;
    QAccessibleInterface* top = accessibleOf(window);
    if (top == nullptr) return out;
    for (int i = 0; i < top->childCount(); ++i) {
        QAccessibleInterface* c = top->child(i);
        if (c == nullptr) {
            out << "(none)";
            continue;
        }
        EXPECT_EQ(top->indexOfChild(c), i);
        EXPECT_EQ(c->parent(), top);
        if (c->state().invisible) continue;  // a hidden mark, which a screen reader passes over
        const std::map<QAccessible::Role, QString> words = {
            {QAccessible::Graphic, "picture"}, {QAccessible::Grouping, "group"}, {QAccessible::EditableText, "field"},
            {QAccessible::PushButton, "button"}, {QAccessible::StaticText, "label"}, {QAccessible::CheckBox, "box"},
            {QAccessible::StatusBar, "status"}};
        const auto word = words.find(c->role());
        out << (word != words.end() ? word->second : QString::number(c->role())) + " " + c->text(QAccessible::Name).trimmed();
    }
    return out;
}

// The controls are read as they stand on screen, row by row, each row from left to right; a
// group box where its caption is.
TEST_F(QtAccess, ControlsAreReadRowByRowAsOnScreen) {
    const std::map<WORD, QStringList> expected = {
        {IDD_MAIN,
         {"picture Quintarrow", "status ", "group File To Hash", "field File To Hash", "button Select",
          "label File Size:", "field File Size", "label File Ext:", "field File Ext",
          "label CRC32:", "field CRC32", "label Entropy:", "field Entropy",
          "label MD5:", "field MD5", "label SHA1:", "field SHA1", "label SHA256:", "field SHA256",
          "label SHA384:", "field SHA384", "label SHA512:", "field SHA512",
          "button File Details", "button Check Online", "button Save As...", "button About", "button Exit"}},
        {IDD_DETAILS,
         {"picture Quintarrow", "group General File Details", "label Name:", "field Name",
          "label Size:", "field Size", "label Type:", "field Type",
          "group File Time (24H)", "label Create Time:", "label Last Write Time:", "label Last Access Time:",
          "field Create Time", "field Last Write Time", "field Last Access Time",
          "group File Attributes", "box Read Only.", "box Compress.", "box Offline.", "box System File.",
          "box Hidden.", "box Encrypted.", "box Normal.", "box Archive.", "button OK"}},
    };
    for (const auto& [id, order] : expected) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        HWND dlg = createDialog(id);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(readOut(dlg), order);
        DestroyWindow(dlg);
        pump();
    }
}

// A point finds the control drawn there, not the group box whose frame reaches round it, nor a
// hidden control.
TEST_F(QtAccess, APointFindsTheControlDrawnThere) {
    HWND main = createDialog(IDD_MAIN);
    QAccessibleInterface* top = accessibleOf(main);
    HWND md5 = GetDlgItem(main, IDC_MD5);
    const QPoint inField = accessibleOf(md5)->rect().center();
    EXPECT_EQ(top->childAt(inField.x(), inField.y()), accessibleOf(md5));
    // Between the MD5 and SHA-1 rows, inside the group box only.
    const QRect sha1 = accessibleOf(GetDlgItem(main, IDC_SHA1))->rect();
    const QPoint between(inField.x(), (accessibleOf(md5)->rect().bottom() + sha1.top()) / 2);
    QAccessibleInterface* there = top->childAt(between.x(), between.y());
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->role(), QAccessible::Grouping);
    ShowWindow(md5, SW_HIDE);
    pump();
    EXPECT_EQ(top->childAt(inField.x(), inField.y())->role(), QAccessible::Grouping);
}

constexpr DWORD kIcon = 0x3;  // SS_ICON

HWND makeControl(HWND dialog, const wchar_t* cls, DWORD style, const RECT& r, int id) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           user32::moduleInstance(), nullptr);
}

RECT rectOf(HWND control) { return user32::find(control)->rect; }

QString descriptionOf(HWND hwnd) { return accessibleOf(hwnd)->text(QAccessible::Description); }

// An icon on a field's row, right of it, describes the field by its text while it is shown:
// the nearest one, and only when no other field stands between them.
TEST_F(QtAccess, AFieldIsDescribedByTheMarkRightOfIt) {
    HWND main = createDialog(IDD_MAIN);
    HWND crc = GetDlgItem(main, IDC_CRC32), entropy = GetDlgItem(main, IDC_ENTROPY), md5 = GetDlgItem(main, IDC_MD5);
    const RECT c = rectOf(crc), e = rectOf(entropy);
    HWND near = makeControl(main, L"STATIC", kIcon, {c.right + 2, c.top, c.right + 18, c.top + 16}, 2100);
    HWND far = makeControl(main, L"STATIC", kIcon, {e.right + 2, e.top, e.right + 18, e.top + 16}, 2101);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    pump();
    SetWindowTextW(near, L"CRC-32 differs from the clipboard");
    SetWindowTextW(far, L"far");
    pump();
    EXPECT_EQ(descriptionOf(crc), "CRC-32 differs from the clipboard");
    EXPECT_EQ(descriptionOf(entropy), "far");
    EXPECT_EQ(descriptionOf(md5), "");
    // The mark is a picture named by its text, read right after its field.
    EXPECT_EQ(accessibleOf(near)->role(), QAccessible::Graphic);
    const QStringList order = readOut(main);
    const qsizetype at = order.indexOf("field CRC32");
    ASSERT_GE(at, 0);
    EXPECT_EQ(order.mid(at, 5), QStringList({"field CRC32", "picture CRC-32 differs from the clipboard", "label Entropy:",
                                              "field Entropy", "picture far"}));

    // Hidden, it describes nothing; and the far one is the entropy field's, not the CRC-32's.
    ShowWindow(near, SW_HIDE);
    pump();
    EXPECT_EQ(descriptionOf(crc), "");
    EXPECT_EQ(descriptionOf(entropy), "far");
    ShowWindow(near, SW_SHOWNA);
    pump();
    EXPECT_EQ(descriptionOf(crc), "CRC-32 differs from the clipboard");
}

// A one-line status text that ends in an ellipsis is a polite live region (a status bar to
// AT-SPI) whose name is its text as it changes, and whose new text is said once per change.
// Other labels stay labels.
TEST_F(QtAccess, AStatusLineAnnouncesItsChanges) {
    constexpr DWORD kNoWrap = 0xC, kEllipsis = 0x4000;  // SS_LEFTNOWORDWRAP, SS_ENDELLIPSIS
    HWND main = createDialog(IDD_MAIN);
    HWND line = makeControl(main, L"STATIC", kNoWrap | kEllipsis, {400, 10, 700, 24}, 2200);
    HWND noWrap = makeControl(main, L"STATIC", kNoWrap, {400, 30, 700, 44}, 2201);
    HWND ellipsis = makeControl(main, L"STATIC", SS_LEFT | kEllipsis, {400, 50, 700, 64}, 2202);
    pump();
    EXPECT_EQ(accessibleOf(line)->role(), QAccessible::StatusBar);
    EXPECT_EQ(accessibleOf(noWrap)->role(), QAccessible::StaticText);
    EXPECT_EQ(accessibleOf(ellipsis)->role(), QAccessible::StaticText);

    // Each change of the line's text is announced once, from the line; the same text again, an
    // emptied line and other labels' changes are not.
    std::vector<std::pair<QWidget*, QString>> said;
    const view::qt::Announcer previous =
        view::qt::setAnnouncer([&said](QWidget* w, const QString& text) { said.emplace_back(w, text); });
    SetWindowTextW(line, L"SHA-256 matches SHA256SUMS");
    pump();
    EXPECT_EQ(accessibleOf(line)->text(QAccessible::Name), "SHA-256 matches SHA256SUMS");
    SetWindowTextW(line, L"SHA-256 matches SHA256SUMS");
    SetWindowTextW(noWrap, L"not a status");
    SetWindowTextW(ellipsis, L"not a status");
    pump();
    SetWindowTextW(line, L"");
    pump();
    EXPECT_EQ(accessibleOf(line)->text(QAccessible::Name), "");
    SetWindowTextW(line, L"SHA-256 differs from SHA256SUMS");
    pump();
    view::qt::setAnnouncer(previous);
    ASSERT_EQ(said.size(), 2U);
    EXPECT_EQ(said[0].second, "SHA-256 matches SHA256SUMS");
    EXPECT_EQ(said[1].second, "SHA-256 differs from SHA256SUMS");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(said[0].first), accessibleOf(line));

    // What says it by default: a notification of the line, named with the new text, that showed
    // for a moment (the showing event a screen reader speaks: e2e) and is hidden again.
    SetWindowTextW(line, L"MD5 matches data.bin.md5");
    pump();
    QAccessibleInterface* status = accessibleOf(line);
    ASSERT_EQ(status->childCount(), 1);
    QAccessibleInterface* notice = status->child(0);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
    EXPECT_EQ(notice->text(QAccessible::Name), "MD5 matches data.bin.md5");
    EXPECT_TRUE(notice->state().invisible);
    EXPECT_EQ(status->text(QAccessible::Name), "MD5 matches data.bin.md5");
}

// A screen reader reads a field's text, caret and selection as the model holds them, and finds
// each character where it is drawn, also in a field scrolled sideways; it cannot write into the
// field behind the model's back.
TEST_F(QtAccess, AFieldsTextIsReadWhereItIsDrawn) {
    HWND main = createDialog(IDD_MAIN);
    struct Case {
        int id;
        std::wstring text;
        DWORD from, to;  // the selection
    };
    for (const Case& c : {Case{IDC_MD5, L"d41d8cd98f00b204e9800998ecf8427e", 3, 7},
                          Case{IDC_SHA512, std::wstring(120, L'7') + L"8abcdef9", 128, 128}}) {
        SCOPED_TRACE(c.id);
        HWND field = GetDlgItem(main, c.id);
        SetWindowTextW(field, c.text.c_str());
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, c.from, c.to);
        pump();
        QAccessibleInterface* a = accessibleOf(field);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->editableTextInterface(), nullptr);
        QAccessibleTextInterface* t = a->textInterface();
        ASSERT_NE(t, nullptr);
        const QString text = QString::fromStdWString(c.text);
        EXPECT_EQ(t->characterCount(), text.size());
        EXPECT_EQ(t->text(0, t->characterCount()), text);
        EXPECT_EQ(t->text(2, 5), text.mid(2, 3));
        EXPECT_EQ(a->text(QAccessible::Value), text);
        EXPECT_EQ(t->cursorPosition(), static_cast<int>(c.to));
        EXPECT_EQ(t->selectionCount(), c.from != c.to ? 1 : 0);
        if (c.from != c.to) {
            int start = -1, end = -1;
            t->selection(0, &start, &end);
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(static_cast<int>(c.from), static_cast<int>(c.to)));
        }
        // The characters next to the caret are drawn inside the field, one after another.
        const QRect shown(widget(field)->mapToGlobal(QPoint(0, 0)), widget(field)->size());
        const int caret = static_cast<int>(c.to);
        for (int i : {caret - 2, caret - 1, caret, caret + 1}) {
            if (i < 0 || i >= text.size()) continue;
            SCOPED_TRACE(i);
            const QRect r = t->characterRect(i);
            EXPECT_TRUE(shown.contains(r)) << "drawn outside the field";
            EXPECT_EQ(t->offsetAtPoint(QPoint(r.left() + 1, r.center().y())), i);
            if (i + 1 < text.size()) {
                EXPECT_LE(r.right(), t->characterRect(i + 1).left());
            }
        }
        EXPECT_EQ(t->characterRect(static_cast<int>(text.size())), QRect());
        EXPECT_EQ(t->offsetAtPoint(shown.bottomRight() + QPoint(50, 50)), -1);
    }
}

// Widgets of Qt's own (a message box's, a file dialog's) keep the interfaces Qt gives them.
TEST_F(QtAccess, QtsOwnWidgetsKeepQtsInterfaces) {
    QWidget window;
    QLineEdit edit(&window);
    QLabel label("Label:", &window);
    QAccessibleInterface* e = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->editableTextInterface(), nullptr);
    EXPECT_TRUE(e->state().editable);
    EXPECT_FALSE(e->state().readOnly);
    ASSERT_NE(QAccessible::queryAccessibleInterface(&label), nullptr);
}

}  // namespace
}  // namespace viewtest

namespace viewtest {
namespace {

// The focused button or check box shows its focus mark, even where the model moved the focus and
// no key ever did (the main dialog takes no Tab).
TEST_F(QtAccess, TheFocusedControlShowsItsFocusMark) {
    HWND main = createDialog(IDD_MAIN);
    HWND box = CreateWindowExW(0, L"BUTTON", L"Check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 400, 10,
                               80, 16, main, reinterpret_cast<HMENU>(2001), user32::moduleInstance(), nullptr);
    pump();
    for (HWND control : {GetDlgItem(main, IDC_SELECT), box}) {
        QWidget* w = widget(control);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->metaObject()->className());
        SetFocus(GetDlgItem(main, IDC_PATH));
        pump();
        const QImage unfocused = w->grab().toImage();
        SetFocus(control);
        pump();
        ASSERT_TRUE(w->hasFocus());
        EXPECT_NE(w->grab().toImage(), unfocused);
    }
}

}  // namespace
}  // namespace viewtest
