// The compiled form of a resource script: what tools/rescomp emits as C++ tables and what the
// layer's loaders (dialogs, strings, accelerators, icons, bitmaps) read at run time.
#pragma once

#include "win32.h"

namespace res {

// One control of a dialog template, in template (Z and tab) order.
struct Control {
    const wchar_t* className;  // "BUTTON", "EDIT", "STATIC" (upper case, as the script's keyword implies)
    const wchar_t* text;       // caption; empty string for none
    WORD textOrdinal;          // non-zero when the caption names a resource by number (SS_BITMAP)
    int id;                    // -1 for none
    DWORD style;               // full style word, WS_CHILD | WS_VISIBLE included where the script implies it
    DWORD exStyle;
    short x, y, cx, cy;        // dialog units
};

struct Dialog {
    WORD id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;        // dialog units; cx, cy are the client area
    const wchar_t* caption;
    const wchar_t* fontName;
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    const Control* controls;
    size_t controlCount;
};

// A menu flattened in document order: depth 0 items are the bar's drop-downs.
struct MenuItem {
    const wchar_t* text;
    WORD id;     // 0 for a POPUP
    BYTE depth;
    BYTE popup;  // 1 when this item opens a drop-down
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
    const Blob* manifest;  // null when the script has none
    const VersionInfo* version;
};

// Defined by the compiled resource script that is linked into the program.
extern const Module kModule;

}  // namespace res
