// Accessible names, roles, states, relations and reading order of the model's windows.
#include "view/qt_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cwctype>
#include <limits>
#include <unordered_map>

#include "user32/model.h"
#include "view/program.h"
#include "view/qt_backend.h"
#include "view/qt_text.h"
#include "view/qt_widgets.h"

namespace view::qt {

namespace {

using user32::Kind;
using user32::Window;

// The object name of a status line's notification (below).
constexpr const char* kNoticeName = "win32-status-line-notice";

// Static styles by their Windows values.
constexpr DWORD kStaticIcon = 0x3;             // SS_ICON
constexpr DWORD kStaticLeftNoWordWrap = 0xC;   // SS_LEFTNOWORDWRAP
constexpr DWORD kStaticEndEllipsis = 0x4000;   // SS_ENDELLIPSIS

bool isGroupBox(const Window& w) { return w.kind == Kind::Button && (w.style & BS_TYPEMASK) == BS_GROUPBOX; }

// A static that shows text (left, centred, right, simple, no word wrap), not a picture or a frame.
bool isTextLabel(const Window& w) {
    if (w.kind != Kind::Static) return false;
    switch (w.style & SS_TYPEMASK) {
        case 0x0: case 0x1: case 0x2: case 0xB: case 0xC: return true;
        default: return false;
    }
}

bool isIcon(const Window& w) { return w.kind == Kind::Static && (w.style & SS_TYPEMASK) == kStaticIcon; }

bool isPicture(const Window& w) {
    if (w.kind != Kind::Static) return false;
    const DWORD type = w.style & SS_TYPEMASK;
    return type == kStaticIcon || type == SS_BITMAP || type == 0xF;  // SS_ENHMETAFILE
}

// The controls that take their name from a label.
bool isLabelled(const Window& w) { return w.kind == Kind::Edit || w.kind == Kind::Progress; }

// A caption as it reads: "&&" is an '&', a single '&' only marks the access key.
std::wstring withoutAccessKey(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        else if (text[i] == L'&') continue;
        out.push_back(text[i]);
    }
    return out;
}

std::wstring captionOf(const Window& w) {
    return w.kind == Kind::Static && (w.style & SS_NOPREFIX) ? w.text : withoutAccessKey(w.text);
}

// A label's text as a name: no trailing ':' and no spaces around it.
std::wstring asName(std::wstring text) {
    while (!text.empty() && (std::iswspace(text.back()) || text.back() == L':')) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::iswspace(text[start])) ++start;
    return text.substr(start);
}

bool rowsOverlap(const RECT& a, const RECT& b) { return a.top < b.bottom && b.top < a.bottom; }
bool columnsOverlap(const RECT& a, const RECT& b) { return a.left < b.right && b.left < a.right; }
bool contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// The label of a control that has no caption of its own: the text label beside it on its row,
// else the label or group box caption above it, else the nearest text label before it.
const Window* labelWindowOf(const Window& control) {
    const Window* parent = user32::find(control.parent);
    if (parent == nullptr) return nullptr;
    const RECT& r = control.rect;
    // A label may reach a pixel or two into its field's rectangle and still be beside or above it.
    constexpr LONG kSlack = 2;

    const Window* beside = nullptr;
    LONG besideGap = std::numeric_limits<LONG>::max();
    const Window* above = nullptr;
    LONG aboveGap = std::numeric_limits<LONG>::max();
    const Window* before = nullptr;
    for (HWND h : parent->children) {
        if (h == control.handle) break;
        if (const Window* s = user32::find(h); s != nullptr && isTextLabel(*s) && !asName(captionOf(*s)).empty()) before = s;
    }
    for (HWND h : parent->children) {
        const Window* s = user32::find(h);
        if (s == nullptr || h == control.handle || asName(captionOf(*s)).empty()) continue;
        if (isTextLabel(*s)) {
            const RECT& l = s->rect;
            if (rowsOverlap(l, r) && l.right <= r.left + kSlack && r.left - l.right < besideGap) {
                beside = s;
                besideGap = r.left - l.right;
            } else if (columnsOverlap(l, r) && l.bottom <= r.top + kSlack && r.top - l.bottom < aboveGap) {
                above = s;
                aboveGap = r.top - l.bottom;
            }
        } else if (isGroupBox(*s) && contains(s->rect, r)) {
            // A group box's caption sits on its top edge, above everything inside it.
            if (r.top - s->rect.top < aboveGap) {
                above = s;
                aboveGap = r.top - s->rect.top;
            }
        }
    }
    return beside != nullptr ? beside : above != nullptr ? above : before;
}

