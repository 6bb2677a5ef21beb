// Where a window without an owner opens: see qt_place.h.
#include "view/qt_place.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include <QScreen>
#include <QWidget>

#include "view/program.h"

namespace view::qt {
namespace {

constexpr int kCopies = 64;  // the window manager places any copy beyond these
constexpr int kStep = 32;    // about a title bar's height, in logical pixels

// This copy's number among the copies the user runs now: the first of a row of names that no other
// copy holds. A name is an abstract socket address, bound for as long as the process lives: it is
// no file, and the system frees it however the copy ends. 0 when no socket can be had.
int copyNumber() {
    static const int number = [] {
        for (int n = 0; n < kCopies; ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return 0;
            const std::string name = std::string(program::appId()) + ".copy-" + std::to_string(::getuid()) + "-" + std::to_string(n);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
            const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) return n;  // kept: ours
            const int error = errno;
            ::close(fd);
            if (error != EADDRINUSE) return 0;
        }
        return 0;
    }();
    return number;
}

}  // namespace

void placeUnownedWindow(QWidget* top) {
    const int number = copyNumber();
    const QScreen* screen = top->screen();
    if (number == 0 || screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize size = top->size();
    // How many steps fit between a start and the area's bottom right corner.
    const auto room = [&](QPoint start) {
        return std::min(area.x() + area.width() - size.width() - start.x(),
                        area.y() + area.height() - size.height() - start.y()) / kStep;
    };
    QPoint start(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    if (room(start) < 1) start = area.topLeft();  // a window too large to step from the centre
    const int steps = room(start);
    if (steps < 1) return;
    // Past the last step that fits, the copies start over from the first.
    const int step = (number - 1) % steps + 1;
    top->move(start + QPoint(step * kStep, step * kStep));
}

}  // namespace view::qt
