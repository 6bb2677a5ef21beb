// The .res reader against what windres makes of every form a script may use (forms.rc), and against
// images that are cut short or malformed, which it refuses without reading past their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoders.h"
#include "user32/resfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Bytes& forms() {
    static const Bytes bytes = readFile(FORMS_RES);
    return bytes;
}

bool sameText(const wchar_t* a, const wchar_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towupper(*a) != std::towupper(*b)) return false;
    return *a == *b;
}

class Forms : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.load(forms())) << file.error(); }
    res::ResFile file;
};

TEST_F(Forms, EveryAcceleratorFormKeepsItsKeyFlagsAndCommand) {
    const res::AccelTable* t = file.accelerators(MAKEINTRESOURCEW(1));
    ASSERT_NE(t, nullptr);
    const ACCEL want[] = {
        {FALT, '?', 1},                          // "?", ASCII, ALT
        {FVIRTKEY | FCONTROL, 'A', 2},           // "^A": windres makes it Ctrl and the key A
        {0, 'a', 3},                             // "a"
        {FVIRTKEY | FCONTROL | FSHIFT, 'A', 4},  // "A", VIRTKEY, CONTROL, SHIFT
        {FVIRTKEY, VK_F1, 5},
        {FVIRTKEY | FALT | FNOINVERT, VK_DELETE, 6},
        {0, 65, 7},  // a number, ASCII; the last entry, with the end mark taken off
    };
    ASSERT_EQ(t->count, std::size(want));
    for (size_t i = 0; i < t->count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->entries[i].fVirt, want[i].fVirt);
        EXPECT_EQ(t->entries[i].key, want[i].key);
        EXPECT_EQ(t->entries[i].cmd, want[i].cmd);
    }
    // A table named by a string is found by its name in any case, as FindResourceW finds it.
    const res::AccelTable* named = file.accelerators(L"namedkeys");
    ASSERT_NE(named, nullptr);
    ASSERT_EQ(named->count, 1u);
    EXPECT_EQ(named->entries[0].key, VK_F5);
    EXPECT_EQ(file.accelerators(L"NamedKey"), nullptr);
    EXPECT_EQ(file.accelerators(MAKEINTRESOURCEW(3)), nullptr);
}

TEST_F(Forms, APlainDialogTemplateAndAClassGivenByName) {
    const res::Dialog* d = file.dialog(MAKEINTRESOURCEW(2));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(file.dialog(L"#2"), d) << "\"#2\" names the number 2";
    EXPECT_FALSE(d->extended);
    EXPECT_EQ(d->style, DWORD(DS_SETFONT | WS_POPUP | WS_CAPTION)) << "CAPTION implies WS_CAPTION";
    EXPECT_EQ(std::wstring(d->caption), L"Plain");
    EXPECT_EQ(std::wstring(d->fontName), L"Sans");
    EXPECT_EQ(d->pointSize, 9);
    EXPECT_EQ(d->weight, 0);
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->cx, 100);
    EXPECT_EQ(d->cy, 50);
    ASSERT_EQ(d->controlCount, 2u);
    const res::Control& go = d->controls[0];
    EXPECT_STREQ(go.className, L"BUTTON");
    EXPECT_EQ(std::wstring(go.text), L"Go");
    EXPECT_EQ(go.id, 100);
    EXPECT_EQ(go.style, DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
    EXPECT_EQ(go.x, 1);
    EXPECT_EQ(go.y, 2);
    EXPECT_EQ(go.cx, 3);
    EXPECT_EQ(go.cy, 4);
    const res::Control& bar = d->controls[1];
    EXPECT_TRUE(sameText(bar.className, L"msctls_progress32")) << "a class that is no predefined atom keeps its name";
    EXPECT_EQ(bar.id, 101);
    EXPECT_EQ(bar.style, DWORD(WS_CHILD | WS_VISIBLE | WS_BORDER));
}

