// What the tests read of a .res beyond what the layer's loaders decode: the menu and the version
// record, which the Windows program has and nothing on Linux reads, and the decoding of every
// resource of an image at once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "user32/resfile.h"

namespace restest {

// A menu flattened in document order: depth 0 items are the bar's drop-downs.
struct MenuItem {
    std::wstring text;
    WORD id;     // 0 for a POPUP
    BYTE depth;
    BYTE popup;  // 1 when this item opens a drop-down
    WORD flags;  // MF_ flags as stored (MF_GRAYED, MF_CHECKED, MF_SEPARATOR's empty item ...), MF_END removed
};
std::vector<MenuItem> decodeMenu(const res::Entry& entry);

struct VersionInfo {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    DWORD fileSubtype;
    std::wstring blockName;  // e.g. "040904b0"
    std::vector<std::pair<std::wstring, std::wstring>> strings;
    WORD translationLanguage = 0;
    WORD translationCodePage = 0;
};
VersionInfo decodeVersion(const res::Entry& entry);

// Both throw res::Malformed at what they cannot read.

// Decodes every resource of a kind that the loaders or the two above read; false, with why, when
// one of them is malformed.
bool decodesWhole(const res::ResFile& file, std::string& why);

// The numbers of the image's resources of a type, in the order of the file.
std::vector<WORD> numbersOf(const res::ResFile& file, WORD type);

// The image's strings, by number.
std::vector<std::pair<WORD, std::wstring>> stringsOf(const res::ResFile& file);

}  // namespace restest
