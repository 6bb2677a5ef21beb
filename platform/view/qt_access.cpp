// Accessible names and roles of the model's windows.
#include "view/qt_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <limits>
#include <cwctype>

#include "user32/model.h"
#include "view/program.h"
#include "view/qt_text.h"
#include "view/qt_widgets.h"

namespace view::qt {

namespace {

using user32::Kind;
using user32::Window;

bool isGroupBox(const Window& w) { return w.kind == Kind::Button && (w.style & BS_TYPEMASK) == BS_GROUPBOX; }

// A static that shows text (left, centred, right, simple, no word wrap), not a picture or a frame.
bool isTextLabel(const Window& w) {
    if (w.kind != Kind::Static) return false;
    switch (w.style & SS_TYPEMASK) {
        case 0x0: case 0x1: case 0x2: case 0xB: case 0xC: return true;
        default: return false;
    }
}

bool isPicture(const Window& w) {
    if (w.kind != Kind::Static) return false;
    const DWORD type = w.style & SS_TYPEMASK;
    return type == 0x3 || type == SS_BITMAP || type == 0xF;  // SS_ICON, SS_BITMAP, SS_ENHMETAFILE
}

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

// The label of a control that has no caption of its own.
std::wstring labelOf(const Window& control) {
    const Window* parent = user32::find(control.parent);
    if (parent == nullptr) return {};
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
    const Window* label = beside != nullptr ? beside : above != nullptr ? above : before;
    return label != nullptr ? asName(captionOf(*label)) : std::wstring();
}

QAccessibleInterface* rolesOfOurWidgets(const QString&, QObject* object) {
    if (auto* frame = qobject_cast<GroupFrame*>(object)) return new QAccessibleWidget(frame, QAccessible::Grouping);
    if (auto* top = qobject_cast<TopLevelWindow*>(object))
        return new QAccessibleWidget(top, top->isDialog() ? QAccessible::Dialog : QAccessible::Window);
    return nullptr;
}

}  // namespace

std::wstring accessibleNameOf(HWND hwnd) {
    const Window* w = user32::find(hwnd);
    if (w == nullptr) return {};
    if (w->parent == nullptr) return w->text;
    switch (w->kind) {
        case Kind::Edit:
        case Kind::Progress:
            return labelOf(*w);
        case Kind::Button:
            return isGroupBox(*w) ? asName(captionOf(*w)) : captionOf(*w);
        case Kind::Static:
            if (isPicture(*w)) return program::name();
            return isTextLabel(*w) ? captionOf(*w) : std::wstring();
        default:
            return captionOf(*w);
    }
}

void nameWindows(HWND topLevel, const std::function<QWidget*(HWND)>& widgetOf) {
    const Window* top = user32::find(topLevel);
    if (top == nullptr) return;
    if (QWidget* widget = widgetOf(topLevel)) widget->setAccessibleName(toQString(accessibleNameOf(topLevel)));
    for (HWND h : top->children) {
        QWidget* widget = widgetOf(h);
        const QString name = toQString(accessibleNameOf(h));
        if (widget != nullptr && widget->accessibleName() != name) widget->setAccessibleName(name);
    }
}

void installAccessibleRoles() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(rolesOfOurWidgets);
}

}  // namespace view::qt
