// The program's resources as the layer's loaders see them: a compiled .res file (what windres makes
// of the program's resource script) read the way Windows' loader reads a module's resource section.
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

struct AccelTable {
    WORD id;
    const ACCEL* entries;
    size_t count;
};

// A file taken in whole: an icon group (.ico bytes) or a bitmap (.bmp bytes).
struct Blob {
    WORD id;
    const unsigned char* data;
    size_t size;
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

// One .res image: its records, read and checked whole by load(), and each resource of a kind the
// layer uses decoded when it is first asked for and kept from then on. The bytes must outlive it.
// Safe to ask from any thread.
class ResFile {
public:
    ResFile();
    ~ResFile();
    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;

    // Reads every record. False, with error() saying what, when a record is malformed or cut
    // short: nothing is read outside `bytes`, and a refused image has no records.
    bool load(std::span<const unsigned char> bytes);
    // Why load() refused the image, or why the last resource asked for could not be decoded.
    std::string error() const;

    std::span<const Entry> entries() const;

    // The resource of this type and name (each a number or, past 0xFFFF, a string, as
    // MAKEINTRESOURCE gives them), or null; strings compare without regard to ASCII case.
    const Entry* find(LPCWSTR type, LPCWSTR name) const;

    // A resource by name (number or string), decoded, as FindResourceW and the loaders find them;
    // null when there is none, or when it is malformed or cut short (error() then says how).
    const Dialog* dialog(LPCWSTR name) const;
    const AccelTable* accelerators(LPCWSTR name) const;
    const Blob* iconGroup(LPCWSTR name) const;
    const Blob* bitmap(LPCWSTR name) const;
    // String number id of the string table, or null when it is missing or empty.
    const wchar_t* string(UINT id) const;

    // The icon group with the lowest number, which Windows shows as the program file's icon.
    const Blob* firstIconGroup() const;

    // Whether this is a table or a group that the file gave out (so a handle made of it is real).
    bool gaveAccelerators(const void* table) const;
    bool gaveIconGroup(const void* group) const;

private:
    std::unique_ptr<ModuleData> data_;
    std::string loadError_;
};

// The program's own resources: the .res its module registered (common/module.h), read on first use;
// a program that registered none has an empty section.
std::span<const unsigned char> compiledResources();
const ResFile& programResources();

}  // namespace res
