// The backend in use.
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "view/backend.h"

namespace view {

namespace {
std::unique_ptr<Backend>& slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

void install(std::unique_ptr<Backend> backend) { slot() = std::move(backend); }

Backend& current() {
    auto& backend = slot();
    if (!backend) {
        // A misuse of the layer: the entry point chooses a backend before any window exists.
        std::fputs("win32 layer: no view backend installed\n", stderr);
        std::abort();
    }
    return *backend;
}

}  // namespace view
