// The Qt view: draws the model's windows with Qt Widgets and reports a person's input back only
// through user32::input. Qt itself moves no focus, presses no button and closes no window: every
// key goes to the model's queue, and the model decides.
#include "view/qt_backend.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "user32/input.h"
#include "user32/model.h"
#include "view/qt_access.h"
#include "view/qt_art.h"
#include "view/qt_display.h"
#include "view/qt_drops.h"
#include "view/qt_filedialog.h"
#include "view/qt_focus.h"
#include "view/qt_keys.h"
#include "view/qt_look.h"
#include "view/qt_msgbox.h"
#include "view/qt_place.h"
#include "view/qt_text.h"
#include "view/qt_widgets.h"
#include "view/x11_selection.h"

namespace view::qt {

namespace {

using user32::Kind;
using user32::Window;

// Windows style bits that are only meaningful on a top-level window (the same bits as
// WS_GROUP and WS_TABSTOP on a control).
constexpr DWORD kMinimizeBox = WS_MINIMIZEBOX;
constexpr DWORD kMaximizeBox = WS_MAXIMIZEBOX;

// How long a thread of Qt's pool stays once it has no more work.
constexpr int kIdlePoolThreadMs = 1000;

QRect rectOf(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

bool isTopLevel(const Window& w) { return w.parent == nullptr; }

bool isMouseInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

Qt::Alignment staticAlignment(DWORD style) {
    switch (style & SS_TYPEMASK) {
        case 1: return Qt::AlignHCenter | Qt::AlignTop;  // SS_CENTER
        case 2: return Qt::AlignRight | Qt::AlignTop;    // SS_RIGHT
        default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

Qt::Alignment editAlignment(DWORD style) {
    switch (style & 0x3) {
        case 1: return Qt::AlignHCenter | Qt::AlignVCenter;  // ES_CENTER
        case 2: return Qt::AlignRight | Qt::AlignVCenter;    // ES_RIGHT
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

Qt::CheckState checkStateOf(UINT check) {
    switch (check) {
        case BST_CHECKED: return Qt::Checked;
        case 2: return Qt::PartiallyChecked;  // BST_INDETERMINATE
        default: return Qt::Unchecked;
    }
}

// Sets a flag for the length of a scope, and puts back what it was.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

QtBackend* g_active = nullptr;

HWND topLevelOfHandle(HWND hwnd) { return user32::topLevelOf(hwnd); }

}  // namespace

QtBackend* activeQtBackend() { return g_active; }

QtBackend::QtBackend(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc, argv);
    // Qt takes the user's locale for the whole C library; the program's texts ("%.2f" and the like)
    // are the same everywhere, as its runtime formats them in the "C" locale.
    std::setlocale(LC_NUMERIC, "C");
    // Closing the last window never ends anything here: the program ends by its own quit message.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt converts and scales large pictures on threads of its global pool (the busy window's
    // repaints during a pass start several), and keeps each idle one for 30 s by default: a
    // program that sits idle after a pass should hold no threads it no longer uses.
    QThreadPool::globalInstance()->setExpiryTimeout(kIdlePoolThreadMs);
    // A window without an icon of its own shows the program file's, as the desktop does.
    QApplication::setWindowIcon(iconAt(programIcon(), qApp->devicePixelRatio()));
    qApp->installEventFilter(this);
    // The desktop entry's name, which is also the Wayland app id; and files dropped on windows.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(program::appId()));
    installDropHook(this, [this](const QObject* object) { return ourTopLevelOf(object); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    dispatcher_ = QAbstractEventDispatcher::instance();
    // Screen readers hear each window's role and name.
    installAccessibleRoles();
    // The focused control shows its focus mark.
    installFocusMarks();
    g_active = this;
}

QtBackend::~QtBackend() {
    if (g_active == this) g_active = nullptr;
    if (QCoreApplication::instance() == nullptr) return;
    // Nothing of a display that went away can be given back in order.
    if (displayLost()) std::_Exit(1);
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    // The windows the model still holds go with the view; then Qt itself, if it is ours.
    // An owned window is its owner's Qt child and goes with it, which the guarded pointers see.
    std::vector<QPointer<QWidget>> tops;
    for (const auto& [hwnd, widget] : widgets_)
        if (widget->isWindow()) tops.emplace_back(widget);
    widgets_.clear();
    handles_.clear();
    for (const QPointer<QWidget>& widget : doomed_) delete widget.data();
    doomed_.clear();
    for (const QPointer<QWidget>& top : tops) delete top.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application_.reset();
}

void QtBackend::baseUnits(const std::wstring& face, int pointSize, int weight, int& cx, int& cy) {
    baseUnitsOf(dialogFont(face, pointSize, weight), cx, cy);
}

QWidget* QtBackend::widgetOf(HWND hwnd) const {
    auto it = widgets_.find(hwnd);
    return it == widgets_.end() ? nullptr : it->second;
}

HWND QtBackend::handleOfWidget(const QObject* widget) const {
    auto it = handles_.find(widget);
    return it == handles_.end() ? nullptr : it->second;
}

HWND QtBackend::handleOf(const QObject* object) const {
    for (; object != nullptr; object = object->parent()) {
        auto it = handles_.find(object);
        if (it != handles_.end()) return it->second;
        if (object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow()) break;
    }
    return nullptr;
}

HWND QtBackend::ourTopLevelOf(const QObject* object) const {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto it = handles_.find(static_cast<const QWidget*>(object)->window());
    return it == handles_.end() ? nullptr : it->second;
}

void QtBackend::create(HWND hwnd) {
    endAtOnceOnDisplayLoss();
    const Window* w = user32::find(hwnd);
    if (w == nullptr || widgetOf(hwnd) != nullptr) return;
    if (!isTopLevel(*w)) {
        // A control made in a window that is already drawn; a new control goes to the bottom of
        // its siblings, as on Windows.
        if (QWidget* parent = widgetOf(w->parent)) {
            QWidget* control = makeControl(*w, parent);
            control->lower();
            selectionChanged(hwnd);
            renameWindows(w->parent);
        }
        return;
    }

    // An owned window is transient for its owner and has no taskbar entry of its own; a window
    // without an owner is a top-level window of its own.
    QWidget* owner = widgetOf(w->owner);
    Qt::WindowFlags flags = (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (w->style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (w->style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (w->style & kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (w->style & kMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;

    auto* top = new TopLevelWindow(w->kind == Kind::Dialog, owner, flags);
    top->setWindowTitle(toQString(w->text));
    const QSize client = rectOf(w->rect).size();
    if (w->style & WS_THICKFRAME)
        top->resize(client);
    else
        top->setFixedSize(client);  // no sizing border: the client area is the template's
    if (QIcon icon = iconAt(iconOf(w->icon), top->devicePixelRatioF()); !icon.isNull()) top->setWindowIcon(icon);
    if (w->kind == Kind::Dialog) top->setFont(dialogFont(w->fontFace, w->fontPointSize, w->fontWeight));
    if (owner != nullptr) {
        // Like a dialog template without DS_CENTER: its origin is the owner's client origin.
        top->move(owner->mapToGlobal(QPoint(0, 0)));
    } else {
        placeUnownedWindow(top);
    }

    widgets_[hwnd] = top;
    handles_[top] = hwnd;
    for (HWND child : w->children)
        if (const Window* c = user32::find(child)) makeControl(*c, top);
    // The first control of a template is the top of its Z-order.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (QWidget* c = widgetOf(*it)) c->raise();
    renameWindows(hwnd);

    if (w->focus != nullptr) applyFocus(w->focus);
    if (w->visible) show(hwnd, w->showState);
}

QWidget* QtBackend::makeControl(const Window& c, QWidget* parent) {
    const HWND h = c.handle;
    const QString text = toQString(c.text);
    QWidget* widget = nullptr;

    switch (c.kind) {
        case Kind::Button: {
            const DWORD type = c.style & BS_TYPEMASK;
            if (type == BS_GROUPBOX) {
                widget = new GroupFrame(text, parent);
            } else if (type >= BS_CHECKBOX && type <= 6) {  // check boxes and three-state boxes
                auto* box = new QCheckBox(text, parent);
                box->setTristate(type == 5 || type == 6);
                box->setCheckState(checkStateOf(c.check));
                box->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
                connect(box, &QCheckBox::clicked, this, [this, h] {
                    // The model owns the check state: draw its state back and let it decide.
                    checkChanged(h);
                    user32::input::click(h);
                });
                widget = box;
            } else {
                auto* button = new QPushButton(text, parent);
                button->setAutoDefault(false);
                button->setDefault(type == BS_DEFPUSHBUTTON);
                button->setFocusPolicy(Qt::StrongFocus);
                connect(button, &QPushButton::clicked, this, [h] { user32::input::click(h); });
                widget = button;
            }
            break;
        }
        case Kind::Edit: {
            // The widget only draws: the model's EDIT procedure edits, and every key, click and
            // composition the widget would take reaches the model instead (see filterEditInput).
            auto* edit = new QLineEdit(parent);
            edit->setFrame((c.style & WS_BORDER) != 0);
            edit->setAlignment(editAlignment(c.style));
            edit->setFocusPolicy(Qt::StrongFocus);
            edit->setContextMenuPolicy(Qt::PreventContextMenu);
            edit->setDragEnabled(false);
            edit->setAcceptDrops(false);
            edit->setText(text);
            edit->setCursorPosition(0);
            widget = edit;
            break;
        }
        case Kind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            bar->setFocusPolicy(Qt::NoFocus);
            widget = bar;
            break;
        }
        case Kind::Static: {
            auto* label = new QLabel(parent);
            if ((c.style & SS_TYPEMASK) == SS_BITMAP) {
                label->setPixmap(bitmapPixmapAt(c.bitmapId, parent->devicePixelRatioF()));
            } else if ((c.style & SS_TYPEMASK) == SS_ICON) {
                // An icon static draws its picture, never its text (which names it for a screen
                // reader); the picture is set by imageChanged once the widget is known.
                label->setAlignment(Qt::AlignCenter);
            } else {
                // Plain text: no rich text and no mnemonics, so '&' and '<' show as they are. No word
                // wrap either: a label either fits its rectangle or shows where it is cut.
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
                label->setAlignment(staticAlignment(c.style));
            }
            label->setFocusPolicy(Qt::NoFocus);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget = label;
            break;
        }
        default:
            widget = new QWidget(parent);
            break;
    }

    widget->setGeometry(rectOf(c.rect));
    widget->setEnabled(c.enabled);
    widget->setVisible(c.visible);
    widgets_[h] = widget;
    handles_[widget] = h;
    if (c.kind == Kind::Progress) progressChanged(h);
    if (c.kind == Kind::Static && (c.style & SS_TYPEMASK) == SS_ICON) imageChanged(h);
    if (c.kind == Kind::Static && (c.style & SS_ENDELLIPSIS)) showStaticText(c, widget);
    return widget;
}

void QtBackend::destroy(HWND hwnd) {
    QWidget* top = widgetOf(hwnd);
    if (top == nullptr) return;
    if (const Window* w = user32::find(hwnd); w != nullptr && !isTopLevel(*w)) {
        // A control that goes on its own.
        handles_.erase(top);
        widgets_.erase(hwnd);
        top->hide();
        doomed_.emplace_back(top);
        return;
    }
    // Forget every widget of the window first, so that nothing Qt reports while it goes is taken
    // for input. The model still holds the window's controls at this point.
    if (const Window* w = user32::find(hwnd)) {
        for (HWND child : w->children) {
            if (QWidget* c = widgetOf(child)) handles_.erase(c);
            widgets_.erase(child);
        }
    }
    handles_.erase(top);
    widgets_.erase(hwnd);
    top->hide();
    // Later, not now: the window may be going away from inside one of its own widgets' signals.
    // The program runs no Qt event loop that would take a deleteLater, so the view deletes it
    // itself before it next waits, when no signal of any widget is on the stack.
    doomed_.emplace_back(top);
}

void QtBackend::show(HWND hwnd, int cmdShow) {
    QWidget* top = widgetOf(hwnd);
    if (top == nullptr) return;
    if (const Window* w = user32::find(hwnd); w != nullptr && !isTopLevel(*w)) {
        top->setVisible(cmdShow != SW_HIDE);
        // A mark that shows or goes describes its field, or no longer.
        renameWindows(w->parent);
        return;
    }
    const bool fixed = top->minimumSize() == top->maximumSize();
    switch (cmdShow) {
        case SW_HIDE:
            top->hide();
            return;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            top->showMinimized();
            return;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            top->setAttribute(Qt::WA_ShowWithoutActivating, true);
            top->show();
            top->setAttribute(Qt::WA_ShowWithoutActivating, false);
            return;
        case SW_SHOWMAXIMIZED:
            if (!fixed) {
                top->showMaximized();
                break;
            }
            top->showNormal();  // a window without a sizing border keeps its size
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            top->showNormal();
            break;
        default:
            top->show();
            break;
    }
    top->raise();
    top->activateWindow();
}

void QtBackend::textChanged(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    QWidget* widget = widgetOf(hwnd);
    if (w == nullptr || widget == nullptr) return;
    const QString text = toQString(w->text);
    // A caption may be the name of the window, of the control or of the field it labels. Named
    // first: a label that still has its name when its text changes raises no change of its own,
    // so a screen reader hears of it once.
    if (qobject_cast<QLineEdit*>(widget) == nullptr) renameWindows(topLevelOfHandle(hwnd));
    if (isTopLevel(*w)) {
        widget->setWindowTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The caret and selection follow (selectionChanged).
        if (edit->text() != text) edit->setText(text);
    } else if (auto* frame = qobject_cast<GroupFrame*>(widget)) {
        frame->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (w->kind == Kind::Static) {
        showStaticText(*w, widget);
    }
}

// A text static shows its text; one with SS_ENDELLIPSIS shows as much as fits and an ellipsis.
// Picture statics keep their pictures.
void QtBackend::showStaticText(const Window& w, QWidget* widget) {
    auto* label = qobject_cast<QLabel*>(widget);
    const DWORD type = w.style & SS_TYPEMASK;
    if (label == nullptr || type == SS_BITMAP || type == SS_ICON) return;
    const QString text = toQString(w.text);
    if (w.style & SS_ENDELLIPSIS) {
        // What the ellipsis cuts off is the line's tooltip: the whole text, whenever it is cut.
        const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
        label->setText(shown);
        label->setToolTip(shown != text ? text : QString());
    } else {
        label->setText(text);
    }
}

void QtBackend::imageChanged(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    auto* label = qobject_cast<QLabel*>(widgetOf(hwnd));
    if (w == nullptr || label == nullptr) return;
    const QIcon icon = iconOf(w->image);
    const int side = GetSystemMetrics(SM_CXSMICON);
    // Without an icon the label still holds a picture (a clear one), so that it is a picture to
    // a screen reader as well, never a text.
    QPixmap picture = icon.isNull() ? QPixmap() : icon.pixmap(QSize(side, side), label->devicePixelRatioF());
    if (picture.isNull()) {
        picture = QPixmap(side, side);
        picture.fill(Qt::transparent);
    }
    label->setPixmap(picture);
}

void QtBackend::renameWindows(HWND topLevel) {
    nameWindows(topLevel, [this](HWND h) { return widgetOf(h); });
}

void QtBackend::checkChanged(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    if (auto* box = qobject_cast<QCheckBox*>(widgetOf(hwnd)); box != nullptr && w != nullptr)
        box->setCheckState(checkStateOf(w->check));
}

void QtBackend::enabledChanged(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    QWidget* widget = widgetOf(hwnd);
    if (w == nullptr || widget == nullptr) return;
    if (!isTopLevel(*w)) {
        widget->setEnabled(w->enabled);
        return;
    }
    // A disabled top-level window (the owner of a modal dialog) takes no input: the event filter
    // drops the mouse and the model drops keys and close requests. Its controls are not greyed,
    // as on Windows. Enabled again, it is the window that takes input, where its focus was.
    if (w->enabled && widget->isVisible()) {
        if (w->focus != nullptr) applyFocus(w->focus);
        widget->activateWindow();
    }
}

void QtBackend::focusChanged(HWND hwnd) { applyFocus(hwnd); }

void QtBackend::applyFocus(HWND hwnd) {
    QWidget* widget = widgetOf(hwnd);
    if (widget == nullptr || widget->hasFocus()) return;
    FlagScope scope(applyingFocus_);
    widget->setFocus(Qt::OtherFocusReason);
}

void QtBackend::onFocusChanged(QWidget* now) {
    if (applyingFocus_ || now == nullptr) return;
    const HWND h = handleOf(now);
    const Window* w = user32::find(h);
    if (w == nullptr || isTopLevel(*w)) return;
    // A disabled window takes no focus (the desktop may still activate it under a modal dialog).
    if (!IsWindowEnabled(h) || !IsWindowEnabled(w->parent)) return;
    user32::input::focusIn(h);
}

void QtBackend::selectionChanged(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    auto* edit = qobject_cast<QLineEdit*>(widgetOf(hwnd));
    if (w == nullptr || edit == nullptr) return;
    const int anchor = qtIndexOf(w->text, w->edit.anchor), caret = qtIndexOf(w->text, w->edit.caret);
    // An edit without the focus hides its selection, as Windows draws it.
    if (anchor == caret || GetFocus() != hwnd) {
        edit->setCursorPosition(caret);
        return;
    }
    edit->setSelection(anchor, caret - anchor);
    // Selecting text on this desktop makes it the primary selection, which a middle click pastes;
    // a drag with the mouse makes it once the button is up.
    if (!w->edit.selecting)
        setPrimarySelection(w->text.substr(w->edit.selStart(), w->edit.selEnd() - w->edit.selStart()));
}

void QtBackend::progressChanged(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    auto* bar = qobject_cast<QProgressBar*>(widgetOf(hwnd));
    if (w == nullptr || bar == nullptr) return;
    const user32::ProgressState& p = w->progress;
    const int low = std::min(p.low, p.high), high = std::max(p.low, p.high);
    // An empty range draws an empty bar (Qt would draw its busy animation).
    bar->setRange(low, high > low ? high : low + 1);
    bar->setInvertedAppearance(p.low > p.high);
    bar->setValue(p.pos);
}

size_t QtBackend::charFromPoint(HWND hwnd, int x, int y) {
    const Window* w = user32::find(hwnd);
    auto* edit = qobject_cast<QLineEdit*>(widgetOf(hwnd));
    if (w == nullptr || edit == nullptr) return Backend::charFromPoint(hwnd, x, y);
    return modelIndexOf(w->text, edit->cursorPositionAt(QPoint(x, y)));
}

int QtBackend::popupMenu(HWND owner, int x, int y, const std::vector<MenuItem>& items) {
    QWidget* at = widgetOf(owner);
    QMenu menu(at);
    for (const MenuItem& item : items) {
        if (item.text.empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(toQString(item.text));
        action->setEnabled(item.enabled);
        action->setData(item.id);
    }
    QPoint where(x, y);
    if (x == -1 && y == -1) {
        // From the keyboard: under the caret.
        auto* edit = qobject_cast<QLineEdit*>(at);
        const QRect caret = edit != nullptr ? edit->inputMethodQuery(Qt::ImCursorRectangle).toRect() : QRect();
        where = at == nullptr ? QCursor::pos() : at->mapToGlobal(caret.isValid() ? caret.bottomLeft() : QPoint(0, at->height()));
    }
    QAction* chosen = menu.exec(where);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

// Another program's clipboard on X11 is read with a deadline of the layer's own (Qt's read can
// hold the window for five seconds on an owner that never answers); what this process owns, and
// the clipboard of other platforms, Qt gives without asking anyone.
bool QtBackend::clipboardText(std::wstring& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard()) {
        std::string utf8;
        // Some of the wait is left for the request and the conversion around it.
        if (readX11Clipboard(utf8, kClipboardWaitMs - 50, kClipboardTextLimit) != SelectionResult::Text) return false;
        text = fromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        return true;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasText()) return false;
    const QString got = data->text();
    if (static_cast<size_t>(got.toUtf8().size()) > kClipboardTextLimit) return false;
    text = fromQString(got);
    return true;
}

bool QtBackend::ownsClipboard() { return QGuiApplication::clipboard()->ownsClipboard(); }

void QtBackend::setClipboardText(const std::wstring& text) {
    QGuiApplication::clipboard()->setText(toQString(text), QClipboard::Clipboard);
}

// Another program's primary selection on X11 is read as its clipboard is, with the same deadline
// and limit: a middle click must not hold the window on an owner that never answers.
bool QtBackend::primarySelection(std::wstring& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return Backend::primarySelection(text);
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsSelection()) {
        std::string utf8;
        if (readX11Selection(X11Selection::Primary, utf8, kClipboardWaitMs - 50, kClipboardTextLimit) !=
            SelectionResult::Text)
            return false;
        text = fromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        return !text.empty();
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    if (data == nullptr || !data->hasText()) return false;
    const QString got = data->text();
    if (static_cast<size_t>(got.toUtf8().size()) > kClipboardTextLimit) return false;
    text = fromQString(got);
    return !text.empty();
}

void QtBackend::setPrimarySelection(const std::wstring& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        Backend::setPrimarySelection(text);
        return;
    }
    // Only a selection this process holds is compared, which asks nobody: reading another
    // owner's would wait on it.
    const QString wanted = toQString(text);
    if (clipboard->ownsSelection() && clipboard->text(QClipboard::Selection) == wanted) return;
    clipboard->setText(wanted, QClipboard::Selection);
}

// What a person does to an edit widget becomes the model's messages; the widget itself takes none
// of it, so that it never edits on its own.
bool QtBackend::filterEditInput(HWND edit, QEvent* event) {
    const auto keys = [](const QMouseEvent& m) {
        WPARAM k = 0;
        if (m.buttons() & Qt::LeftButton) k |= MK_LBUTTON;
        if (m.buttons() & Qt::RightButton) k |= MK_RBUTTON;
        if (m.buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
        if (m.modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
        if (m.modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
        return k;
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto& m = *static_cast<QMouseEvent*>(event);
            const QPoint p = m.position().toPoint();
            UINT message = 0;
            if (event->type() == QEvent::MouseMove)
                message = WM_MOUSEMOVE;
            else if (m.button() == Qt::LeftButton)
                message = event->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                          : event->type() == QEvent::MouseButtonRelease ? WM_LBUTTONUP
                                                                        : WM_LBUTTONDBLCLK;
            else if (m.button() == Qt::MiddleButton)
                message = event->type() == QEvent::MouseButtonRelease ? WM_MBUTTONUP : WM_MBUTTONDOWN;
            if (message != 0) user32::input::mouse(edit, message, p.x(), p.y(), keys(m));
            return true;
        }
        case QEvent::ContextMenu: {
            const auto& c = *static_cast<QContextMenuEvent*>(event);
            if (c.reason() == QContextMenuEvent::Keyboard)
                user32::input::contextMenu(edit, -1, -1);
            else
                user32::input::contextMenu(edit, c.globalPos().x(), c.globalPos().y());
            return true;
        }
        case QEvent::InputMethod: {
            auto& im = *static_cast<QInputMethodEvent*>(event);
            // The composition is drawn in the widget; what is committed is typed into the model.
            if (!im.commitString().isEmpty()) user32::input::composed(edit, fromQString(im.commitString()));
            // Only how the composition looks goes to the widget: a selection or a cursor move of
            // the input method's would change what the widget shows of the model's text.
            QList<QInputMethodEvent::Attribute> looks;
            for (const QInputMethodEvent::Attribute& a : im.attributes())
                if (a.type == QInputMethodEvent::TextFormat || a.type == QInputMethodEvent::Cursor) looks.append(a);
            QInputMethodEvent drawOnly(im.preeditString(), looks);
            FlagScope scope(passThrough_);
            QCoreApplication::sendEvent(widgetOf(edit), &drawOnly);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

void QtBackend::waitForInput() {
    for (QPointer<QWidget>& widget : doomed_) delete widget.data();
    doomed_.clear();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtBackend::waitForInputFor(DWORD milliseconds) {
    for (QPointer<QWidget>& widget : doomed_) delete widget.data();
    doomed_.clear();
    // Qt waits for its next event; the timer is one, and wake() ends the wait as well.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtBackend::wake() {
    if (dispatcher_ != nullptr) dispatcher_->wakeUp();
}

void QtBackend::busyCursor(bool busy) {
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool QtBackend::runFileDialog(const FileDialogRequest& request, std::wstring& chosen) {
    return runQtFileDialog(widgetOf(user32::topLevelOf(request.owner)), request, chosen);
}

int QtBackend::runMessageBox(const MessageBoxRequest& request) {
    return runQtMessageBox(widgetOf(user32::topLevelOf(request.owner)), request);
}

void QtBackend::activateModalOf(HWND disabledTopLevel) {
    // Windows answers a click on a disabled owner by activating its modal dialog.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->activateWindow();
        modal->raise();
        return;
    }
    for (HWND other : user32::topLevelWindows()) {
        const Window* o = user32::find(other);
        QWidget* widget = widgetOf(other);
        if (o != nullptr && o->owner == disabledTopLevel && o->enabled && widget != nullptr && widget->isVisible()) {
            widget->activateWindow();
            widget->raise();
            return;
        }
    }
}

bool QtBackend::filterKey(HWND topLevel, QKeyEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key is ours: no Qt shortcut or mnemonic may take it
        return true;
    }
    const bool down = event->type() == QEvent::KeyPress;
    // A held key repeats its WM_KEYDOWN without a WM_KEYUP between, as on Windows.
    if (!down && event->isAutoRepeat()) return true;
    const UINT vk = virtualKeyOf(*event);
    if (vk != 0)
        user32::input::key(topLevel, vk, modifiersOf(*event), down ? typedCharOf(*event) : 0, down);
    return true;
}

bool QtBackend::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!passThrough_ && watched->isWidgetType() && qobject_cast<QLineEdit*>(watched) != nullptr) {
        auto it = handles_.find(watched);
        if (it != handles_.end() && (!isMouseInput(type) || IsWindowEnabled(topLevelOfHandle(it->second))) &&
            filterEditInput(it->second, event))
            return true;
    }
    switch (type) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const HWND top = ourTopLevelOf(watched);
            return top != nullptr && filterKey(top, static_cast<QKeyEvent*>(event));
        }
        case QEvent::Close: {
            auto it = handles_.find(watched);
            if (it == handles_.end() || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
                return false;
            // The close box asks; the model answers (a dialog gets IDCANCEL).
            event->ignore();
            user32::input::closeRequest(it->second);
            return true;
        }
        case QEvent::WindowActivate: {
            auto it = handles_.find(watched);
            if (it != handles_.end() && !IsWindowEnabled(it->second)) activateModalOf(it->second);
            else if (it != handles_.end()) user32::input::activated(it->second);
            return false;
        }
        default:
            break;
    }
    if (isMouseInput(type)) {
        const HWND top = ourTopLevelOf(watched);
        if (top != nullptr && !IsWindowEnabled(top)) return true;
    }
    return false;
}

}  // namespace view::qt

namespace view {

std::unique_ptr<Backend> makeQtBackend(int& argc, char** argv) { return std::make_unique<qt::QtBackend>(argc, argv); }

}  // namespace view
