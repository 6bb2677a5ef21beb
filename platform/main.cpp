// The Linux entry point: chooses the view, then calls the program's wWinMain with the module's
// instance and the show state, as the Windows start-up code does. What it says of the program (its
// name) comes from the module the program registered as it was loaded (common/module.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/module.h"
#include "kernel32/cmdline.h"
#include "user32/model.h"
#include "user32/view.h"
#include "win32.h"

namespace {

bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Without a display only a command line that ends before any window can do its work: --help and
// --version print and end, a usage error (an unknown option, a second FILE) says so and ends with
// its own code. This reads the arguments as the program does, first to last, up to the first that
// ends it; a command line that would show the window needs a display.
bool endsBeforeAnyWindow(int argc, char** argv) {
    bool options = true;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
            continue;
        }
        if (options && arg[0] == '-' && arg[1] != '\0') return true;
        if (++files > 1) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The program reads its arguments the Windows way, from the whole command line; taken before
    // the toolkit sees them, so they come through as they were given.
    kernel32::setCommandLine(kernel32::buildCommandLine(argc, argv));
    // <NAME>_VIEW=null (the program's registered name in capitals) runs it headless on the null
    // view, which draws nothing.
    const char* choice = std::getenv(platform::programVariable("VIEW").c_str());
    if ((choice != nullptr && std::strcmp(choice, "null") == 0) || (!haveDisplay() && endsBeforeAnyWindow(argc, argv))) {
        view::install(view::makeNullBackend());
    } else {
        if (!haveDisplay()) {
            std::fprintf(stderr,
                         "%s: no display to show its window on; start it from a desktop session, "
                         "or headless with: xvfb-run -a %s\n",
                         platform::program().commandName, argv[0]);
            return 1;
        }
        // With no session bus, the toolkit's first use of one would start dbus-launch, whose
        // daemon outlives the program: tell it there is none to be had.
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus == nullptr || *bus == '\0') setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        view::install(view::makeQtBackend(argc, argv));
    }
    const int exitCode = wWinMain(user32::moduleInstance(), nullptr, kernel32::argumentsOfCommandLine(), SW_SHOWDEFAULT);
    // The view goes while the program's windows and its toolkit can still be given back in order.
    view::install(nullptr);
    return exitCode;
}
