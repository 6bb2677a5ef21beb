// Where a window without an owner opens: see qt_place.h.
#include "view/qt_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QScreen>
#include <QWidget>

namespace view::qt {
namespace {

constexpr int kCopies = 64;  // the window manager places any copy beyond these
constexpr int kStep = 32;    // about a title bar's height, in logical pixels

// This copy's number among the copies of the user's session that run now: the first lock file in
// the user's runtime folder that no other copy holds. The lock belongs to an open file description
// that stays open until the process ends, so a copy that ends, however it ends, frees its number.
// 0 without a runtime folder.
int copyNumber() {
    static const int number = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || runtime[0] != '/') return 0;
        for (int n = 0; n < kCopies; ++n) {
            const std::string path = std::string(runtime) + "/quintarrow-copy-" + std::to_string(n) + ".lock";
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) return 0;
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return n;  // kept open: the number is ours
            ::close(fd);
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