// An edit's mark: the nearest visible icon on its row to its right, unless another edit stands
// between them (the mark is then that edit's).
const Window* markOf(const Window& edit) {
    const Window* parent = user32::find(edit.parent);
    if (parent == nullptr) return nullptr;
    const RECT& r = edit.rect;
    const Window* mark = nullptr;
    for (HWND h : parent->children) {
        const Window* s = user32::find(h);
        if (s == nullptr || !isIcon(*s) || !s->visible || !rowsOverlap(s->rect, r) || s->rect.left < r.right) continue;
        if (mark == nullptr || s->rect.left < mark->rect.left) mark = s;
    }
    if (mark == nullptr) return nullptr;
    for (HWND h : parent->children) {
        const Window* e = user32::find(h);
        if (e != nullptr && e != &edit && e->kind == Kind::Edit && rowsOverlap(e->rect, r) && e->rect.left >= r.right &&
            e->rect.left < mark->rect.left)
            return nullptr;
    }
    return mark;
}

// ---- Qt's side: the interfaces a screen reader talks to ----

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

HWND handleOfWidget(const QObject* object) {
    const QtBackend* backend = activeQtBackend();
    return backend != nullptr ? backend->handleOfWidget(object) : nullptr;
}

QAccessibleInterface* interfaceOf(HWND hwnd) {
    const QtBackend* backend = activeQtBackend();
    QWidget* widget = backend != nullptr ? backend->widgetOf(hwnd) : nullptr;
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// The label that names a control, as the relation a screen reader follows from it.
Relations withLabelOf(const QObject* control, Relations out) {
    if (QAccessibleInterface* label = interfaceOf(labelOf(handleOfWidget(control)))) out.append({label, QAccessible::Label});
    return out;
}

// A top-level window, whose children are read in the order they stand on screen (Qt would give
// them in the order the widgets were made and raised). A window that no other owns is the
// program's main window, a frame to AT-SPI even where it is made from a dialog template: a screen
// reader looks for a window's status bar under its frame (Orca's "read the status bar"). A window
// that another owns is a dialog when it is made as one.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(TopLevelWindow* top)
        : QAccessibleWidget(top, top->isDialog() ? QAccessible::Dialog : QAccessible::Window) {}

    QAccessible::Role role() const override {
        const Window* w = user32::find(handleOfWidget(widget()));
        return w != nullptr && w->owner == nullptr ? QAccessible::Window : QAccessibleWidget::role();
    }

    int childCount() const override { return static_cast<int>(ordered().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessibleInterface*> children = ordered();
        return index >= 0 && static_cast<size_t>(index) < children.size() ? children[static_cast<size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessibleInterface*> children = ordered();
        const auto it = std::find(children.begin(), children.end(), child);
        return it == children.end() ? -1 : static_cast<int>(it - children.begin());
    }

    // The control drawn at a point: of those there, the smallest, so that a group box's frame
    // never hides the controls inside it.
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* found = nullptr;
        qint64 foundArea = std::numeric_limits<qint64>::max();
        for (QAccessibleInterface* c : ordered()) {
            if (!c->isValid() || c->state().invisible) continue;
            const QRect r = c->rect();
            const qint64 area = static_cast<qint64>(r.width()) * r.height();
            if (r.contains(x, y) && area < foundArea) {
                found = c;
                foundArea = area;
            }
        }
        return found;
    }

private:
    // Qt's children, in reading order; a child that draws no control of the model goes last.
    std::vector<QAccessibleInterface*> ordered() const {
        std::vector<QAccessibleInterface*> children;
        for (int i = 0, n = QAccessibleWidget::childCount(); i < n; ++i)
            if (QAccessibleInterface* c = QAccessibleWidget::child(i)) children.push_back(c);
        std::unordered_map<HWND, size_t> rank;
        const std::vector<HWND> order = readingOrder(handleOfWidget(widget()));
        for (size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
        const auto rankOf = [&rank](const QAccessibleInterface* c) {
            const auto it = rank.find(handleOfWidget(c->object()));
            return it == rank.end() ? std::numeric_limits<size_t>::max() : it->second;
        };
        std::stable_sort(children.begin(), children.end(),
                         [&rankOf](const QAccessibleInterface* a, const QAccessibleInterface* b) { return rankOf(a) < rankOf(b); });
        return children;
    }
};

// A text label, picture or group box: what it names, and its role.
class StaticAccessible final : public QAccessibleWidget {
public:
    StaticAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::Role role() const override {
        const Window* w = user32::find(handleOfWidget(widget()));
        if (w == nullptr || w->kind != Kind::Static) return QAccessibleWidget::role();
        if (isPicture(*w)) return QAccessible::Graphic;
        // ARIA's status role, a polite live region, is a status bar to AT-SPI.
        return isLiveStatus(w->handle) ? QAccessible::StatusBar : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() != QAccessible::Grouping) s.readOnly = true;
        return s;
    }
    Relations relations(QAccessible::Relation match) const override {
        Relations out = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled)
            for (HWND field : labelledBy(handleOfWidget(widget())))
                if (QAccessibleInterface* f = interfaceOf(field)) out.append({f, QAccessible::Labelled});
        return out;
    }
};