TEST_F(Forms, AnExtendedTemplateWithMenuClassHelpIdsAndCreationData) {
    const res::Dialog* d = file.dialog(L"NamedDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, 0) << "named by a string";
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->exStyle, 0x200u);
    EXPECT_EQ(d->menuOrdinal, 7);
    EXPECT_TRUE(sameText(d->windowClass, L"OwnClass"));
    EXPECT_EQ(std::wstring(d->caption), L"Caf\u00e9 \u2713 \U0001F600") << "UTF-16, surrogate pairs included";
    EXPECT_EQ(std::wstring(d->fontName), L"") << "no DS_SETFONT, no font";
    ASSERT_EQ(d->controlCount, 3u);

    const res::Control& box = d->controls[0];
    EXPECT_TRUE(sameText(box.className, L"BUTTON"));
    EXPECT_EQ(box.style, DWORD(WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX));
    EXPECT_EQ(box.exStyle, 0x20u);
    EXPECT_EQ(box.helpId, 77u);
    EXPECT_EQ(box.id, 200);

    const res::Control& custom = d->controls[1];
    ASSERT_EQ(custom.creationDataSize, 6);
    const unsigned char data[] = {1, 0, 2, 0, 'a', 'b'};
    EXPECT_EQ(std::memcmp(custom.creationData, data, sizeof data), 0);

    const res::Control& label = d->controls[2];
    EXPECT_STREQ(label.className, L"STATIC");
    EXPECT_EQ(label.style, DWORD(WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP));
    EXPECT_EQ(std::wstring(label.text), L"Label");
    EXPECT_EQ(label.creationData, nullptr);
}

TEST_F(Forms, MenusFlattenInDocumentOrderWithTheirDepth) {
    ASSERT_EQ(restest::numbersOf(file, 4), std::vector<WORD>{7});
    const std::vector<restest::MenuItem> m = restest::decodeMenu(*file.find(MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(7)));
    struct Item {
        const wchar_t* text;
        WORD id;
        BYTE depth;
        BYTE popup;
        WORD flags;
    };
    const Item want[] = {{L"&A", 0, 0, 1, 0x10},  {L"One", 10, 1, 0, 0},  {L"", 0, 1, 0, 0}, {L"Sub", 0, 1, 1, 0x10},
                         {L"Deep", 11, 2, 0, 0x01}, {L"Last", 12, 1, 0, 0}, {L"Top", 13, 0, 0, 0}};
    ASSERT_EQ(m.size(), std::size(want));
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].text, want[i].text);
        EXPECT_EQ(m[i].id, want[i].id);
        EXPECT_EQ(m[i].depth, want[i].depth);
        EXPECT_EQ(m[i].popup, want[i].popup);
        EXPECT_EQ(m[i].flags, want[i].flags);
    }
}

TEST_F(Forms, StringsComeOutOfTheirBundlesByNumber) {
    const std::vector<std::pair<WORD, std::wstring>> want = {{1, L"one"}, {17, L"seventeen"}, {65535, L"last"}};
    EXPECT_EQ(restest::stringsOf(file), want);
    EXPECT_EQ(file.string(0), nullptr) << "an empty string of a bundle is no string";
    EXPECT_EQ(file.string(65536), nullptr);
}

// Record ends of an image the reader took: where a shorter image is still whole (the last record's
// padding to a DWORD may be missing).
std::vector<size_t> recordEnds(const res::ResFile& file, const Bytes& bytes) {
    std::vector<size_t> ends{0, 32};  // nothing, and the empty record that opens every .res
    for (const res::Entry& e : file.entries()) {
        const size_t end = static_cast<size_t>(e.data - bytes.data()) + e.size;
        for (size_t n = end; n <= ((end + 3) & ~size_t{3}); ++n) ends.push_back(n);
    }
    return ends;
}

TEST(ResFile, AnImageCutAnywhereButBetweenRecordsIsRefused) {
    res::ResFile whole;
    ASSERT_TRUE(whole.load(forms()));
    const std::vector<size_t> ends = recordEnds(whole, forms());
    for (size_t n = 0; n < forms().size(); ++n) {
        const Bytes cut(forms().begin(), forms().begin() + static_cast<std::ptrdiff_t>(n));  // exactly n bytes
        res::ResFile file;
        const bool between = std::find(ends.begin(), ends.end(), n) != ends.end();
        ASSERT_EQ(file.load(cut), between) << "cut to " << n << " bytes: " << file.error();
        if (!between) {
            EXPECT_FALSE(file.error().empty());
            EXPECT_TRUE(file.entries().empty()) << "a refused image gives nothing";
            EXPECT_EQ(file.dialog(MAKEINTRESOURCEW(2)), nullptr);
        }
    }
}

