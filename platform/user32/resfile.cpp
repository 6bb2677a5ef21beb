// Reading a compiled .res file as Windows' loader reads a module's resources: the records at once,
// then each resource in its standard binary form when it is first asked for (dialog templates,
// accelerator tables, string bundles, icon groups, bitmaps). Every read is checked against the
// bytes it comes from: a malformed or cut record refuses the whole image, a malformed resource
// only itself.
#include "user32/resfile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "common/module.h"
#include "user32/resreader.h"

namespace res {

namespace {

// Resource types by number, as Windows numbers them.
constexpr WORD kBitmapType = 2;
// The single images; a group of type 14 lists the numbers of the ones that belong to it.
constexpr WORD kIconType = 3;
constexpr WORD kDialogType = 5;
constexpr WORD kStringType = 6;
constexpr WORD kAcceleratorType = 9;
constexpr WORD kIconGroupType = 14;

// The last entry of an accelerator table carries this bit.
constexpr WORD kAccelLast = 0x0080;

// Folds a to z and leaves other characters alone, so names that differ in the case of an accented
// letter stay different.
char32_t foldAscii(char32_t c) { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }

// A resource name as MAKEINTRESOURCEW or a string gives it; "#123" is the number 123, as on Windows.
struct Name {
    // 0 when the name is a text; matches looks at the number first.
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
        // "#123" becomes 123, while "#0", "#12a" and "#70000" fail the test after the loop and
        // stay plain names.
        unsigned long v = 0;
        const wchar_t* p = name + 1;
        // The limit is tested before each digit is added, so v stops at 655359 at the latest and
        // cannot overflow.
        for (; *p >= L'0' && *p <= L'9' && v <= 0xFFFF; ++p) v = v * 10 + static_cast<unsigned long>(*p - L'0');
        if (*p == L'\0' && v > 0 && v <= 0xFFFF) {
            n.ordinal = static_cast<WORD>(v);
            return n;
        }
    }
    n.text = name;
    return n;
}

// A number matches only a numbered record and a text only a named one. An empty wanted text
// matches nothing.
bool matches(const Name& want, WORD ordinal, const std::u16string& text) {
    if (want.ordinal != 0) return text.empty() && ordinal == want.ordinal;
    if (text.empty() || text.size() != want.text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (foldAscii(static_cast<char32_t>(text[i])) != foldAscii(static_cast<char32_t>(want.text[i]))) return false;
    return true;
}

// Null for an atom outside 0x80 to 0x85, on which the dialog reader refuses the template.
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

// Writes the low 16 bits, low byte first as .ico and .bmp files have them: 0x1234 goes out as 34
// 12.
void putU16(std::vector<BYTE>& out, uint32_t v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putU32(std::vector<BYTE>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// Used for records with a numbered type only: decode returns before it reads a record whose type
// is a name, so that one cannot fail.
std::string describe(const Entry& e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "resource %u of type %u", e.nameOrdinal, e.typeOrdinal);
    return e.name.empty() ? buf : "a named resource";
}

}  // namespace

// The records of one image and what has been decoded of them. Every decoded form is kept in a
// deque, so that what was handed out stays where it is while more is decoded.
class ModuleData {
public:
    // Each entry's data points into the bytes given to readRecords and is no copy, so those bytes
    // must outlive this object.
    std::vector<Entry> entries;

    void readRecords(std::span<const unsigned char> bytes);
    // The decoded form of a record, decoded on the first call; null when the record is of a kind
    // the layer does not decode or is malformed.
    const void* decoded(size_t index);
    // Whether this object handed out the pointer for a record of that type. The pointer is
    // compared and not followed, so a handle that names nothing may be asked about too.
    bool gave(const void* decodedForm, WORD type);
    std::string error();

private:
    // Guards what decoding changes; entries stays as readRecords left it and is read without the
    // lock. The mutex is not recursive, so decode and what it calls must not call decoded, gave or
    // error.
    std::mutex lock_;
    std::vector<const void*> decoded_;  // by record: its decoded form, once asked for
    std::vector<bool> tried_;           // by record: asked for (a malformed one stays null)
    // The latest decoding failure: a new one replaces it, and a later success does not clear it.
    std::string error_;
    // A short string may keep its characters inside the wstring object itself, so the objects must
    // not move once c_str has been handed out.
    std::deque<std::wstring> texts_;
    std::deque<std::vector<Control>> controls_;
    std::deque<std::vector<ACCEL>> accelEntries_;
    std::deque<std::vector<BYTE>> files_;  // icon groups and bitmaps rebuilt as .ico and .bmp files
    std::deque<Dialog> dialogs_;
    std::deque<AccelTable> accelerators_;
    std::deque<Blob> blobs_;
    std::deque<std::array<const wchar_t*, 16>> bundles_;

    // The pointer lasts as long as this object. An empty string gives a pointer to an empty text,
    // not null.
    const wchar_t* keep(std::wstring s) { return texts_.emplace_back(std::move(s)).c_str(); }
    const wchar_t* keep(const std::u16string& s) { return keep(wide(s)); }

    const void* decode(const Entry& e);
    const Entry* iconImage(WORD id) const;
    const Dialog* dialog(const Entry& e);
    const AccelTable* acceleratorTable(const Entry& e);
    const std::array<const wchar_t*, 16>* stringBundle(const Entry& e);
    const Blob* iconGroup(const Entry& e);
    const Blob* bitmap(const Entry& e);
};

// Walks the image record by record: two sizes, the rest of the header, the data, then padding to
// four bytes. A second reader is confined to the header, so that a name without an end cannot run
// on into the data.
void ModuleData::readRecords(std::span<const unsigned char> bytes) {
    Reader r(bytes.data(), bytes.size(), "the resource file");
    while (!r.atEnd()) {
        const size_t start = r.pos();
        const DWORD dataSize = r.u32();
        const DWORD headerSize = r.u32();
        // The header's size counts from the start of the record and includes the two sizes just
        // read, which is why h begins at start and skips eight bytes.
        if (headerSize < 16 || headerSize > r.size() - start) refuse("a resource header is cut short");
        Reader h(bytes.data() + start, headerSize, "a resource header");
        h.skip(8);
        Entry e{};
        h.strOrOrdinal(e.typeName, e.typeOrdinal);
        h.strOrOrdinal(e.name, e.nameOrdinal);
        // The type and name before this may have any length in 16-bit units; the fixed fields
        // after them start on a multiple of four.
        h.align4();
        h.skip(4);  // DataVersion
        h.skip(2);  // MemoryFlags
        e.language = h.u16();
        h.skip(8);  // Version, Characteristics
        // The header was checked against the same remainder above, so this difference cannot wrap
        // below zero.
        if (dataSize > r.size() - start - headerSize) refuse("the data of a resource is cut short");
        e.data = bytes.data() + start + headerSize;
        e.size = dataSize;
        // A record at 32 with a 32-byte header and 10 bytes of data ends at 74; the alignment then
        // moves on to 76, where the next one starts.
        r.seek(start + headerSize + dataSize);
        r.align4();
        // The file begins with an empty record of type 0 that marks it as a 32-bit .res.
        if (e.typeName.empty() && e.typeOrdinal == 0) {
            // An empty typeless record is passed over at the very start and refused anywhere else.
            // It gets no place in entries.
            if (start != 0 || dataSize != 0) refuse("a resource has no type");
            continue;
        }
        if (e.name.empty() && e.nameOrdinal == 0) refuse("a resource has no name");
        entries.push_back(std::move(e));
    }
    // Both lists run parallel to entries, so no entry may be added, removed or moved after this.
    decoded_.assign(entries.size(), nullptr);
    tried_.assign(entries.size(), false);
}

// The first image with the number wins, whatever its language. Number 0 finds nothing, since
// readRecords refuses a record with neither name nor number.
const Entry* ModuleData::iconImage(WORD id) const {
    for (const Entry& e : entries)
        if (e.typeName.empty() && e.typeOrdinal == kIconType && e.name.empty() && e.nameOrdinal == id) return &e;
    return nullptr;
}

// The index must be a place in entries. The lock is held through the whole decoding, so two
// threads that ask for the same record get the same object.
const void* ModuleData::decoded(size_t index) {
    std::lock_guard guard(lock_);
    if (!tried_[index]) {
        // Marked before the attempt, so that a malformed record is not decoded again on each call
        // and its null stands.
        tried_[index] = true;
        try {
            decoded_[index] = decode(entries[index]);
        } catch (const Malformed& m) {
            error_ = describe(entries[index]) + ": " + m.what;
        }
    }
    return decoded_[index];
}

// Searches the decoded forms for the address, then checks the type of the record found: a dialog's
// address does not pass for an accelerator table. Null is not found, although undecoded records
// hold null.
bool ModuleData::gave(const void* decodedForm, WORD type) {
    std::lock_guard guard(lock_);
    for (size_t i = 0; decodedForm != nullptr && i < decoded_.size(); ++i)
        if (decoded_[i] == decodedForm) return entries[i].typeName.empty() && entries[i].typeOrdinal == type;
    return false;
}

std::string ModuleData::error() {
    std::lock_guard guard(lock_);
    return error_;
}

// Each case must return the type that decodedOf is given with the same type number: the pointer
// passes through const void*, and nothing checks the cast back.
const void* ModuleData::decode(const Entry& e) {
    if (!e.typeName.empty()) return nullptr;  // types of the program's own: not ours to read
    switch (e.typeOrdinal) {
        case kDialogType: return dialog(e);
        case kAcceleratorType: return acceleratorTable(e);
        case kStringType: return stringBundle(e);
        case kIconGroupType: return iconGroup(e);
        case kBitmapType: return bitmap(e);
        default: return nullptr;  // the icon images are read with their groups
    }
}

// Reads both the classic and the extended form of a template into one Dialog. Besides their
// different openings, they differ in the order of the style fields, the font details and the width
// of a control's number.
const Dialog* ModuleData::dialog(const Entry& e) {
    Reader r(e.data, e.size, "a dialog template");
    Dialog d{};
    d.id = e.name.empty() ? e.nameOrdinal : 0;
    const WORD version = r.u16();
    const WORD signature = r.u16();
    // An extended template opens with the words 1 and 0xFFFF. In a classic one the same four bytes
    // are the style, so the other branch goes back and reads them again.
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
    // Both variables are reused for every field that may be a text or a number; an empty s means
    // that the number counts.
    std::u16string s;
    WORD ordinal;
    r.strOrOrdinal(s, ordinal);
    d.menuName = keep(s);
    d.menuOrdinal = ordinal;
    r.strOrOrdinal(s, ordinal);
    d.windowClass = keep(s);
    d.windowClassOrdinal = ordinal;
    d.caption = keep(r.str());
    // The font fields are in the template only when this style bit is set. Reading them without it
    // would eat into the first control.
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

    // Filled in place inside the deque. If a control is malformed, the part-filled list stays
    // there unused and no Dialog is added.
    std::vector<Control>& list = controls_.emplace_back();
    for (WORD i = 0; i < count; ++i) {
        // The texts and creation data before this may end at any even or odd place, but each
        // control starts on a multiple of four.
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
        // The classic form has 16 bits, read as signed, so that 0xFFFF there and 0xFFFFFFFF in the
        // extended form both give -1.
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
        // The data is not copied: the pointer leads into the resource's own bytes, so need checks
        // that the full length is there before it is kept.
        if (c.creationDataSize != 0) {
            r.need(c.creationDataSize);
            c.creationData = r.here();
            r.skip(c.creationDataSize);
        }
        list.push_back(c);
    }
    // Taken after the last push_back, because a growing vector moves its elements.
    d.controls = list.empty() ? nullptr : list.data();
    d.controlCount = list.size();
    return &dialogs_.emplace_back(d);
}

// The table holds no count: rows are read until one carries the end mark. Without such a row the
// reader runs out of bytes and the table is refused.
const AccelTable* ModuleData::acceleratorTable(const Entry& e) {
    Reader r(e.data, e.size, "an accelerator table");
    std::vector<ACCEL>& list = accelEntries_.emplace_back();
    for (bool last = false; !last;) {
        const WORD flags = r.u16();
        const WORD key = r.u16();
        const WORD cmd = r.u16();
        // Each row takes eight bytes, of which six are used.
        r.skip(2);
        last = (flags & kAccelLast) != 0;
        // The end mark is taken off, so that fVirt keeps just the key flags: a last row with 0x89
        // is stored as 0x09, a virtual key with Control.
        list.push_back({static_cast<BYTE>(flags & ~kAccelLast), key, cmd});
    }
    return &accelerators_.emplace_back(AccelTable{e.name.empty() ? e.nameOrdinal : WORD{0}, list.data(), list.size()});
}

// Sixteen strings, numbered from (bundle - 1) * 16; an empty one is no string.
const std::array<const wchar_t*, 16>* ModuleData::stringBundle(const Entry& e) {
    // Bundle 4096 holds strings 65520 to 65535, the last that a 16-bit number can name. Number 0
    // was refused with the records.
    if (!e.name.empty() || e.nameOrdinal > 4096) refuse("a string bundle is not numbered 1 to 4096");
    Reader r(e.data, e.size, "a string bundle");
    std::array<const wchar_t*, 16> bundle{};
    for (unsigned i = 0; i < 16; ++i) {
        // The strings are counted, not ended by a zero. An empty one still takes up its length
        // word, and its slot stays null.
        const WORD length = r.u16();
        r.need(static_cast<size_t>(length) * 2);
        std::u16string s;
        for (WORD k = 0; k < length; ++k) s.push_back(static_cast<char16_t>(r.u16()));
        if (length != 0) bundle[i] = keep(s);
    }
    return &bundles_.emplace_back(bundle);
}

// The group's directory and its images laid out as an .ico file, as the view reads icons.
const Blob* ModuleData::iconGroup(const Entry& e) {
    Reader r(e.data, e.size, "an icon group");
    // The second word tells icons (1) from cursors (2).
    if (r.u16() != 0 || r.u16() != 1) refuse("an icon group is not a group of icons");
    const WORD count = r.u16();
    // A row here has 14 bytes: eight that are copied, four of size and two that give the image's
    // number. The .ico row has 16, as a four-byte offset takes the place of the number.
    r.need(static_cast<size_t>(count) * 14);
    std::vector<BYTE>& ico = files_.emplace_back();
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
    // The images start right behind the directory. With two images that is 6 + 2 * 16 = 38; if the
    // first has 1000 bytes, the second starts at 1038.
    size_t offset = ico.size();
    for (WORD i = 0; i < count; ++i) {
        // Skips the 6-byte file header, the rows before this one and the eight bytes already
        // copied. The pointer holds because ico does not grow in this loop.
        BYTE* slot = ico.data() + 6 + 16 * static_cast<size_t>(i) + 8;
        const uint32_t size = static_cast<uint32_t>(images[i]->size), at = static_cast<uint32_t>(offset);
        for (int b = 0; b < 4; ++b) {
            slot[b] = static_cast<BYTE>(size >> (8 * b));
            slot[4 + b] = static_cast<BYTE>(at >> (8 * b));
        }
        offset += images[i]->size;
    }
    // In the order of the rows, since the offsets above were added up that way.
    for (const Entry* image : images) ico.insert(ico.end(), image->data, image->data + image->size);
    return &blobs_.emplace_back(Blob{e.name.empty() ? e.nameOrdinal : WORD{0}, ico.data(), ico.size()});
}

// A bitmap resource is a .bmp file without its BITMAPFILEHEADER: put one back.
const Blob* ModuleData::bitmap(const Entry& e) {
    Reader r(e.data, e.size, "a bitmap");
    const DWORD headerSize = r.u32();
    size_t palette;
    if (headerSize == 12) {  // BITMAPCOREHEADER
        r.skip(6);
        const WORD bits = r.u16();
        // This old header has three bytes for each colour and always a full table: 4 bits give 16
        // * 3 = 48 bytes.
        palette = bits <= 8 ? (size_t{1} << bits) * 3 : 0;
    } else if (headerSize >= 40) {  // BITMAPINFOHEADER and its successors
        r.skip(10);
        const WORD bits = r.u16();
        const DWORD compression = r.u32();
        r.skip(12);
        const DWORD used = r.u32();
        // Limits the table at low depths; above 8 bits a stated table is counted as it is.
        if (used > 256 && bits <= 8) refuse("a bitmap's palette is larger than its depth allows");
        // A count of 0 means the full table up to 8 bits and none above. An 8-bit picture then has
        // 256 * 4 = 1024 bytes of palette.
        palette = (used != 0 ? used : bits <= 8 ? (DWORD{1} << bits) : 0) * size_t{4};
        // Longer headers hold the masks within themselves, so they must not be counted again.
        if (compression == 3 && headerSize == 40) palette += 12;  // BI_BITFIELDS: three masks follow
    } else {
        refuse("a bitmap has no bitmap header");
    }
    // The header is compared first, so that the subtraction in the second test cannot wrap.
    if (headerSize > e.size || palette > e.size - headerSize) refuse("a bitmap is cut short");
    // The file's size field has 32 bits and must count the 14 bytes put in front as well.
    if (e.size > 0xFFFFFFFFu - 14) refuse("a bitmap is too large");
    std::vector<BYTE>& bmp = files_.emplace_back();
    bmp.reserve(14 + e.size);
    bmp.push_back('B');
    bmp.push_back('M');
    putU32(bmp, static_cast<uint32_t>(14 + e.size));
    putU32(bmp, 0);
    // Where the pixels begin: 14 + 40 + 1024 = 1078 for an 8-bit picture with a 40-byte header and
    // a full palette.
    putU32(bmp, static_cast<uint32_t>(14 + headerSize + palette));
    bmp.insert(bmp.end(), e.data, e.data + e.size);
    return &blobs_.emplace_back(Blob{e.name.empty() ? e.nameOrdinal : WORD{0}, bmp.data(), bmp.size()});
}

// Defined here, where ModuleData is a complete type, as destroying what data_ owns requires.
ResFile::ResFile() = default;
ResFile::~ResFile() = default;

// Reads into a fresh ModuleData and puts it in place only when every record was accepted. Either
// way the former image goes, and with it all that was handed out from it. The bytes must outlive
// this object.
bool ResFile::load(std::span<const unsigned char> bytes) {
    auto data = std::make_unique<ModuleData>();
    try {
        data->readRecords(bytes);
    } catch (const Malformed& m) {
        data_.reset();
        loadError_ = m.what;
        return false;
    }
    data_ = std::move(data);
    loadError_.clear();
    return true;
}

// Without an image this is the reason that load failed; with one, the latest resource that could
// not be decoded.
std::string ResFile::error() const {
    if (data_ == nullptr) return loadError_;
    return data_->error();
}

std::span<const Entry> ResFile::entries() const {
    if (data_ == nullptr) return {};
    return data_->entries;
}

// The first record in file order wins, so of several languages of one resource the earliest is
// used.
const Entry* ResFile::find(LPCWSTR type, LPCWSTR name) const {
    if (data_ == nullptr || type == nullptr || name == nullptr) return nullptr;
    const Name t = nameOf(type), n = nameOf(name);
    for (const Entry& e : data_->entries)
        if (matches(t, e.typeOrdinal, e.typeName) && matches(n, e.nameOrdinal, e.name)) return &e;
    return nullptr;
}

namespace {

template <typename T>
const T* decodedOf(const ResFile& file, ModuleData* data, WORD type, LPCWSTR name) {
    const Entry* e = data != nullptr ? file.find(MAKEINTRESOURCEW(type), name) : nullptr;
    if (e == nullptr) return nullptr;
    // find returns an element of the same vector that entries shows, so the difference is the
    // index that decoded takes.
    return static_cast<const T*>(data->decoded(static_cast<size_t>(e - file.entries().data())));
}

}  // namespace

const Dialog* ResFile::dialog(LPCWSTR name) const { return decodedOf<Dialog>(*this, data_.get(), kDialogType, name); }

const AccelTable* ResFile::accelerators(LPCWSTR name) const {
    return decodedOf<AccelTable>(*this, data_.get(), kAcceleratorType, name);
}

const Blob* ResFile::iconGroup(LPCWSTR name) const { return decodedOf<Blob>(*this, data_.get(), kIconGroupType, name); }

const Blob* ResFile::bitmap(LPCWSTR name) const { return decodedOf<Blob>(*this, data_.get(), kBitmapType, name); }

// String 100 is slot 4 of bundle 7, as 100 / 16 + 1 = 7 and 100 % 16 = 4. Null when the bundle is
// absent or malformed, or the slot is empty.
const wchar_t* ResFile::string(UINT id) const {
    if (id > 0xFFFF) return nullptr;
    const auto* bundle = decodedOf<std::array<const wchar_t*, 16>>(*this, data_.get(), kStringType,
                                                                   MAKEINTRESOURCEW(id / 16 + 1));
    return bundle != nullptr ? (*bundle)[id % 16] : nullptr;
}

// Picks the lowest number, not the first in the file, and passes over named groups. If that group
// is malformed the result is null; no other is tried.
const Blob* ResFile::firstIconGroup() const {
    const Entry* first = nullptr;
    for (const Entry& e : entries())
        if (e.typeName.empty() && e.typeOrdinal == kIconGroupType && e.name.empty() &&
            (first == nullptr || e.nameOrdinal < first->nameOrdinal))
            first = &e;
    return first != nullptr ? iconGroup(MAKEINTRESOURCEW(first->nameOrdinal)) : nullptr;
}

bool ResFile::gaveAccelerators(const void* table) const {
    return data_ != nullptr && data_->gave(table, kAcceleratorType);
}

bool ResFile::gaveIconGroup(const void* group) const { return data_ != nullptr && data_->gave(group, kIconGroupType); }

std::span<const unsigned char> compiledResources() { return platform::program().resources; }

// Loaded on the first call, once even if threads race for it. The object is not deleted, so
// pointers into it hold until the process ends. When loading fails, the callers still get a
// ResFile, one that finds nothing.
const ResFile& programResources() {
    static const ResFile* file = [] {
        auto* f = new ResFile;
        if (!f->load(compiledResources()))
            std::fprintf(stderr, "%s: the program's resources cannot be read: %s\n", platform::program().commandName,
                         f->error().c_str());
        return f;
    }();
    return *file;
}

}  // namespace res
