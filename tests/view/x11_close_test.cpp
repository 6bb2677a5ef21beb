// A window manager's close request as the X11 platform delivers it, taken by the layer's filter
// before Qt's own handling: it reaches the model, which alone decides what it does.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include "qt_fixture.h"
#include "view/x11_close.h"

namespace {

using namespace viewtest;

constexpr uint32_t kProtocols = 301;
constexpr uint32_t kDeleteWindow = 302;
constexpr uint32_t kPing = 303;

class X11Close : public QtViewTest {
protected:
    void SetUp() override {
        QtViewTest::SetUp();
        filter_ = view::qt::makeX11CloseRequestFilter(kProtocols, kDeleteWindow, [](unsigned long window) {
            return view::qt::activeQtBackend()->topLevelOfNativeWindow(window);
        });
    }
    void TearDown() override {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        QtViewTest::TearDown();
    }

    // Gives the filter a client message as the X server sends it; true when the filter took it.
    bool deliver(unsigned long window, uint32_t type, uint32_t first, uint8_t format = 32) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE | 0x80;  // as sent by another client
        event.format = format;
        event.window = static_cast<xcb_window_t>(window);
        event.type = type;
        event.data.data32[0] = first;
        return filter_->nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr);
    }

    std::unique_ptr<QAbstractNativeEventFilter> filter_;
};

TEST_F(X11Close, TheRequestReachesTheModelWhateverQtMakesOfTheWindow) {
    struct Case {
        const char* name;
        bool disabled;
        bool busy;
        bool cancels;
    };
    const Case cases[] = {
        {"a window that takes input", false, false, true},
        // Disabled by the program's own work, under the wait cursor: the busy command hears it.
        {"a window busy with a command", true, true, true},
        // Disabled by a modal dialog it owns: as on Windows, nothing happens.
        {"the owner of a modal dialog", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND main = createDialog(IDD_MAIN);
        ASSERT_NE(main, nullptr);
        const unsigned long native = widget(main)->winId();
        EnableWindow(main, c.disabled ? FALSE : TRUE);
        SetCursor(LoadCursorW(nullptr, c.busy ? IDC_WAIT : IDC_ARROW));
        commands().clear();
        {
            // A modal window of Qt's own, which has Qt count every other window as blocked.
            QDialog blocker;
            blocker.setWindowModality(Qt::ApplicationModal);
            blocker.show();
            EXPECT_TRUE(deliver(native, kProtocols, kDeleteWindow));
            pump();
        }
        EXPECT_EQ(gotCommand(IDCANCEL), c.cancels);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        DestroyWindow(main);
        pump();
    }
}

TEST_F(X11Close, OtherEventsAndOtherWindowsGoOnToQt) {
    HWND main = createDialog(IDD_MAIN);
    ASSERT_NE(main, nullptr);
    const unsigned long native = widget(main)->winId();
    EXPECT_FALSE(deliver(native, kProtocols, kPing)) << "a ping is Qt's to answer";
    EXPECT_FALSE(deliver(native, kDeleteWindow, kDeleteWindow)) << "not a protocol message";
    EXPECT_FALSE(deliver(native, kProtocols, kDeleteWindow, 8)) << "not of 32-bit words";
    EXPECT_FALSE(deliver(native + 1000, kProtocols, kDeleteWindow)) << "a window of Qt's own";
    xcb_generic_event_t other = {};
    other.response_type = XCB_KEY_PRESS;
    EXPECT_FALSE(filter_->nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &other, nullptr));
    EXPECT_FALSE(filter_->nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), &other, nullptr));
    pump();
    EXPECT_FALSE(gotCommand(IDCANCEL));
}

}  // namespace