// An edit: read-only or editable text as its style says, labelled by its label, its text read
// from the widget that mirrors the model's. A screen reader reads the field; the caret and the
// selection stay the model's, moved by the keys and the mouse only.
class FieldAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const Window* w = user32::find(handleOfWidget(widget()));
        const bool readOnly = w != nullptr ? (w->style & ES_READONLY) != 0 : edit()->isReadOnly();
        s.readOnly = readOnly;
        s.editable = !readOnly;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(t);
    }
    Relations relations(QAccessible::Relation match) const override {
        Relations out = QAccessibleWidget::relations(match);
        return match & QAccessible::Label ? withLabelOf(widget(), out) : out;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = *start + edit()->selectionLength();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = edit()->text();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    // Where a character is drawn, in screen coordinates: measured from the caret (the middle of
    // the rectangle Qt gives for it), which takes the frame, the alignment and the scrolled-off
    // part into account.
    QRect characterRect(int offset) const override {
        const QString all = edit()->text();
        if (offset < 0 || offset >= all.size()) return {};
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int origin = caret.x() + caret.width() / 2 - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        const QRect local(origin + metrics.horizontalAdvance(all.left(offset)), caret.y(),
                          metrics.horizontalAdvance(all.mid(offset, 1)), caret.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = edit()->mapFromGlobal(point);
        if (!edit()->rect().contains(local)) return -1;
        return edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

// A progress bar: its value as the widget draws it, labelled by its label.
class ProgressAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override { return t == QAccessible::Value ? bar()->text() : QAccessibleWidget::text(t); }
    Relations relations(QAccessible::Relation match) const override {
        Relations out = QAccessibleWidget::relations(match);
        return match & QAccessible::Label ? withLabelOf(widget(), out) : out;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant&) override {}  // only the program moves it
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
};

// The view's windows get the view's interfaces; Qt's own widgets (message boxes, file dialogs)
// keep Qt's. A control's widget is a child of a top-level window of the view from the moment it
// is made, so it is recognised before the backend has recorded its handle.
QAccessibleInterface* interfacesOfOurWidgets(const QString&, QObject* object) {
    if (auto* top = qobject_cast<TopLevelWindow*>(object)) return new WindowAccessible(top);
    if (auto* frame = qobject_cast<GroupFrame*>(object)) return new StaticAccessible(frame, QAccessible::Grouping);
    if (object != nullptr && object->objectName() == QLatin1String(kNoticeName) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    if (object == nullptr || qobject_cast<TopLevelWindow*>(object->parent()) == nullptr) return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(object)) return new FieldAccessible(edit);
    if (auto* label = qobject_cast<QLabel*>(object)) return new StaticAccessible(label, QAccessible::StaticText);
    if (auto* bar = qobject_cast<QProgressBar*>(object)) return new ProgressAccessible(bar);
    return nullptr;
}

// What a screen reader says of a status line's change: a notification, a child of the line that
// has no size and is never drawn, named with the line's new text and shown for a moment. Orca 43
// speaks a notification that shows (AT-SPI's object:state-changed:showing), wherever the focus
// is; it reads no name change of a control without the focus and knows no announcement event.
// Qt's bridge sends the showing events of the widget's show and hide; without a screen reader
// they go nowhere.
//
// It shows once the line has kept its text for a moment: a line that changes again meanwhile is
// said once, as it stands. The moment also lets the events of what happened just before reach the
// screen reader first (a dialog that closed, the focus that came back): Orca 43 drops the events
// of what lacks the focus that it still has to read when a burst of events comes.
constexpr int kNoticeDelayMs = 500;

QWidget* noticeOf(QWidget* line) {
    if (auto* notice = line->findChild<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly)) return notice;
    // Named before it joins the line, so that its accessible is made as the notification's.
    auto* notice = new QWidget;
    notice->setObjectName(QLatin1String(kNoticeName));
    notice->setParent(line);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setGeometry(0, 0, 0, 0);
    notice->hide();
    auto* timer = new QTimer(notice);
    timer->setSingleShot(true);
    timer->setInterval(kNoticeDelayMs);
    QObject::connect(timer, &QTimer::timeout, notice, [notice] {
        if (notice->accessibleName().isEmpty()) return;
        notice->show();
        notice->hide();
    });
    return notice;
}

void notifyOnAccessibilityBus(QWidget* line, const QString& text) {
    QWidget* notice = noticeOf(line);
    notice->setAccessibleName(text);
    if (auto* timer = notice->findChild<QTimer*>()) timer->start();
}

Announcer& announcer() {
    static Announcer current = notifyOnAccessibilityBus;
    return current;
}

}  // namespace