TEST(ResFile, TheProgramsImageCutInsideAnyRecordIsRefused) {
    const auto compiled = res::compiledResources();
    const Bytes image(compiled.begin(), compiled.end());
    res::ResFile whole;
    ASSERT_TRUE(whole.load(image)) << whole.error();
    for (const res::Entry& e : whole.entries()) {
        const size_t start = static_cast<size_t>(e.data - image.data());
        for (size_t n : {start - 1, start + e.size / 2, start + e.size - 1}) {
            if (n < start - 1 || e.size == 0) continue;
            const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
            res::ResFile file;
            EXPECT_FALSE(file.load(cut)) << "type " << e.typeOrdinal << " name " << e.nameOrdinal << ", cut to " << n;
        }
    }
}

TEST(ResFile, NoByteChangedAnywhereMakesTheReaderReadOutOfBounds) {
    // Run under the address sanitizer this shows every read staying inside the image; here it
    // shows that each answer is a clean yes or no.
    for (size_t i = 0; i < forms().size(); ++i) {
        for (unsigned char v : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes changed = forms();
            changed[i] = v;
            res::ResFile file;
            std::string why;
            if (!file.load(changed)) {
                EXPECT_FALSE(file.error().empty());
            } else if (!restest::decodesWhole(file, why)) {
                EXPECT_FALSE(why.empty());
            }
        }
    }
}

// Hand-made images, for faults that windres never writes.
void putU16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void putU32(Bytes& b, uint32_t v) {
    putU16(b, v & 0xFFFF);
    putU16(b, v >> 16);
}

void putRecord(Bytes& out, unsigned type, unsigned name, const Bytes& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    putU32(out, 32);
    putU16(out, 0xFFFF);
    putU16(out, type);
    putU16(out, 0xFFFF);
    putU16(out, name);
    putU32(out, 0);      // DataVersion
    putU16(out, 0x30);   // MemoryFlags
    putU16(out, 1033);   // LanguageId
    putU32(out, 0);      // Version
    putU32(out, 0);      // Characteristics
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4 != 0) out.push_back(0);
}

// An image of one resource, after the empty record that opens every .res.
Bytes image(unsigned type, unsigned name, const Bytes& data) {
    Bytes out;
    putRecord(out, 0, 0, {});
    putRecord(out, type, name, data);
    return out;
}

Bytes words(std::initializer_list<unsigned> values) {
    Bytes b;
    for (unsigned v : values) putU16(b, v);
    return b;
}

