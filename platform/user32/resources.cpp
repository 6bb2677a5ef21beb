// Loading the module's resources: dialog templates, strings, accelerator tables, icons, cursors
// and bitmaps, from the .res file that the build compiled from the program's script, each decoded
// when the program or the view first asks for it.
#include <cstring>

#include "common/utf8.h"
#include "user32/internal.h"
#include "user32/resfile.h"
#include "user32/wait.h"

namespace user32 {

namespace {

// Any stable non-null value will do: the layer knows the program's one module by it.
int g_moduleToken;

bool isModule(HINSTANCE instance) {
    if (instance == moduleInstance()) return true;
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
}

// What a loader found, or null with the error Windows gives for a name the module lacks.
template <typename Resource>
const Resource* found(const Resource* resource) {
    if (resource == nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return resource;
}

template <typename Handle, typename Resource>
Handle handleOf(const Resource* resource) {
    return reinterpret_cast<Handle>(const_cast<Resource*>(resource));
}

uint32_t readLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The system's own icon and cursor: stand-ins that the view draws with the desktop's.
int g_systemIcon;
int g_systemCursor;

}  // namespace

HINSTANCE moduleInstance() { return reinterpret_cast<HINSTANCE>(&g_moduleToken); }

const res::Blob* iconBlob(HICON icon) {
    const auto* group = reinterpret_cast<const res::Blob*>(icon);
    return res::programResources().gaveIconGroup(group) ? group : nullptr;
}

const res::Blob* bitmapBlob(WORD id) {
    return found(id != 0 ? res::programResources().bitmap(MAKEINTRESOURCEW(id)) : nullptr);
}

const res::Dialog* findDialogTemplate(HINSTANCE instance, LPCWSTR name) {
    if (!isModule(instance) || name == nullptr) return nullptr;
    return found(res::programResources().dialog(name));
}

bool bitmapSize(WORD id, int& width, int& height) {
    const res::Blob* b = bitmapBlob(id);
    // BITMAPFILEHEADER (14 bytes), then BITMAPINFOHEADER: width at 18, height at 22 (negative: top-down).
    if (b == nullptr || b->size < 26 || b->data[0] != 'B' || b->data[1] != 'M') return false;
    width = static_cast<int32_t>(readLe32(b->data + 18));
    height = static_cast<int32_t>(readLe32(b->data + 22));
    if (height < 0) height = -height;
    return width > 0 && height > 0;
}

}  // namespace user32

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    buffer[0] = L'\0';
    if (!user32::isModule(instance)) return 0;
    const wchar_t* text = user32::found(res::programResources().string(id));
    if (text == nullptr) return 0;
    return static_cast<int>(platform::copyTruncated(text, buffer, static_cast<size_t>(maxCount)));
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    if (!user32::isModule(instance) || name == nullptr) return nullptr;
    return user32::handleOf<HACCEL>(user32::found(res::programResources().accelerators(name)));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) return reinterpret_cast<HICON>(&user32::g_systemIcon);
    if (!user32::isModule(instance) || name == nullptr) return nullptr;
    return user32::handleOf<HICON>(user32::found(res::programResources().iconGroup(name)));
}

// The module's icons come whole (every size the group holds): the view picks the size it draws, so
// a size asked for here only has to be one the icon can be drawn at. Every handle is shared, as
// with LR_SHARED: the layer's icons live as long as the module.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    (void)flags;
    if (type != IMAGE_ICON || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadIconW(instance, name);
}

// The icon sizes of a desktop at 96 dots per inch, which the view's pictures are drawn for (a
// higher display scale draws the 2x picture in the same place).
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        default:
            return 0;
    }
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr && name == IDC_ARROW) return reinterpret_cast<HCURSOR>(&user32::g_systemCursor);
    if (instance == nullptr && name == IDC_WAIT) return user32::waitCursor();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