Announcer setAnnouncer(Announcer next) {
    Announcer previous = std::move(announcer());
    announcer() = std::move(next);
    return previous;
}

std::wstring accessibleNameOf(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    if (w == nullptr) return {};
    if (w->parent == nullptr) return w->text;
    switch (w->kind) {
        case Kind::Edit:
        case Kind::Progress: {
            const Window* label = labelWindowOf(*w);
            return label != nullptr ? asName(captionOf(*label)) : std::wstring();
        }
        case Kind::Button:
            return isGroupBox(*w) ? asName(captionOf(*w)) : captionOf(*w);
        case Kind::Static:
            if (isIcon(*w) && !w->text.empty()) return w->text;
            if (isPicture(*w)) return program::name();
            return isTextLabel(*w) ? captionOf(*w) : std::wstring();
        default:
            return captionOf(*w);
    }
}

HWND labelOf(HWND control) {
    const Window* w = user32::find(control);
    if (w == nullptr || !isLabelled(*w)) return nullptr;
    const Window* label = labelWindowOf(*w);
    return label != nullptr ? label->handle : nullptr;
}

std::vector<HWND> labelledBy(HWND label) {
    std::vector<HWND> fields;
    const Window* l = user32::find(label);
    const Window* parent = l != nullptr ? user32::find(l->parent) : nullptr;
    if (parent == nullptr || !(isTextLabel(*l) || isGroupBox(*l))) return fields;
    for (HWND h : parent->children)
        if (const Window* c = user32::find(h); c != nullptr && isLabelled(*c) && labelWindowOf(*c) == l) fields.push_back(h);
    return fields;
}

std::wstring accessibleDescriptionOf(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    if (w == nullptr || w->kind != Kind::Edit) return {};
    const Window* mark = markOf(*w);
    return mark != nullptr ? mark->text : std::wstring();
}

bool isLiveStatus(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    return w != nullptr && w->kind == Kind::Static && (w->style & SS_TYPEMASK) == kStaticLeftNoWordWrap &&
           (w->style & kStaticEndEllipsis) != 0;
}

