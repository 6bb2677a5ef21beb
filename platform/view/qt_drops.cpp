// The Qt side of drops: the model decides which window takes files (DragAcceptFiles); this only
// accepts a drag of local files there and hands over their paths, as the bytes they name.
#include "view/qt_drops.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "common/utf8.h"
#include "user32/drops.h"

namespace view::qt {

namespace {

// A file name is bytes: taken from the address's percent-encoded path, not from Qt's decoding,
// which would turn bytes that are not UTF-8 into replacement characters.
std::vector<std::wstring> localFiles(const QMimeData* data) {
    std::vector<std::wstring> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!bytes.isEmpty()) paths.push_back(platform::widen(std::string_view(bytes.constData(), bytes.size())));
    }
    return paths;
}

class DropHook final : public QObject {
public:
    DropHook(QObject* owner, std::function<HWND(const QObject*)> topLevelOf)
        : QObject(owner), topLevelOf_(std::move(topLevelOf)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            // Qt brings drags only to widgets that take them; a window takes them for its controls.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && topLevelOf_(watched) != nullptr)
                static_cast<QWidget*>(watched)->setAcceptDrops(true);
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        // The window system's window passes the drag on to the widget under the pointer: that is where it is taken.
        if (!watched->isWidgetType()) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;  // dragged text is the control's business
        const HWND top = topLevelOf_(watched);
        const std::vector<std::wstring> paths = localFiles(drop->mimeData());
        // Addresses are never text for the path field: a drag of them is taken here or refused.
        bool taken = top != nullptr && !paths.empty() && user32::dropTarget(top) != nullptr;
        if (taken && type == QEvent::Drop) taken = user32::dropFiles(top, paths);
        if (taken) drop->acceptProposedAction();
        else drop->ignore();
        return true;
    }

private:
    std::function<HWND(const QObject*)> topLevelOf_;
};

}  // namespace

void installDropHook(QObject* owner, std::function<HWND(const QObject*)> topLevelOf) {
    new DropHook(owner, std::move(topLevelOf));
}

}  // namespace view::qt
