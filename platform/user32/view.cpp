// The view in use, and the defaults of the table that a view with no desktop of its own keeps.
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "user32/model.h"
#include "user32/view.h"

namespace view {

namespace {
std::unique_ptr<Backend>& slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

size_t Backend::charFromPoint(HWND edit, int x, int) {
    const user32::Window* w = user32::find(edit);
    const user32::Window* d = w != nullptr ? user32::find(w->parent) : nullptr;
    if (w == nullptr) return 0;
    const int width = d != nullptr && d->baseUnitX > 0 ? d->baseUnitX : 6;
    if (x <= 0) return 0;
    const auto at = static_cast<size_t>((x + width / 2) / width);
    return at < w->text.size() ? at : w->text.size();
}

int Backend::popupMenu(HWND, int, int, const std::vector<MenuItem>&) { return 0; }

bool Backend::clipboardText(std::wstring& text) {
    if (!hasClipboard_) return false;
    text = clipboard_;
    return true;
}

void Backend::setClipboardText(const std::wstring& text) {
    clipboard_ = text;
    hasClipboard_ = true;
}

bool Backend::primarySelection(std::wstring& text) {
    text = primary_;
    return !primary_.empty();
}

void Backend::setPrimarySelection(const std::wstring& text) { primary_ = text; }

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