std::vector<HWND> readingOrder(HWND topLevel) {
    const Window* top = user32::find(topLevel);
    if (top == nullptr) return {};
    struct Place {
        HWND handle;
        RECT rect;
    };
    std::vector<Place> places;
    for (HWND h : top->children) {
        const Window* c = user32::find(h);
        if (c == nullptr) continue;
        RECT r = c->rect;
        // A group box's frame reaches round the controls inside it; it is read where its caption
        // stands, one line high at its top.
        if (isGroupBox(*c)) r.bottom = std::min(r.bottom, r.top + std::max(1, top->baseUnitY));
        places.push_back({h, r});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.rect.top < b.rect.top; });
    std::vector<HWND> order;
    order.reserve(places.size());
    for (size_t first = 0; first < places.size();) {
        size_t end = first + 1;
        LONG bottom = places[first].rect.bottom;
        for (; end < places.size() && places[end].rect.top < bottom; ++end) bottom = std::max(bottom, places[end].rect.bottom);
        std::stable_sort(places.begin() + static_cast<std::ptrdiff_t>(first), places.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Place& a, const Place& b) { return a.rect.left < b.rect.left; });
        for (size_t i = first; i < end; ++i) order.push_back(places[i].handle);
        first = end;
    }
    return order;
}

void nameWindows(HWND topLevel, const std::function<QWidget*(HWND)>& widgetOf) {
    const Window* top = user32::find(topLevel);
    if (top == nullptr) return;
    // Qt tells a screen reader of every name it is given, changed or not: a window renamed at each
    // change of one of its controls' texts floods the screen reader, which then passes over
    // events of what lacks the focus (a status line's notification among them).
    if (QWidget* widget = widgetOf(topLevel)) {
        if (const QString name = toQString(accessibleNameOf(topLevel)); widget->accessibleName() != name)
            widget->setAccessibleName(name);
    }
    for (HWND h : top->children) {
        QWidget* widget = widgetOf(h);
        if (widget == nullptr) continue;
        // Setting either tells a screen reader that it changed: a status line's new text is
        // announced so.
        if (const QString name = toQString(accessibleNameOf(h)); widget->accessibleName() != name) {
            widget->setAccessibleName(name);
            // Orca 43 reads no name change of a control that lacks the focus: a status line's
            // new text is also said as a notification, once per change.
            if (isLiveStatus(h) && !name.isEmpty() && announcer()) announcer()(widget, name);
        }
        if (const QString description = toQString(accessibleDescriptionOf(h)); widget->accessibleDescription() != description)
            widget->setAccessibleDescription(description);
    }
}

namespace {

// Qt's file dialog sets its Look in box a dozen times and more as it opens and closes (its
// history, then each folder of the path), and the box tells a screen reader of each as a value
// change (AT-SPI's selection and name changes). A screen reader reads those of the focused
// control only, but Orca 43 reads each in turn, more slowly than they come; while more than 50
// wait it passes over what lacks the focus: a status line's notification when the dialog has
// just closed. The box's changes while it lacks the focus are not sent: what it shows is read
// from it when it is asked, and a box with the focus tells of every change.
QAccessible::UpdateHandler g_nextUpdateHandler = nullptr;

bool isUnfocusedFileDialogBox(const QAccessibleEvent* event) {
    if (event->type() != QAccessible::ValueChanged) return false;
    auto* box = qobject_cast<QComboBox*>(event->object());
    return box != nullptr && !box->hasFocus() && qobject_cast<QFileDialog*>(box->window()) != nullptr;
}

void sendAccessibilityUpdate(QAccessibleEvent* event) {
    if (isUnfocusedFileDialogBox(event)) return;
    if (g_nextUpdateHandler != nullptr) {
        g_nextUpdateHandler(event);
        return;
    }
    // Qt's own way on: to the platform's accessibility, as when no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(sendAccessibilityUpdate);
}

}  // namespace

void installAccessibleRoles() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(interfacesOfOurWidgets);
    g_nextUpdateHandler = QAccessible::installUpdateHandler(sendAccessibilityUpdate);
}

}  // namespace view::qt
