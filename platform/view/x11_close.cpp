// Qt passes a window manager's close request on as a close event only when it judges the window
// free to take one: it drops those for a window it counts as blocked by a modal window. On a
// loaded machine, a request to close the main window sent just after the modal Open dialog had
// gone, in the middle of the pass that dialog started, reached no Qt event at all about once in a
// hundred tries, and the program went on. Which window takes a close request, and what it does to
// one that the program disabled, is the model's to say (as for every other input), so the request
// goes to it from here, ahead of Qt's judgement.
#include "view/x11_close.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "user32/input.h"

namespace view::qt {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class CloseRequestFilter final : public QAbstractNativeEventFilter {
public:
    CloseRequestFilter(xcb_atom_t protocols, xcb_atom_t deleteWindow, std::function<HWND(unsigned long)> topLevelOf)
        : protocols_(protocols), deleteWindow_(deleteWindow), topLevelOf_(std::move(topLevelOf)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_)
            return false;
        const HWND topLevel = topLevelOf_(client->window);
        if (topLevel == nullptr) return false;  // a window of Qt's own: a file dialog, a message box
        user32::input::closeRequest(topLevel);
        return true;
    }

private:
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    std::function<HWND(unsigned long)> topLevelOf_;
};

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> makeX11CloseRequestFilter(uint32_t protocols, uint32_t deleteWindow,
                                                                      std::function<HWND(unsigned long window)> topLevelOf) {
    return std::make_unique<CloseRequestFilter>(protocols, deleteWindow, std::move(topLevelOf));
}

std::unique_ptr<QAbstractNativeEventFilter> takeX11CloseRequests(std::function<HWND(unsigned long window)> topLevelOf) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    const xcb_atom_t protocols = internAtom(x11->connection(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return nullptr;
    // Qt lets go of a filter when it is destroyed.
    auto filter = makeX11CloseRequestFilter(protocols, deleteWindow, std::move(topLevelOf));
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return filter;
#else
    (void)topLevelOf;
    return nullptr;
#endif
}

}  // namespace view::qt
