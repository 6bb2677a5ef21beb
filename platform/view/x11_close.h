// Close requests from an X11 window manager, taken before Qt's own handling of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QAbstractNativeEventFilter;

#include "win32.h"

namespace view::qt {

// What takes the requests: for the events of Qt's X11 platform ("xcb_generic_event_t"), a client
// message of type protocols whose first word is deleteWindow, for a window that topLevelOf knows,
// is passed to the model's close request and taken; every other event goes on to Qt.
std::unique_ptr<QAbstractNativeEventFilter> makeX11CloseRequestFilter(uint32_t protocols, uint32_t deleteWindow,
                                                                      std::function<HWND(unsigned long window)> topLevelOf);

// For the life of the filter it returns, a window manager's close request (WM_DELETE_WINDOW) for a
// window that topLevelOf knows by its X11 window id goes straight to the model's close request.
// On another platform than X11, where Qt's close event is the only way, it returns null.
std::unique_ptr<QAbstractNativeEventFilter> takeX11CloseRequests(std::function<HWND(unsigned long window)> topLevelOf);

}  // namespace view::qt
