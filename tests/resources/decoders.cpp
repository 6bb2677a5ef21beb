// The menu and version record decoders of the tests, and the decoding of a whole image.
#include "decoders.h"

#include "user32/resreader.h"

namespace restest {

namespace {

// These are the resource type numbers as an image stores them; isType compares them with an
// entry's numeric type.
constexpr WORD kMenuType = 4;
constexpr WORD kStringType = 6;
constexpr WORD kVersionType = 16;
constexpr WORD kMenuPopup = 0x0010;  // menu item flags as a menu template stores them
constexpr WORD kMenuEnd = 0x0080;

using res::Reader;
using res::refuse;

// One node of the version record's tree: wLength, wValueLength, wType, szKey, Value, Children.
struct VersionNode {
    std::u16string key;
    WORD type = 0;
    WORD valueLength = 0;
    Reader value{nullptr, 0, ""};     // the value's bytes, as far as the node holds them
    Reader children{nullptr, 0, ""};  // the children's bytes
};

// Reads the node at r's next 4-byte boundary and leaves r at its end, so a caller walks the
// siblings by calling again with the same reader. The children are only set aside, undecoded, for
// the caller to walk in turn.
VersionNode versionNode(Reader& r) {
    r.align4();
    const size_t start = r.pos();
    const BYTE* at = r.here();
    const WORD length = r.u16();
    // The length counts the whole node, its own three header words included, so less than 6 cannot
    // be a node. The upper bound keeps the node inside its parent.
    if (length < 6 || length > r.size() - start) refuse("the version record is cut short");
    // A second reader over just this node keeps the key and the value from running into the next
    // sibling. It starts again at the node's first byte, hence the skip over the length already
    // read.
    Reader n(at, length, "the version record");
    n.skip(2);
    VersionNode v;
    v.valueLength = n.u16();
    v.type = n.u16();
    v.key = n.str();
    n.align4();
    // A text value (type 1) gives its length in characters of two bytes, a binary one in bytes: 8
    // means 16 bytes of text but 8 of binary. Text that claims more than the node holds is cut to
    // what is there; the next line refuses a binary value that does.
    const size_t valueBytes = std::min(n.left(), static_cast<size_t>(v.valueLength) * (v.type == 1 ? 2 : 1));
    if (v.type != 1 && valueBytes < v.valueLength) refuse("a value of the version record is cut short");
    v.value = Reader(n.here(), valueBytes, "a value of the version record");
    n.skip(valueBytes);
    n.align4();
    v.children = Reader(n.here(), n.left(), "the version record");
    // The end comes from the stored length, because r itself has read no more than that one word.
    // Padding before a sibling is left to the next call's align4.
    r.seek(start + length);
    return v;
}

// The text ends at the first null or with the value's bytes, so a missing terminator is accepted
// and an odd last byte is ignored.
std::u16string textValue(Reader value) {
    std::u16string s;
    while (value.left() >= 2) {
        const char16_t c = static_cast<char16_t>(value.u16());
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

bool isType(const res::Entry& e, WORD type) { return e.typeName.empty() && e.typeOrdinal == type; }

}  // namespace

std::vector<MenuItem> decodeMenu(const res::Entry& e) {
    Reader r(e.data, e.size, "a menu");
    const WORD version = r.u16();
    const WORD headerSize = r.u16();
    if (version != 0) refuse("a menu is not a standard menu template");
    r.skip(headerSize);
    std::vector<MenuItem> items;
    // Each level ends with the item that carries MF_END; a drop-down's own items follow it at once.
    std::vector<bool> open{true};
    // The stack has one flag for each open level, true while more items are due there. For File
    // (popup), Exit (end), Help (popup, end), About (end) it goes {1,1}, {1}, {0,1}, then empty,
    // which gives the depths 0, 1, 0, 1.
    while (!open.empty()) {
        MenuItem it{};
        const WORD flags = r.u16();
        it.popup = (flags & kMenuPopup) != 0;
        it.flags = static_cast<WORD>(flags & ~kMenuEnd);
        // A popup is stored without an identifier, so reading one would swallow the start of its
        // text.
        it.id = it.popup ? 0 : r.u16();
        it.text = res::wide(r.str());
        it.depth = static_cast<BYTE>(open.size() - 1);
        items.push_back(it);
        // This has to precede the push below, while the last flag still belongs to the item's own
        // level.
        if (flags & kMenuEnd) open.back() = false;
        if (it.popup) {
            if (open.size() >= 32) refuse("a menu nests too deeply");
            open.push_back(true);
            continue;
        }
        while (!open.empty() && !open.back()) open.pop_back();
    }
    return items;
}

VersionInfo decodeVersion(const res::Entry& e) {
    VersionInfo version{};
    Reader r(e.data, e.size, "the version record");
    VersionNode root = versionNode(r);
    if (root.key != u"VS_VERSION_INFO") refuse("the version record has no VS_VERSION_INFO");
    Reader& f = root.value;
    // The 52 bytes are the thirteen DWORDs of the fixed information; the size is tested first, so
    // a short value is refused before anything is read.
    if (f.size() < 52 || f.u32() != 0xFEEF04BD) refuse("the version record has no fixed file information");
    f.skip(4);  // dwStrucVersion
    // Each version is two DWORDs with the high word first: 0x00010000 and 0x00000002 give 1, 0, 0,
    // 2.
    auto four = [&](WORD out[4]) {
        const DWORD ms = f.u32(), ls = f.u32();
        out[0] = static_cast<WORD>(ms >> 16);
        out[1] = static_cast<WORD>(ms);
        out[2] = static_cast<WORD>(ls >> 16);
        out[3] = static_cast<WORD>(ls);
    };
    four(version.fileVersion);
    four(version.productVersion);
    version.fileFlagsMask = f.u32();
    version.fileFlags = f.u32();
    version.fileOS = f.u32();
    version.fileType = f.u32();
    version.fileSubtype = f.u32();

    // Fewer than 6 bytes cannot hold a node's header, so such a remainder ends the walk instead of
    // being refused as a cut node.
    while (root.children.left() >= 6) {
        VersionNode block = versionNode(root.children);
        if (block.key == u"StringFileInfo") {
            while (block.children.left() >= 6) {
                VersionNode table = versionNode(block.children);
                // The name is that of the first table with strings, since later ones find the list
                // filled. The strings of all tables go into the one list.
                if (version.strings.empty()) version.blockName = res::wide(table.key);
                while (table.children.left() >= 6) {
                    VersionNode s = versionNode(table.children);
                    version.strings.emplace_back(res::wide(s.key), res::wide(textValue(s.value)));
                }
            }
        } else if (block.key == u"VarFileInfo") {
            while (block.children.left() >= 6) {
                VersionNode var = versionNode(block.children);
                // Only the first language and code page pair is read; a longer value's other pairs
                // are passed over.
                if (var.key == u"Translation" && var.value.size() >= 4) {
                    version.translationLanguage = var.value.u16();
                    version.translationCodePage = var.value.u16();
                }
            }
        }
    }
    return version;
}

bool decodesWhole(const res::ResFile& file, std::string& why) {
    for (const res::Entry& e : file.entries()) {
        const std::wstring named = res::wide(e.name);
        // For a named entry the pointer leads into the local string, which therefore has to live
        // until the loaders below have been called.
        const LPCWSTR name = e.name.empty() ? MAKEINTRESOURCEW(e.nameOrdinal) : named.c_str();
        try {
            // The decoded result is dropped: only whether decoding throws matters here.
            if (isType(e, kMenuType)) decodeMenu(e);
            if (isType(e, kVersionType)) decodeVersion(e);
        } catch (const res::Malformed& m) {
            why = m.what;
            return false;
        }
        if (!e.typeName.empty()) continue;
        bool decoded = true;
        switch (e.typeOrdinal) {
            case 2: decoded = file.bitmap(name) != nullptr; break;
            case 5: decoded = file.dialog(name) != nullptr; break;
            case 9: decoded = file.accelerators(name) != nullptr; break;
            case 14: decoded = file.iconGroup(name) != nullptr; break;
            case kStringType:
                // Bundle n holds the strings (n - 1) * 16 to n * 16 - 1, so bundle 7 is asked for
                // string 96.
                file.string((e.nameOrdinal - 1u) * 16u);  // an empty string is null too: the error tells
                decoded = file.error().empty();
                break;
            default: break;
        }
        if (!decoded) {
            why = file.error();
            return false;
        }
    }
    return true;
}

std::vector<WORD> numbersOf(const res::ResFile& file, WORD type) {
    std::vector<WORD> numbers;
    for (const res::Entry& e : file.entries())
        if (isType(e, type) && e.name.empty()) numbers.push_back(e.nameOrdinal);
    return numbers;
}

// Tries all sixteen numbers of each bundle and keeps those with a text. Bundles are taken in the
// order of the file, so the result is in number order only if they are.
std::vector<std::pair<WORD, std::wstring>> stringsOf(const res::ResFile& file) {
    std::vector<std::pair<WORD, std::wstring>> strings;
    for (WORD bundle : numbersOf(file, kStringType))
        for (UINT id = (bundle - 1u) * 16u; id < bundle * 16u; ++id)
            if (const wchar_t* text = file.string(id)) strings.emplace_back(static_cast<WORD>(id), text);
    return strings;
}

}  // namespace restest
