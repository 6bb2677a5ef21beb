// Message boxes on QMessageBox: a Win32 box type becomes its buttons and icon, and the button
// pressed becomes its Win32 identifier. Closing the box is its cancel button, or its only one.
#include "view/qt_msgbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "view/qt_text.h"

namespace view::qt {

namespace {

struct ButtonOf {
    QMessageBox::StandardButton button;
    int id;
};

std::vector<ButtonOf> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONEXCLAMATION: return QMessageBox::Warning;
        case MB_ICONASTERISK: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int runQtMessageBox(QWidget* owner, const MessageBoxRequest& request) {
    QMessageBox box(owner);
    box.setIcon(iconOf(request.type));
    // Windows titles a box without a caption "Error".
    box.setWindowTitle(request.caption.empty() ? QStringLiteral("Error") : toQString(request.caption));
    box.setText(toQString(request.text));
    box.setTextFormat(Qt::PlainText);
    const std::vector<ButtonOf> buttons = buttonsOf(request.type);
    for (const ButtonOf& b : buttons) box.addButton(b.button);
    const size_t defaultIndex = (request.type & MB_DEFBUTTON2) != 0 && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex].button);
    // The close box and Esc are the cancel button where there is one, else the only button.
    int escape = buttons.size() == 1 ? buttons[0].id : 0;
    for (const ButtonOf& b : buttons)
        if (b.id == IDCANCEL) escape = IDCANCEL;
    for (const ButtonOf& b : buttons)
        if (b.id == escape) box.setEscapeButton(b.button);
    box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const ButtonOf& b : buttons)
        if (b.button == pressed) return b.id;
    return escape != 0 ? escape : buttons[0].id;
}

}  // namespace view::qt
