// Loading the module's resources: dialog templates, strings, accelerator tables, icons, cursors
// and bitmaps, from the tables that the resource compiler made of the program's script.
#include <cstring>

#include "common/utf8.h"
#include "user32/internal.h"
#include "user32/wait.h"

namespace user32 {

namespace {

// Any stable non-null value will do: the layer knows the program's one module by it.
int g_moduleToken;

WORD ordinalOf(LPCWSTR name) {
    return IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) : 0;
}

bool isModule(HINSTANCE instance) {
    if (instance == moduleInstance()) return true;
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
}

// The module's resource of one kind with this number, or null (with the Windows error) when the
// script has none: resources are asked for by number only.
template <typename Resource>
const Resource* byId(const Resource* items, size_t count, UINT id) {
    for (size_t i = 0; id != 0 && i < count; ++i)
        if (items[i].id == id) return &items[i];
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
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
    for (size_t i = 0; i < res::kModule.iconGroupCount; ++i)
        if (handleOf<HICON>(&res::kModule.iconGroups[i]) == icon) return &res::kModule.iconGroups[i];
    return nullptr;
}

const res::Blob* bitmapBlob(WORD id) { return byId(res::kModule.bitmaps, res::kModule.bitmapCount, id); }

const res::Dialog* findDialogTemplate(HINSTANCE instance, LPCWSTR name) {
    if (!isModule(instance)) return nullptr;
    return byId(res::kModule.dialogs, res::kModule.dialogCount, ordinalOf(name));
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
    const res::String* s = user32::byId(res::kModule.strings, res::kModule.stringCount, id);
    if (s == nullptr) return 0;
    return static_cast<int>(platform::copyTruncated(s->text, buffer, static_cast<size_t>(maxCount)));
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    if (!user32::isModule(instance)) return nullptr;
    const auto* table = user32::byId(res::kModule.accelerators, res::kModule.acceleratorCount, user32::ordinalOf(name));
    return table != nullptr ? user32::handleOf<HACCEL>(table) : nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) return reinterpret_cast<HICON>(&user32::g_systemIcon);
    if (!user32::isModule(instance)) return nullptr;
    const auto* group = user32::byId(res::kModule.iconGroups, res::kModule.iconGroupCount, user32::ordinalOf(name));
    return group != nullptr ? user32::handleOf<HICON>(group) : nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr && user32::ordinalOf(name) == 32512) return reinterpret_cast<HCURSOR>(&user32::g_systemCursor);
    if (instance == nullptr && user32::ordinalOf(name) == 32514) return user32::waitCursor();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
