// The display going away: Qt's X11 connection finds it broken, says so in one line ("The X11
// connection broke ...") and calls exit(1) from inside whatever event loop runs, a file dialog's
// among them. exit then destroys the view, its widgets and Qt's own objects while that loop still
// uses them, which ends in a crash. A handler that runs first ends the process there.
#include "view/qt_display.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <cstdlib>

namespace view::qt {

bool displayLost() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    // Qt's X11 platform has libxcb loaded; we ask it without linking it ourselves.
    using HasError = int (*)(xcb_connection_t*);
    static const auto hasError = reinterpret_cast<HasError>(::dlsym(RTLD_DEFAULT, "xcb_connection_has_error"));
    return hasError != nullptr && hasError(x11->connection()) != 0;
#else
    return false;
#endif
}

namespace {

void endIfDisplayLost() {
    if (displayLost()) std::_Exit(1);
}

// Xlib, which Qt's X11 platform also talks through, has a broken connection of its own to report:
// by default in two more lines and with exit. Qt has said it in its line by then.
int endOnXlibError(void* /*display*/) { std::_Exit(1); }

}  // namespace

void endAtOnceOnDisplayLoss() {
    static const bool registered = [] {
        using IOErrorHandler = int (*)(void*);
        using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
        if (const auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(RTLD_DEFAULT, "XSetIOErrorHandler")))
            set(endOnXlibError);
        // Handlers run in the reverse order of their registration, so one registered once the
        // view is in place runs before the view and the objects made with it are destroyed.
        return std::atexit(endIfDisplayLost) == 0;
    }();
    (void)registered;
}

}  // namespace view::qt
