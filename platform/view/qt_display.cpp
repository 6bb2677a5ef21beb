// The display going away: Qt's X11 connection finds it broken, says so in one line ("The X11
// connection broke ...") and calls exit(1) from inside whatever event loop runs, a file dialog's
// among them. exit then destroys the view, its widgets and Qt's own objects while that loop still
// uses them, which ends in a crash. A handler that runs first ends the process there.
#include "view/qt_display.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <atomic>
#include <cstdio>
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

// Whichever of Qt and Xlib finds the broken connection first says so; the other stays silent, so
// that it is said in exactly one line.
std::atomic<bool> g_said{false};

void sayOnce(const char* line, size_t bytes) {
    if (g_said.exchange(true)) return;
    while (bytes > 0) {
        const ssize_t written = ::write(STDERR_FILENO, line, bytes);
        if (written <= 0) return;
        line += written;
        bytes -= static_cast<size_t>(written);
    }
}

QtMessageHandler g_previousHandler = nullptr;

void passMessageOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        const QByteArray line = message.toLocal8Bit() + '\n';
        sayOnce(line.constData(), static_cast<size_t>(line.size()));
        return;
    }
    // What Qt still says once the connection is broken (a shared-memory segment for the window's
    // picture that the server can no longer give) is that loss again, in other words: the one
    // line above says it.
    if (displayLost()) return;
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
}

void endIfDisplayLost() {
    if (displayLost()) std::_Exit(1);
}

// Xlib, which Qt's X11 platform also talks through, has a broken connection of its own to report:
// by default in two more lines and with exit. It may find it before Qt does.
int endOnXlibError(void* /*display*/) {
    static const char line[] = "The X11 connection broke. Did the X11 server die?\n";
    sayOnce(line, sizeof(line) - 1);
    std::_Exit(1);
}

}  // namespace

void endAtOnceOnDisplayLoss() {
    static const bool registered = [] {
        using IOErrorHandler = int (*)(void*);
        using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
        if (const auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(RTLD_DEFAULT, "XSetIOErrorHandler")))
            set(endOnXlibError);
        g_previousHandler = qInstallMessageHandler(passMessageOn);
        // Handlers run in the reverse order of their registration, so one registered once the
        // view is in place runs before the view and the objects made with it are destroyed.
        return std::atexit(endIfDisplayLost) == 0;
    }();
    (void)registered;
}

}  // namespace view::qt
