// The program's resources as the layer's loaders see them: a compiled .res file (what windres makes
// of resources/quintarrow.rc) read the way Windows' loader reads a module's resource section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "win32.h"

namespace res {

// One control of a dialog template, in template (Z and tab) order.
struct Control {
    const wchar_t* className;  // "BUTTON", "EDIT", "STATIC" ... for the predefined atoms, else as written
    const wchar_t* text;       // caption; empty string for none
    WORD textOrdinal;          // non-zero when the caption names a resource by number (SS_BITMAP)
    int id;                    // -1 for none
    DWORD style;               // full style word, as the template holds it
    DWORD exStyle;
    short x, y, cx, cy;        // dialog units
    DWORD helpId;
    const BYTE* creationData;  // what CreateWindowExW passes on in lpParam; null when there is none
    WORD creationDataSize;
};

struct Dialog {
    WORD id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;        // dialog units; cx, cy are the client area
    const wchar_t* caption;
    const wchar_t* fontName;   // empty without DS_SETFONT
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    const Control* controls;
    size_t controlCount;
    DWORD helpId;
    const wchar_t* menuName;   // the template's menu, by name or (menuOrdinal) number; empty for none
    WORD menuOrdinal;
    const wchar_t* windowClass;  // the dialog's own class, likewise; empty for the system's dialog class
    WORD windowClassOrdinal;
    bool extended;             // DIALOGEX rather than DIALOG
};

// A menu flattened in document order: depth 0 items are the bar's drop-downs.
struct MenuItem {
    const wchar_t* text;
    WORD id;     // 0 for a POPUP
    BYTE depth;
    BYTE popup;  // 1 when this item opens a drop-down
    WORD flags;  // MF_ flags as stored (MF_GRAYED, MF_CHECKED, MF_SEPARATOR's empty item ...), MF_END removed
};

struct Menu {
    WORD id;
    const MenuItem* items;
    size_t count;
};

struct AccelTable {
    WORD id;
    const ACCEL* entries;
    size_t count;
};

struct String {
    WORD id;
    const wchar_t* text;
};

// A file taken in whole: an icon group (.ico bytes), a bitmap (.bmp bytes) or the manifest.
struct Blob {
    WORD id;
    const unsigned char* data;
    size_t size;
};

struct VersionString {
    const wchar_t* key;
    const wchar_t* value;
};

struct VersionInfo {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    DWORD fileSubtype;
    const wchar_t* blockName;  // e.g. "040904b0"
    const VersionString* strings;
    size_t stringCount;
    WORD translationLanguage;
    WORD translationCodePage;
};

// Every resource of the module, decoded, in the order of the file (strings by number). A resource
// named by a string has the number 0 here; ResFile finds it by its name.
struct Module {
    WORD language;
    const Dialog* dialogs;
    size_t dialogCount;
    const Menu* menus;
    size_t menuCount;
    const AccelTable* accelerators;
    size_t acceleratorCount;
    const String* strings;
    size_t stringCount;
    const Blob* iconGroups;
    size_t iconGroupCount;
    const Blob* bitmaps;
    size_t bitmapCount;
    const Blob* manifest;  // null when the module has none
    const VersionInfo* version;
};

// The raw resource section: one record of a .res file. Type and name are numbers (ordinal) or,
// when `typeName` / `name` is not empty, strings.
struct Entry {
    WORD typeOrdinal;
    std::u16string typeName;
    WORD nameOrdinal;
    std::u16string name;
    WORD language;
    const BYTE* data;
    size_t size;
};

class ModuleData;

// The decoded form of one .res image. The bytes must outlive it (blobs that need no rebuilding,
// such as the manifest, point into them).
class ResFile {
public:
    ResFile();
    ~ResFile();
    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;

    // Reads every record and decodes every resource of a kind the layer knows. False, with
    // error() saying what, when a record or a resource is malformed or cut short: nothing is read
    // outside `bytes`, and a refused image yields an empty module.
    bool load(std::span<const unsigned char> bytes);
    const std::string& error() const { return error_; }

    const Module& module() const { return module_; }
    std::span<const Entry> entries() const;

    // The resource of this type and name (each a number or, past 0xFFFF, a string, as
    // MAKEINTRESOURCE gives them), or null; strings compare without regard to ASCII case.
    const Entry* find(LPCWSTR type, LPCWSTR name) const;
    // A dialog or accelerator table by name (number or string), as FindResourceW finds them.
    const Dialog* dialog(LPCWSTR name) const;
    const AccelTable* accelerators(LPCWSTR name) const;
    const Blob* iconGroup(LPCWSTR name) const;

private:
    std::unique_ptr<ModuleData> data_;
    Module module_{};
    std::string error_;
};

// The program's own resources: the .res that the build compiled and linked in.
std::span<const unsigned char> compiledResources();
const ResFile& programResources();

// The program's module, decoded on first use.
extern const Module& kModule;

}  // namespace res
