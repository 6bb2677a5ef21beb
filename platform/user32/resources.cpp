// Loading the module's resources: dialog templates, strings, accelerator tables, icons, cursors
// and bitmaps, from the tables that the resource compiler made of the program's script.
#include <cstring>

#include "common/utf8.h"
#include "user32/internal.h"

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
        if (reinterpret_cast<HICON>(const_cast<res::Blob*>(&res::kModule.iconGroups[i])) == icon)
            return &res::kModule.iconGroups[i];
    return nullptr;
}

const res::Blob* bitmapBlob(WORD id) {
    for (size_t i = 0; i < res::kModule.bitmapCount; ++i)
        if (res::kModule.bitmaps[i].id == id) return &res::kModule.bitmaps[i];
    return nullptr;
}

const res::Dialog* findDialogTemplate(HINSTANCE instance, LPCWSTR name) {
    if (!isModule(instance)) return nullptr;
    const WORD id = ordinalOf(name);
    for (size_t i = 0; id != 0 && i < res::kModule.dialogCount; ++i)
        if (res::kModule.dialogs[i].id == id) return &res::kModule.dialogs[i];
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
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
    for (size_t i = 0; i < res::kModule.stringCount; ++i)
        if (res::kModule.strings[i].id == id)
            return static_cast<int>(
                platform::copyTruncated(res::kModule.strings[i].text, buffer, static_cast<size_t>(maxCount)));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    if (!user32::isModule(instance)) return nullptr;
    const WORD id = user32::ordinalOf(name);
    for (size_t i = 0; id != 0 && i < res::kModule.acceleratorCount; ++i)
        if (res::kModule.accelerators[i].id == id)
            return reinterpret_cast<HACCEL>(const_cast<res::AccelTable*>(&res::kModule.accelerators[i]));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) return reinterpret_cast<HICON>(&user32::g_systemIcon);
    if (!user32::isModule(instance)) return nullptr;
    const WORD id = user32::ordinalOf(name);
    for (size_t i = 0; id != 0 && i < res::kModule.iconGroupCount; ++i)
        if (res::kModule.iconGroups[i].id == id)
            return reinterpret_cast<HICON>(const_cast<res::Blob*>(&res::kModule.iconGroups[i]));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr && user32::ordinalOf(name) == 32512) return reinterpret_cast<HCURSOR>(&user32::g_systemCursor);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