TEST(ResFile, MalformedResourcesAreRefused) {
    // A bitmap header of 40 bytes followed by a one-entry palette and one pixel.
    Bytes bitmap;
    putU32(bitmap, 40);
    putU32(bitmap, 1);
    putU32(bitmap, 1);
    putU16(bitmap, 1);
    putU16(bitmap, 8);
    for (int i = 0; i < 4; ++i) putU32(bitmap, 0);
    putU32(bitmap, 300);  // biClrUsed: more colours than eight bits allow
    putU32(bitmap, 0);

    struct Case {
        const char* what;
        Bytes image;
    } cases[] = {
        {"an accelerator table without its end mark", image(9, 1, words({0x10, '?', 104, 0}))},
        {"an icon group naming an image that is not there", image(14, 1, words({0, 1, 1, 0x2020, 0, 1, 4, 0, 0, 9}))},
        {"a dialog with more controls than it holds", image(5, 1, words({1, 0xFFFF, 0, 0, 0, 0, 0, 0, 3, 0, 0, 9, 9, 0, 0, 0}))},
        {"a control of an unknown class atom",
         image(5, 1, words({0, 0, 0, 0, 1, 0, 0, 9, 9, 0, 0, 0, /* item */ 0, 0x5000, 0, 0, 0, 0, 1, 1, 5, 0xFFFF, 0x99, 0, 0}))},
        {"a menu whose drop-down never ends", image(4, 1, words({0, 0, 0x10, 'A', 0, 0, 1, 'B', 0}))},
        {"an extended menu", image(4, 1, words({1, 4, 0, 0}))},
        {"a string longer than its bundle", image(6, 1, words({5, 'a', 'b'}))},
        {"a bitmap with no bitmap header", image(2, 1, words({8, 0, 0, 0}))},
        {"a bitmap whose palette is larger than its depth allows", image(2, 1, bitmap)},
        {"a version record longer than its resource", image(16, 1, words({200, 0, 0, 'V', 0}))},
    };
    for (const Case& c : cases) {
        // The records are sound: the resource is refused when it is asked for, and only it.
        res::ResFile file;
        ASSERT_TRUE(file.load(c.image)) << c.what << ": " << file.error();
        std::string why;
        EXPECT_FALSE(restest::decodesWhole(file, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }

    // A malformed dialog leaves the table beside it as it is, and stays refused when asked again.
    Bytes two = image(5, 1, words({1, 0xFFFF, 0, 0, 0, 0, 0, 0, 3, 0, 0, 9, 9, 0, 0, 0}));
    putRecord(two, 9, 1, words({0x90, '?', 104, 0}));
    res::ResFile file;
    ASSERT_TRUE(file.load(two)) << file.error();
    EXPECT_EQ(file.dialog(MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_NE(file.error().find("resource 1 of type 5"), std::string::npos) << file.error();
    const res::AccelTable* keys = file.accelerators(MAKEINTRESOURCEW(1));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->count, 1u);
    EXPECT_EQ(file.dialog(MAKEINTRESOURCEW(1)), nullptr);
    // Nothing can ask for a string bundle past the last (its numbers are past 65535).
    const Bytes past = image(6, 4097, words({1, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    res::ResFile pastTheLast;
    ASSERT_TRUE(pastTheLast.load(past));
    EXPECT_TRUE(restest::stringsOf(pastTheLast).empty());

    Bytes header = image(9, 1, words({0x90, '?', 104, 0}));
    ASSERT_TRUE(res::ResFile().load(header)) << "the hand-made image is sound before it is broken";
    Bytes small = header;
    small[32 + 4] = 8;  // a header smaller than its fixed fields
    EXPECT_FALSE(res::ResFile().load(small));
    Bytes large = header;
    large[32 + 4] = 0xF0;  // a header running past the end of the file
    EXPECT_FALSE(res::ResFile().load(large));
    Bytes data = header;
    data[32] = 0x40;  // data running past the end of the file
    EXPECT_FALSE(res::ResFile().load(data));
}

TEST(ResFile, ABitmapGetsTheFileHeaderThatPointsPastItsPalette) {
    Bytes bitmap;
    putU32(bitmap, 40);
    putU32(bitmap, 1);
    putU32(bitmap, 1);
    putU16(bitmap, 1);
    putU16(bitmap, 4);  // 16 colours
    for (int i = 0; i < 6; ++i) putU32(bitmap, 0);
    bitmap.resize(40 + 16 * 4 + 4, 0x11);
    const Bytes bytes = image(2, 5, bitmap);  // read when the bitmap is asked for: kept till then
    res::ResFile file;
    ASSERT_TRUE(file.load(bytes)) << file.error();
    ASSERT_NE(file.bitmap(MAKEINTRESOURCEW(5)), nullptr) << file.error();
    const res::Blob& b = *file.bitmap(MAKEINTRESOURCEW(5));
    EXPECT_EQ(b.id, 5);
    ASSERT_EQ(b.size, 14 + bitmap.size());
    EXPECT_EQ(b.data[0], 'B');
    EXPECT_EQ(b.data[1], 'M');
    EXPECT_EQ(b.data[2] | (b.data[3] << 8), static_cast<int>(b.size));
    EXPECT_EQ(b.data[10] | (b.data[11] << 8), 14 + 40 + 64) << "the pixels follow the palette";
    EXPECT_EQ(std::memcmp(b.data + 14, bitmap.data(), bitmap.size()), 0);
}

}  // namespace
