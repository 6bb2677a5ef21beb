// Reading a compiled .res file as Windows' loader reads a module's resources: the records, then each
// resource in its standard binary form (dialog templates, menus, accelerator tables, string bundles,
// icon groups, bitmaps, the version record, the manifest). Every read is checked against the bytes
// it comes from; anything malformed or cut short refuses the whole image.
#include "user32/resfile.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

namespace res {

namespace {

// Resource types by number, as Windows numbers them.
constexpr WORD kBitmapType = 2;
constexpr WORD kIconType = 3;
constexpr WORD kMenuType = 4;
constexpr WORD kDialogType = 5;
constexpr WORD kStringType = 6;
constexpr WORD kAcceleratorType = 9;
constexpr WORD kIconGroupType = 14;
constexpr WORD kVersionType = 16;
constexpr WORD kManifestType = 24;

// Menu item flags as a menu template stores them.
constexpr WORD kMenuPopup = 0x0010;
constexpr WORD kMenuEnd = 0x0080;
// The last entry of an accelerator table carries this bit.
constexpr WORD kAccelLast = 0x0080;

struct Malformed {
    std::string what;
};

[[noreturn]] void refuse(const std::string& what) { throw Malformed{what}; }

// A bounds-checked little-endian reader over one resource (or the whole file). Offsets, and so
// the DWORD alignment that the formats ask for, count from the start of the bytes it was given,
// which in a .res is itself DWORD-aligned.
class Reader {
public:
    Reader(const BYTE* data, size_t size, const char* what) : data_(data), size_(size), what_(what) {}

    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    size_t left() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }
    const BYTE* here() const { return data_ + pos_; }

    void need(size_t n) const {
        if (n > left()) refuse(std::string(what_) + " is cut short");
    }
    void skip(size_t n) {
        need(n);
        pos_ += n;
    }
    void seek(size_t to) {
        if (to > size_) refuse(std::string(what_) + " is cut short");
        pos_ = to;
    }
    // To the next multiple of four; the padding itself may be missing at the very end.
    void align4() { pos_ = std::min(size_, (pos_ + 3) & ~static_cast<size_t>(3)); }

    BYTE u8() {
        need(1);
        return data_[pos_++];
    }
    WORD u16() {
        need(2);
        const WORD v = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    DWORD u32() {
        const DWORD lo = u16();
        return lo | (static_cast<DWORD>(u16()) << 16);
    }
    short s16() { return static_cast<short>(u16()); }

    // A NUL-terminated UTF-16 string.
    std::u16string str() {
        std::u16string s;
        for (char16_t c = static_cast<char16_t>(u16()); c != 0; c = static_cast<char16_t>(u16())) s.push_back(c);
        return s;
    }
    // A number (0xFFFF then the ordinal) or a string; 0x0000 alone is neither (ordinal 0, empty).
    void strOrOrdinal(std::u16string& s, WORD& ordinal) {
        s.clear();
        ordinal = 0;
        const size_t start = pos_;
        const WORD first = u16();
        if (first == 0xFFFF) {
            ordinal = u16();
            return;
        }
        pos_ = start;
        s = str();
    }

private:
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    const char* what_;
};

std::wstring wide(const std::u16string& s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c));
        }
    }
    return out;
}

char32_t foldAscii(char32_t c) { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }

// A resource name as MAKEINTRESOURCEW or a string gives it; "#123" is the number 123, as on Windows.
struct Name {
    WORD ordinal = 0;
    std::wstring text;
};

Name nameOf(LPCWSTR name) {
    Name n;
    if (IS_INTRESOURCE(name)) {
        n.ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return n;
    }
    if (name[0] == L'#' && name[1] != L'\0') {
        unsigned long v = 0;
        const wchar_t* p = name + 1;
        for (; *p >= L'0' && *p <= L'9' && v <= 0xFFFF; ++p) v = v * 10 + static_cast<unsigned long>(*p - L'0');
        if (*p == L'\0' && v > 0 && v <= 0xFFFF) {
            n.ordinal = static_cast<WORD>(v);
            return n;
        }
    }
    n.text = name;
    return n;
}

