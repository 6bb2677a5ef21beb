// What a screen reader gets from the Qt view: for every control of every dialog template the
// module holds, its role and its name, through Qt's own accessibility interfaces.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QRegularExpression>
#include <map>
#include <string>

#include "qt_fixture.h"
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
        EXPECT_EQ(top->role(), QAccessible::Dialog);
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
