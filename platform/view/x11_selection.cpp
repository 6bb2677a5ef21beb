// The X11 selections read with a deadline: one connection of the layer's own, and for each request
// a window of its own that only receives that one answer. The request goes out, and the answer is
// awaited with poll() on the connection's descriptor, never longer than the deadline. The window
// goes when the read ends: an owner that answers later writes to a window that is no more, and its
// notice, should it still reach the queue, names a window that no request waits on.
#include "view/x11_selection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/module.h"

namespace view::qt {

namespace {

using Clock = std::chrono::steady_clock;

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

class SelectionReader {
public:
    ~SelectionReader() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }

    bool ready() {
        if (connection_ != nullptr && !xcb_connection_has_error(connection_)) return true;
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
        if (std::getenv("DISPLAY") == nullptr) return false;
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem == 0) {
            xcb_disconnect(c);
            return false;
        }
        root_ = it.data->root;
        connection_ = c;
        clipboard_ = atom("CLIPBOARD");
        primary_ = XCB_ATOM_PRIMARY;
        utf8_ = atom("UTF8_STRING");
        incr_ = atom("INCR");
        // The property the owner is asked to put the text in: one of the program's own name.
        property_ = atom(platform::programVariable("SELECTION").c_str());
        if (clipboard_ == XCB_NONE || utf8_ == XCB_NONE || property_ == XCB_NONE) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return false;
        }
        return true;
    }

    SelectionResult read(X11Selection which, std::string& utf8, int timeoutMs, size_t maxBytes) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const xcb_atom_t selection = which == X11Selection::Primary ? primary_ : clipboard_;
        // Whatever a late owner sent for an earlier request goes first; what comes later for one
        // is told from this request's answer by its window.
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection_)) std::free(stale);
        const RequestWindow window(connection_, root_);
        xcb_convert_selection(connection_, window.id, selection, utf8_, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);

        xcb_atom_t got = XCB_NONE;
        bool answered = false;
        while (!answered) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                    if (notify->requestor == window.id && notify->selection == selection &&
                        notify->target == utf8_) {
                        answered = true;
                        got = notify->property;
                    }
                }
                std::free(event);
                if (answered) break;
            }
            if (answered) break;
            if (xcb_connection_has_error(connection_)) return SelectionResult::NoServer;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return SelectionResult::GaveUp;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left));
        }
        // An owner answers in the property asked for, or with none for no text.
        if (got != property_) return SelectionResult::NoText;

        // One word more than the limit tells a text that is too long from one that fits.
        const uint32_t words = static_cast<uint32_t>(maxBytes / 4 + 1);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window.id, got, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
            nullptr));
        if (reply == nullptr) return SelectionResult::NoText;
        // A text sent in increments is larger than the owner would send at once: far beyond the limit.
        if (reply->type == incr_ || reply->format != 8 || reply->bytes_after > 0) return SelectionResult::GaveUp;
        const int length = xcb_get_property_value_length(reply.get());
        if (length < 0 || static_cast<size_t>(length) > maxBytes) return SelectionResult::GaveUp;
        utf8.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<size_t>(length));
        return SelectionResult::Text;
    }

private:
    // The window that one request's answer is written to, for the time of that request.
    struct RequestWindow {
        RequestWindow(xcb_connection_t* c, xcb_window_t root) : connection(c), id(xcb_generate_id(c)) {
            xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        ~RequestWindow() {
            xcb_destroy_window(connection, id);
            xcb_flush(connection);
        }
        RequestWindow(const RequestWindow&) = delete;
        RequestWindow& operator=(const RequestWindow&) = delete;

        xcb_connection_t* connection;
        xcb_window_t id;
    };

    xcb_atom_t atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply != nullptr ? reply->atom : XCB_NONE;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t clipboard_ = XCB_NONE, primary_ = XCB_NONE, utf8_ = XCB_NONE, incr_ = XCB_NONE, property_ = XCB_NONE;
};

}  // namespace

SelectionResult readX11Selection(X11Selection which, std::string& utf8, int timeoutMs, size_t maxBytes) {
    // Only the window thread reads the selections.
    static SelectionReader reader;
    if (!reader.ready()) return SelectionResult::NoServer;
    return reader.read(which, utf8, timeoutMs, maxBytes);
}

}  // namespace view::qt