bool matches(const Name& want, WORD ordinal, const std::u16string& text) {
    if (want.ordinal != 0) return text.empty() && ordinal == want.ordinal;
    if (text.empty() || text.size() != want.text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (foldAscii(static_cast<char32_t>(text[i])) != foldAscii(static_cast<char32_t>(want.text[i]))) return false;
    return true;
}

const wchar_t* predefinedClass(WORD atom) {
    switch (atom) {
        case 0x0080: return L"BUTTON";
        case 0x0081: return L"EDIT";
        case 0x0082: return L"STATIC";
        case 0x0083: return L"LISTBOX";
        case 0x0084: return L"SCROLLBAR";
        case 0x0085: return L"COMBOBOX";
        default: return nullptr;
    }
}

void putU16(std::vector<BYTE>& out, uint32_t v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putU32(std::vector<BYTE>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

std::string describe(const Entry& e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "resource %u of type %u", e.nameOrdinal, e.typeOrdinal);
    return e.name.empty() ? buf : "a named resource";
}

}  // namespace

// Everything the decoded module points into. Containers whose elements are pointed at are deques
// or are filled before the first pointer into them is taken.
class ModuleData {
public:
    std::vector<Entry> entries;
    std::deque<std::wstring> texts;
    std::deque<std::vector<Control>> controls;
    std::deque<std::vector<MenuItem>> menuItems;
    std::deque<std::vector<ACCEL>> accelEntries;
    std::deque<std::vector<BYTE>> files;  // icon groups and bitmaps rebuilt as .ico and .bmp files
    std::vector<Dialog> dialogs;
    std::vector<Menu> menus;
    std::vector<AccelTable> accelerators;
    std::vector<String> strings;
    std::vector<Blob> iconGroups;
    std::vector<Blob> bitmaps;
    std::vector<size_t> dialogEntry, accelEntry, iconGroupEntry;  // the record each came from
    Blob manifest{};
    bool hasManifest = false;
    VersionInfo version{};
    std::vector<VersionString> versionStrings;
    bool hasVersion = false;

    const wchar_t* keep(std::wstring s) { return texts.emplace_back(std::move(s)).c_str(); }
    const wchar_t* keep(const std::u16string& s) { return keep(wide(s)); }

    void readRecords(std::span<const unsigned char> bytes);
    void decode(size_t index);

private:
    const Entry* iconImage(WORD id) const;
    void dialog(size_t index);
    void menu(const Entry& e);
    void accelerators_(size_t index);
    void stringBundle(const Entry& e);
    void iconGroup(size_t index);
    void bitmap(const Entry& e);
    void versionRecord(const Entry& e);
};

void ModuleData::readRecords(std::span<const unsigned char> bytes) {
    Reader r(bytes.data(), bytes.size(), "the resource file");
    while (!r.atEnd()) {
        const size_t start = r.pos();
        const DWORD dataSize = r.u32();
        const DWORD headerSize = r.u32();
        if (headerSize < 16 || headerSize > r.size() - start) refuse("a resource header is cut short");
        Reader h(bytes.data() + start, headerSize, "a resource header");
        h.skip(8);
        Entry e{};
        h.strOrOrdinal(e.typeName, e.typeOrdinal);
        h.strOrOrdinal(e.name, e.nameOrdinal);
        h.align4();
        h.skip(4);  // DataVersion
        h.skip(2);  // MemoryFlags
        e.language = h.u16();
        h.skip(8);  // Version, Characteristics
        if (dataSize > r.size() - start - headerSize) refuse("the data of a resource is cut short");
        e.data = bytes.data() + start + headerSize;
        e.size = dataSize;
        r.seek(start + headerSize + dataSize);
        r.align4();
        // The file begins with an empty record of type 0 that marks it as a 32-bit .res.
        if (e.typeName.empty() && e.typeOrdinal == 0) {
            if (start != 0 || dataSize != 0) refuse("a resource has no type");
            continue;
        }
        if (e.name.empty() && e.nameOrdinal == 0) refuse("a resource has no name");
        entries.push_back(std::move(e));
    }
}

const Entry* ModuleData::iconImage(WORD id) const {
    for (const Entry& e : entries)
        if (e.typeName.empty() && e.typeOrdinal == kIconType && e.name.empty() && e.nameOrdinal == id) return &e;
    return nullptr;
}

void ModuleData::decode(size_t index) {
    const Entry& e = entries[index];
    if (!e.typeName.empty()) return;  // types of the program's own: not ours to read
    switch (e.typeOrdinal) {
        case kDialogType: dialog(index); break;
        case kMenuType: menu(e); break;
        case kAcceleratorType: accelerators_(index); break;
        case kStringType: stringBundle(e); break;
        case kIconGroupType: iconGroup(index); break;
        case kBitmapType: bitmap(e); break;
        case kVersionType: versionRecord(e); break;
        case kManifestType:
            if (!hasManifest && e.name.empty()) {
                manifest = {e.nameOrdinal, e.data, e.size};
                hasManifest = true;
            }
            break;
        default: break;  // the icon images are read with their groups
    }
}

void ModuleData::dialog(size_t index) {
    const Entry& e = entries[index];
    Reader r(e.data, e.size, "a dialog template");
    Dialog d{};
    d.id = e.name.empty() ? e.nameOrdinal : 0;
    const WORD version = r.u16();
    const WORD signature = r.u16();
    d.extended = version == 1 && signature == 0xFFFF;
    WORD count;
    if (d.extended) {
        d.helpId = r.u32();
        d.exStyle = r.u32();
        d.style = r.u32();
    } else {
        r.seek(0);
        d.style = r.u32();
        d.exStyle = r.u32();
    }
    count = r.u16();
    d.x = r.s16();
    d.y = r.s16();
    d.cx = r.s16();
    d.cy = r.s16();
    std::u16string s;
    WORD ordinal;
    r.strOrOrdinal(s, ordinal);
    d.menuName = keep(s);
    d.menuOrdinal = ordinal;
    r.strOrOrdinal(s, ordinal);
    d.windowClass = keep(s);
    d.windowClassOrdinal = ordinal;
    d.caption = keep(r.str());
    if (d.style & DS_SETFONT) {
        d.pointSize = r.u16();
        if (d.extended) {
            d.weight = r.u16();
            d.italic = r.u8();
            d.charset = r.u8();
        }
        d.fontName = keep(r.str());
    } else {
        d.fontName = keep(std::wstring());
    }

    std::vector<Control>& list = controls.emplace_back();
    for (WORD i = 0; i < count; ++i) {
        r.align4();
        Control c{};
        if (d.extended) {
            c.helpId = r.u32();
            c.exStyle = r.u32();
            c.style = r.u32();
        } else {
            c.style = r.u32();
            c.exStyle = r.u32();
        }
        c.x = r.s16();
        c.y = r.s16();
        c.cx = r.s16();
        c.cy = r.s16();
        c.id = d.extended ? static_cast<int>(static_cast<int32_t>(r.u32())) : static_cast<int>(r.s16());
        r.strOrOrdinal(s, ordinal);
        if (s.empty()) {
            c.className = predefinedClass(ordinal);
            if (c.className == nullptr) refuse("a control's class is neither a predefined class nor a name");
        } else {
            c.className = keep(s);
        }
        r.strOrOrdinal(s, ordinal);
        c.text = keep(s);
        c.textOrdinal = ordinal;
        c.creationDataSize = r.u16();
        if (c.creationDataSize != 0) {
            r.need(c.creationDataSize);
            c.creationData = r.here();
            r.skip(c.creationDataSize);
        }
        list.push_back(c);
    }
    d.controls = list.empty() ? nullptr : list.data();
    d.controlCount = list.size();
    dialogs.push_back(d);
    dialogEntry.push_back(index);
}

void ModuleData::menu(const Entry& e) {
    Reader r(e.data, e.size, "a menu");
    const WORD version = r.u16();
    const WORD headerSize = r.u16();
    if (version != 0) refuse("a menu is not a standard menu template");
    r.skip(headerSize);
    std::vector<MenuItem>& items = menuItems.emplace_back();
    // Each level ends with the item that carries MF_END; a drop-down's own items follow it at once.
    std::vector<bool> open{true};
    while (!open.empty()) {
        MenuItem it{};
        const WORD flags = r.u16();
        it.popup = (flags & kMenuPopup) != 0;
        it.flags = static_cast<WORD>(flags & ~kMenuEnd);
        it.id = it.popup ? 0 : r.u16();
        it.text = keep(r.str());
        it.depth = static_cast<BYTE>(open.size() - 1);
        items.push_back(it);
        if (flags & kMenuEnd) open.back() = false;
        if (it.popup) {
            if (open.size() >= 32) refuse("a menu nests too deeply");
            open.push_back(true);
            continue;
        }
        while (!open.empty() && !open.back()) open.pop_back();
    }
    if (e.name.empty()) menus.push_back({e.nameOrdinal, items.data(), items.size()});
}

void ModuleData::accelerators_(size_t index) {
    const Entry& e = entries[index];
    Reader r(e.data, e.size, "an accelerator table");
    std::vector<ACCEL>& list = accelEntries.emplace_back();
    for (bool last = false; !last;) {
        const WORD flags = r.u16();
        const WORD key = r.u16();
        const WORD cmd = r.u16();
        r.skip(2);
        last = (flags & kAccelLast) != 0;
        list.push_back({static_cast<BYTE>(flags & ~kAccelLast), key, cmd});
    }
    accelerators.push_back({e.name.empty() ? e.nameOrdinal : WORD{0}, list.data(), list.size()});
    accelEntry.push_back(index);
}

void ModuleData::stringBundle(const Entry& e) {
    if (!e.name.empty() || e.nameOrdinal > 4096) refuse("a string bundle is not numbered 1 to 4096");
    Reader r(e.data, e.size, "a string bundle");
    const unsigned first = (e.nameOrdinal - 1u) * 16u;
    for (unsigned i = 0; i < 16; ++i) {
        const WORD length = r.u16();
        r.need(static_cast<size_t>(length) * 2);
        std::u16string s;
        for (WORD k = 0; k < length; ++k) s.push_back(static_cast<char16_t>(r.u16()));
        if (length != 0) strings.push_back({static_cast<WORD>(first + i), keep(s)});
    }
}

// The group's directory and its images laid out as an .ico file, as the view reads icons.
void ModuleData::iconGroup(size_t index) {
    const Entry& e = entries[index];
    Reader r(e.data, e.size, "an icon group");
    if (r.u16() != 0 || r.u16() != 1) refuse("an icon group is not a group of icons");
    const WORD count = r.u16();
    r.need(static_cast<size_t>(count) * 14);
    std::vector<BYTE>& ico = files.emplace_back();
    putU16(ico, 0);
    putU16(ico, 1);
    putU16(ico, count);
    std::vector<const Entry*> images;
    for (WORD i = 0; i < count; ++i) {
        for (int k = 0; k < 8; ++k) ico.push_back(r.u8());  // width .. bit count, as an ICONDIRENTRY has them
        r.skip(4);                                            // the size stated here; the image's own counts
        const Entry* image = iconImage(r.u16());
        if (image == nullptr) refuse("an icon group names an image that is not there");
        images.push_back(image);
        ico.resize(ico.size() + 8);  // size and offset, filled below
    }
    size_t offset = ico.size();
    for (WORD i = 0; i < count; ++i) {
        BYTE* slot = ico.data() + 6 + 16 * static_cast<size_t>(i) + 8;
        const uint32_t size = static_cast<uint32_t>(images[i]->size), at = static_cast<uint32_t>(offset);
        for (int b = 0; b < 4; ++b) {
            slot[b] = static_cast<BYTE>(size >> (8 * b));
            slot[4 + b] = static_cast<BYTE>(at >> (8 * b));
        }
        offset += images[i]->size;
    }
    for (const Entry* image : images) ico.insert(ico.end(), image->data, image->data + image->size);
    iconGroups.push_back({e.name.empty() ? e.nameOrdinal : WORD{0}, ico.data(), ico.size()});
    iconGroupEntry.push_back(index);
}

// A bitmap resource is a .bmp file without its BITMAPFILEHEADER: put one back.
void ModuleData::bitmap(const Entry& e) {
    Reader r(e.data, e.size, "a bitmap");
    const DWORD headerSize = r.u32();
    size_t palette;
    if (headerSize == 12) {  // BITMAPCOREHEADER
        r.skip(6);
        const WORD bits = r.u16();
        palette = bits <= 8 ? (size_t{1} << bits) * 3 : 0;
    } else if (headerSize >= 40) {  // BITMAPINFOHEADER and its successors
        r.skip(10);
        const WORD bits = r.u16();
        const DWORD compression = r.u32();
        r.skip(12);
        const DWORD used = r.u32();
        if (used > 256 && bits <= 8) refuse("a bitmap's palette is larger than its depth allows");
        palette = (used != 0 ? used : bits <= 8 ? (DWORD{1} << bits) : 0) * size_t{4};
        if (compression == 3 && headerSize == 40) palette += 12;  // BI_BITFIELDS: three masks follow
    } else {
        refuse("a bitmap has no bitmap header");
    }
    if (headerSize > e.size || palette > e.size - headerSize) refuse("a bitmap is cut short");
    if (e.size > 0xFFFFFFFFu - 14) refuse("a bitmap is too large");
    std::vector<BYTE>& bmp = files.emplace_back();
    bmp.reserve(14 + e.size);
    bmp.push_back('B');
    bmp.push_back('M');
    putU32(bmp, static_cast<uint32_t>(14 + e.size));
    putU32(bmp, 0);
    putU32(bmp, static_cast<uint32_t>(14 + headerSize + palette));
    bmp.insert(bmp.end(), e.data, e.data + e.size);
    if (e.name.empty()) bitmaps.push_back({e.nameOrdinal, bmp.data(), bmp.size()});
}

namespace {

// One node of the version record's tree: wLength, wValueLength, wType, szKey, Value, Children.
struct VersionNode {
    std::u16string key;
    WORD type = 0;
    WORD valueLength = 0;
    Reader value{nullptr, 0, ""};     // the value's bytes, as far as the node holds them
    Reader children{nullptr, 0, ""};  // the children's bytes
};

VersionNode versionNode(Reader& r) {
    r.align4();
    const size_t start = r.pos();
    const BYTE* at = r.here();
    const WORD length = r.u16();
    if (length < 6 || length > r.size() - start) refuse("the version record is cut short");
    Reader n(at, length, "the version record");
    n.skip(2);
    VersionNode v;
    v.valueLength = n.u16();
    v.type = n.u16();
    v.key = n.str();
    n.align4();
    const size_t valueBytes = std::min(n.left(), static_cast<size_t>(v.valueLength) * (v.type == 1 ? 2 : 1));
    if (v.type != 1 && valueBytes < v.valueLength) refuse("a value of the version record is cut short");
    v.value = Reader(n.here(), valueBytes, "a value of the version record");
    n.skip(valueBytes);
    n.align4();
    v.children = Reader(n.here(), n.left(), "the version record");
    r.seek(start + length);
    return v;
}

std::u16string textValue(Reader value) {
    std::u16string s;
    while (value.left() >= 2) {
        const char16_t c = static_cast<char16_t>(value.u16());
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

}  // namespace

void ModuleData::versionRecord(const Entry& e) {
    if (hasVersion) return;
    Reader r(e.data, e.size, "the version record");
    VersionNode root = versionNode(r);
    if (root.key != u"VS_VERSION_INFO") refuse("the version record has no VS_VERSION_INFO");
    Reader& f = root.value;
    if (f.size() < 52 || f.u32() != 0xFEEF04BD) refuse("the version record has no fixed file information");
    f.skip(4);  // dwStrucVersion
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
    version.blockName = keep(std::wstring());

    while (root.children.left() >= 6) {
        VersionNode block = versionNode(root.children);
        if (block.key == u"StringFileInfo") {
            while (block.children.left() >= 6) {
                VersionNode table = versionNode(block.children);
                if (versionStrings.empty()) version.blockName = keep(table.key);
                while (table.children.left() >= 6) {
                    VersionNode s = versionNode(table.children);
                    versionStrings.push_back({keep(s.key), keep(textValue(s.value))});
                }
            }
        } else if (block.key == u"VarFileInfo") {
            while (block.children.left() >= 6) {
                VersionNode var = versionNode(block.children);
                if (var.key == u"Translation" && var.value.size() >= 4) {
                    version.translationLanguage = var.value.u16();
                    version.translationCodePage = var.value.u16();
                }
            }
        }
    }
    hasVersion = true;
}

ResFile::ResFile() = default;
ResFile::~ResFile() = default;

bool ResFile::load(std::span<const unsigned char> bytes) {
    auto data = std::make_unique<ModuleData>();
    try {
        data->readRecords(bytes);
        for (size_t i = 0; i < data->entries.size(); ++i) {
            try {
                data->decode(i);
            } catch (Malformed& m) {
                m.what = describe(data->entries[i]) + ": " + m.what;
                throw;
            }
        }
    } catch (const Malformed& m) {
        data_ = std::make_unique<ModuleData>();
        module_ = Module{};
        error_ = m.what;
        return false;
    }
    std::sort(data->strings.begin(), data->strings.end(), [](const String& a, const String& b) { return a.id < b.id; });
    ModuleData& d = *data;
    module_ = Module{};
    module_.language = d.entries.empty() ? WORD{0} : d.entries.front().language;
    module_.dialogs = d.dialogs.data();
    module_.dialogCount = d.dialogs.size();
    module_.menus = d.menus.data();
    module_.menuCount = d.menus.size();
    module_.accelerators = d.accelerators.data();
    module_.acceleratorCount = d.accelerators.size();
    module_.strings = d.strings.data();
    module_.stringCount = d.strings.size();
    module_.iconGroups = d.iconGroups.data();
    module_.iconGroupCount = d.iconGroups.size();
    module_.bitmaps = d.bitmaps.data();
    module_.bitmapCount = d.bitmaps.size();
    if (d.hasManifest) module_.manifest = &d.manifest;
    if (d.hasVersion) {
        d.version.strings = d.versionStrings.data();
        d.version.stringCount = d.versionStrings.size();
        module_.version = &d.version;
    }
    data_ = std::move(data);
    error_.clear();
    return true;
}

std::span<const Entry> ResFile::entries() const {
    if (data_ == nullptr) return {};
    return data_->entries;
}

const Entry* ResFile::find(LPCWSTR type, LPCWSTR name) const {
    if (data_ == nullptr || type == nullptr || name == nullptr) return nullptr;
    const Name t = nameOf(type), n = nameOf(name);
    for (const Entry& e : data_->entries)
        if (matches(t, e.typeOrdinal, e.typeName) && matches(n, e.nameOrdinal, e.name)) return &e;
    return nullptr;
}

namespace {

template <typename T>
const T* decodedOf(const ResFile& file, const std::vector<T>& items, const std::vector<size_t>& entryOf, WORD type,
                   LPCWSTR name) {
    const Entry* e = file.find(MAKEINTRESOURCEW(type), name);
    if (e == nullptr) return nullptr;
    const size_t index = static_cast<size_t>(e - file.entries().data());
    for (size_t i = 0; i < entryOf.size(); ++i)
        if (entryOf[i] == index) return &items[i];
    return nullptr;
}

}  // namespace

const Dialog* ResFile::dialog(LPCWSTR name) const {
    return data_ ? decodedOf(*this, data_->dialogs, data_->dialogEntry, kDialogType, name) : nullptr;
}

const AccelTable* ResFile::accelerators(LPCWSTR name) const {
    return data_ ? decodedOf(*this, data_->accelerators, data_->accelEntry, kAcceleratorType, name) : nullptr;
}

const Blob* ResFile::iconGroup(LPCWSTR name) const {
    return data_ ? decodedOf(*this, data_->iconGroups, data_->iconGroupEntry, kIconGroupType, name) : nullptr;
}

const ResFile& programResources() {
    static const ResFile* file = [] {
        auto* f = new ResFile;
        if (!f->load(compiledResources()))
            std::fprintf(stderr, "quintarrow: the program's resources cannot be read: %s\n", f->error().c_str());
        return f;
    }();
    return *file;
}

const Module& kModule = programResources().module();

}  // namespace res
