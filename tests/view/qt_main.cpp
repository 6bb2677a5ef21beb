// The Qt view tests' main: Qt's offscreen platform, so that the widgets exist without a display.
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

#include "testing.h"
#include "user32/view.h"

namespace {

// The offscreen platform cannot raise windows or pass size hints to a window manager it does
// not have; it says so on every window, which only buries the tests' own output.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quietHandler);
    ::testing::InitGoogleTest(&argc, argv);
    view::install(view::makeQtBackend(argc, argv));
    const int result = RUN_ALL_TESTS();
    platform::testing::resetWindows();
    view::install(nullptr);  // Qt goes before main ends, not among the static destructors
    return result;
}
