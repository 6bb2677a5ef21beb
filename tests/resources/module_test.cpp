// The compiled module holds the interface exactly as the program and its users rely on it: every
// dialog, control, menu item, accelerator, string, the version record and the manifest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resdata.h"
#include "resource.h"

namespace {

// The kinds of control, each with its class and complete style word.
enum class Kind { PushButton, DefPushButton, GroupBox, Label, Banner, PathEdit, ReadOnly, AttributeBox };

// What a Kind stands for in the template. Both members are compared for equality, so a style here
// must be the full word and not just the bits that matter.
struct KindInfo {
    const wchar_t* className;
    DWORD style;
};

// Maps a kind to the pair a control must show. Four kinds share the class BUTTON and two share
// EDIT, so only the style word tells those apart; for example, ReadOnly differs from PathEdit by
// ES_READONLY alone.
KindInfo kindInfo(Kind k) {
    // Common to each kind: 0x40000000 | 0x10000000 = 0x50000000. A plain push button adds
    // WS_TABSTOP and becomes 0x50010000.
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (k) {
    case Kind::PushButton: return {L"BUTTON", child | BS_PUSHBUTTON | WS_TABSTOP};
    case Kind::DefPushButton: return {L"BUTTON", child | BS_DEFPUSHBUTTON | WS_TABSTOP};
    case Kind::GroupBox: return {L"BUTTON", child | BS_GROUPBOX};
    case Kind::Label: return {L"STATIC", child | SS_LEFT | WS_GROUP};
    case Kind::Banner: return {L"STATIC", child | SS_BITMAP};
    case Kind::PathEdit: return {L"EDIT", child | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP};
    case Kind::ReadOnly: return {L"EDIT", child | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP};
    // WS_DISABLED makes these boxes display-only: the user can see the tick but not change it. The
    // full word is 0x58010003.
    case Kind::AttributeBox: return {L"BUTTON", child | BS_AUTOCHECKBOX | WS_DISABLED | WS_TABSTOP};
    }
    // Reached only by a value with no case above. The empty class name then fails the comparison
    // for a control of any real class, so a new enumerator needs its own case.
    return {L"", 0};
}

// One row of the tables below, filled by position: id, kind, caption, x, y, width, height, then
// optional style bits. Positions and sizes are in dialog units, not pixels.
struct ExpectedControl {
    // Not unique: -1 recurs within a dialog, so a control is identified by its place in the list
    // and not by this id.
    int id;
    Kind kind;
    const wchar_t* caption;  // nullptr for the banner, whose caption is bitmap 131
    short x, y, cx, cy;
    // Bits ORed onto the kind's style; they can add to it but not clear anything. The OK button of
    // dialog 103 adds WS_GROUP: 0x50010001 becomes 0x50030001.
    DWORD extraStyle = 0;
};

struct ExpectedDialog {
    WORD id;
    const wchar_t* caption;
    short cx, cy;
    // Font weight as the template stores it: 400 is FW_NORMAL, 0 is FW_DONTCARE. The two are
    // compared as different values.
    WORD weight;
    // Order counts: entry i is compared with control i of the template, and template order is also
    // the tab order.
    std::vector<ExpectedControl> controls;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
// Dialogs are looked up by id and may stand in any order here, but the rows inside each must
// follow the template.
const std::vector<ExpectedDialog>& expectedDialogs() {
    static const std::vector<ExpectedDialog> dialogs = {
        {129, L"Free Quintarrow", 309, 256, 400,
         {
             {2, Kind::PushButton, L"Exit", 246, 233, 50, 12},
             {1000, Kind::PushButton, L"Select", 246, 92, 50, 12},
             {1001, Kind::PathEdit, L"", 15, 92, 220, 12},
             {-1, Kind::GroupBox, L"File To Hash: ", 7, 80, 295, 169},
             {1002, Kind::PushButton, L"About", 187, 233, 50, 12},
             {1003, Kind::PushButton, L"Save As...", 128, 233, 50, 12},
             {-1, Kind::Label, L"MD5:", 16, 143, 18, 8},
             {-1, Kind::Label, L"SHA1:", 16, 161, 21, 8},
             {-1, Kind::Label, L"Entropy:", 171, 123, 29, 8},
             {1004, Kind::PushButton, L"Check Online", 69, 233, 50, 12},
             {-1, Kind::Label, L"SHA384:", 16, 197, 29, 8},
             {-1, Kind::Label, L"SHA512:", 16, 215, 29, 8},
             {-1, Kind::Label, L"SHA256:", 16, 179, 29, 8},
             {1005, Kind::PushButton, L"File Details", 10, 233, 50, 12},
             {-1, Kind::Label, L"File Size:", 17, 109, 29, 8},
             {-1, Kind::Label, L"File Ext:", 170, 109, 27, 8},
             {-1, Kind::Label, L"CRC32: ", 17, 124, 28, 8},
             {1006, Kind::ReadOnly, L"", 49, 143, 237, 12},
             {1007, Kind::ReadOnly, L"", 50, 109, 92, 12},
             {1008, Kind::ReadOnly, L"", 207, 109, 88, 12},
             {1009, Kind::ReadOnly, L"", 49, 161, 237, 12},
             {1010, Kind::ReadOnly, L"", 49, 179, 237, 12},
             {1011, Kind::ReadOnly, L"", 49, 197, 237, 12},
             {1012, Kind::ReadOnly, L"", 49, 215, 237, 12},
             {1013, Kind::ReadOnly, L"", 207, 122, 40, 12},
             {1014, Kind::ReadOnly, L"", 49, 124, 93, 12},
             {-1, Kind::Banner, nullptr, 9, 7, 293, 63},
         }},
        {130, L"Quintarrow - File Details", 309, 219, 400,
         {
             {1, Kind::DefPushButton, L"OK", 252, 198, 50, 14},
             {-1, Kind::GroupBox, L"File Time (24H):", 6, 125, 296, 44},
             {-1, Kind::GroupBox, L"File Attributes: ", 6, 173, 296, 39},
             {-1, Kind::GroupBox, L"General File Details: ", 6, 75, 296, 48},
             {-1, Kind::Label, L"Name:", 15, 87, 22, 8},
             {-1, Kind::Label, L"Size:", 15, 103, 16, 8},
             {-1, Kind::Label, L"Type:", 152, 103, 20, 8},
             {1001, Kind::ReadOnly, L"", 42, 87, 241, 12},
             {1006, Kind::ReadOnly, L"", 175, 103, 107, 12},
             {1007, Kind::ReadOnly, L"", 42, 103, 97, 12},
             {-1, Kind::Label, L"Create Time: ", 9, 138, 44, 8},
             {-1, Kind::Label, L"Last Write Time: ", 107, 138, 55, 8},
             {-1, Kind::Label, L"Last Access Time:", 205, 136, 58, 8},
             {1008, Kind::ReadOnly, L"", 9, 151, 95, 12},
             {1009, Kind::ReadOnly, L"", 107, 151, 95, 12},
             {1010, Kind::ReadOnly, L"", 205, 151, 95, 12},
             {1014, Kind::AttributeBox, L"Read Only.", 15, 182, 52, 10},
             {1015, Kind::AttributeBox, L"Hidden.", 15, 196, 41, 10},
             {1016, Kind::AttributeBox, L"System File.", 178, 182, 55, 10},
             {1017, Kind::AttributeBox, L"Archive.", 178, 196, 43, 10},
             {1018, Kind::AttributeBox, L"Compress.", 75, 182, 50, 10},
             {1019, Kind::AttributeBox, L"Offline.", 133, 182, 40, 10},
             {1020, Kind::AttributeBox, L"Encrypted.", 75, 196, 51, 10},
             {1021, Kind::AttributeBox, L"Normal.", 133, 196, 41, 10},
             {-1, Kind::Banner, nullptr, 8, 8, 293, 63},
         }},
        {103, L"About Quintarrow", 309, 173, 0,
         {
             {-1, Kind::Label, L"Quintarrow, Version 1.0.0.2", 105, 83, 98, 8, SS_NOPREFIX},
             {-1, Kind::Label, L"Free software for identifying files.", 77, 134, 155, 8},
             {1, Kind::DefPushButton, L"OK", 130, 152, 50, 14, WS_GROUP},
             {-1, Kind::Label, L"Get Hash Signature on selected file.", 88, 103, 131, 8},
             {-1, Kind::Label, L"Include: MD5, SHA1, SHA256, SHA512  File Entropy and CRC32 sig.", 39, 117, 231, 8},
             {-1, Kind::Banner, nullptr, 8, 8, 293, 63},
         }},
    };
    return dialogs;
}

// Linear search by id; the result points into res::kModule and is not owned by the caller. An
// unknown id gives nullptr, which has to be checked before use.
const res::Dialog* findDialog(WORD id) {
    for (size_t i = 0; i < res::kModule.dialogCount; ++i)
        if (res::kModule.dialogs[i].id == id) return &res::kModule.dialogs[i];
    return nullptr;
}

// Makes EXPECT_EQ compare characters instead of addresses. A null pointer, from which a wstring
// must not be built, becomes "(null)", so a missing string differs from an empty one and shows up
// in the failure message.
std::wstring text(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(L"(null)"); }

TEST(ResourceModule, IsUsEnglishWithFourDialogs) {
    // 1033 is 0x0409, English (United States).
    EXPECT_EQ(res::kModule.language, 1033);
    // The fourth dialog has no entry in expectedDialogs(), so this count is the only check made on
    // it here.
    EXPECT_EQ(res::kModule.dialogCount, 4u);  // the progress dialog of a long Select included
}

// Compares each table entry with the dialog of the same id, field by field. EXPECT lets the
// remaining fields report too, while a failed ASSERT ends the whole test, later dialogs included.
TEST(ResourceModule, DialogsHoldEveryControlInTemplateOrder) {
    // Adds up to 0x80C800C8 and is compared exactly, so an extra bit such as WS_VISIBLE fails as
    // surely as a missing one.
    constexpr DWORD dialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    for (const ExpectedDialog& want : expectedDialogs()) {
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        const res::Dialog* d = findDialog(want.id);
        // Must be fatal, since d is dereferenced from the next line on.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(text(d->caption), want.caption);
        EXPECT_EQ(d->style, dialogStyle);
        EXPECT_EQ(d->exStyle, 0u);
        EXPECT_EQ(d->x, 0);
        EXPECT_EQ(d->y, 0);
        EXPECT_EQ(d->cx, want.cx);
        EXPECT_EQ(d->cy, want.cy);
        EXPECT_EQ(text(d->fontName), L"MS Shell Dlg");
        EXPECT_EQ(d->pointSize, 8);
        EXPECT_EQ(d->weight, want.weight);
        EXPECT_EQ(d->italic, 0);
        EXPECT_EQ(d->charset, DEFAULT_CHARSET);
        // Fatal because the loop indexes d->controls up to the expected count; a shorter template
        // would otherwise be read past its end.
        ASSERT_EQ(d->controlCount, want.controls.size());
        for (size_t i = 0; i < want.controls.size(); ++i) {
            const ExpectedControl& wc = want.controls[i];
            const res::Control& c = d->controls[i];
            // Numbered from one, so index 0 is reported as "control #1".
            SCOPED_TRACE("control #" + std::to_string(i + 1));
            const KindInfo k = kindInfo(wc.kind);
            EXPECT_EQ(text(c.className), k.className);
            EXPECT_EQ(c.id, wc.id);
            // A control's title is either text or the ordinal of a resource. Each branch also
            // checks that the other form is unused: ordinal 0 beside a text, empty text beside an
            // ordinal.
            if (wc.caption) {
                EXPECT_EQ(text(c.text), wc.caption);
                EXPECT_EQ(c.textOrdinal, 0);
            } else {
                EXPECT_EQ(c.textOrdinal, IDB_BANNER);
                EXPECT_EQ(text(c.text), L"");
            }
            // Equality of the whole word, not a test for single bits. On failure the style is also
            // printed in hex, which is easier to match against the flags.
            EXPECT_EQ(c.style, k.style | wc.extraStyle) << std::hex << c.style;
            EXPECT_EQ(c.exStyle, 0u);
            EXPECT_EQ(c.x, wc.x);
            EXPECT_EQ(c.y, wc.y);
            EXPECT_EQ(c.cx, wc.cx);
            EXPECT_EQ(c.cy, wc.cy);
        }
    }
}

// The menu is stored as a flat list in depth-first order: a popup is followed by its items, one
// level deeper. &File at depth 0 with popup 1 therefore owns E&xit at depth 1.
TEST(ResourceModule, FrameMenuHasFileExitAndHelpAbout) {
    ASSERT_EQ(res::kModule.menuCount, 1u);
    const res::Menu& m = res::kModule.menus[0];
    EXPECT_EQ(m.id, IDR_FRAME);
    struct Item {
        const wchar_t* text;
        WORD id;
        BYTE depth;
        BYTE popup;
    };
    // Popups carry id 0 because they open a submenu and send no command; only the two leaves have
    // ids.
    const Item want[] = {{L"&File", 0, 0, 1}, {L"E&xit", 105, 1, 0}, {L"&Help", 0, 0, 1}, {L"&About ...", 104, 1, 0}};
    // Guards want[] as well, since the loop below runs to m.count.
    ASSERT_EQ(m.count, std::size(want));
    for (size_t i = 0; i < m.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(m.items[i].text), want[i].text);
        EXPECT_EQ(m.items[i].id, want[i].id);
        EXPECT_EQ(m.items[i].depth, want[i].depth);
        EXPECT_EQ(m.items[i].popup, want[i].popup);
    }
}

TEST(ResourceModule, AltQuestionMarkAndAltSlashAreCharacterAccelerators) {
    ASSERT_EQ(res::kModule.acceleratorCount, 1u);
    const res::AccelTable& t = res::kModule.accelerators[0];
    EXPECT_EQ(t.id, 109);
    ASSERT_EQ(t.count, 2u);
    const WORD keys[] = {'?', '/'};
    for (size_t i = 0; i < 2; ++i) {
        // Without FVIRTKEY the key is a character code, not a virtual key, so '?' matches the
        // character typed, however the keyboard layout produces it. Equality with FALT also rules
        // out FSHIFT and FCONTROL.
        EXPECT_EQ(t.entries[i].fVirt, FALT) << "no FVIRTKEY, no other modifier";
        EXPECT_EQ(t.entries[i].key, keys[i]);
        // Same command as the About item of the menu, for both keys.
        EXPECT_EQ(t.entries[i].cmd, 104);
    }
}

TEST(ResourceModule, StringTableHoldsTitleAndClassName) {
    // With exactly two entries and both ids found below, there is no room for a further or a
    // duplicate string.
    ASSERT_EQ(res::kModule.stringCount, 2u);
    const std::pair<WORD, const wchar_t*> want[] = {{103, L"Quintarrow"}, {109, L"QUINTARROW"}};
    // Looked up by id, so the order of the strings in the module is free.
    for (const auto& [id, value] : want) {
        bool found = false;
        for (size_t i = 0; i < res::kModule.stringCount; ++i)
            if (res::kModule.strings[i].id == id) {
                // Records that the id exists; without it a missing string would skip the
                // comparison and pass unnoticed.
                found = true;
                EXPECT_EQ(text(res::kModule.strings[i].text), value);
            }
        EXPECT_TRUE(found) << id;
    }
}

TEST(ResourceModule, VersionRecordIs1002WithItsStrings) {
    const res::VersionInfo* v = res::kModule.version;
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 4; ++i) {
        // Major, minor, build and revision, one per element; file and product version must agree.
        const WORD want[] = {1, 0, 0, 2};
        EXPECT_EQ(v->fileVersion[i], want[i]);
        EXPECT_EQ(v->productVersion[i], want[i]);
    }
    EXPECT_EQ(v->fileFlagsMask, 0x3Fu);
    EXPECT_EQ(v->fileFlags, 0u);
    EXPECT_EQ(v->fileOS, 0x00040004u);
    EXPECT_EQ(v->fileType, 0u);
    EXPECT_EQ(v->fileSubtype, 0u);
    // Language and code page in hex: 0409 is 1033 and 04b0 is 1200, Unicode. The translation pair
    // below must name the same two numbers, or a reader that builds the block name from it finds
    // no strings.
    EXPECT_EQ(text(v->blockName), L"040904b0");
    EXPECT_EQ(v->translationLanguage, 1033);
    EXPECT_EQ(v->translationCodePage, 1200);

    const std::pair<const wchar_t*, const wchar_t*> fixed[] = {
        {L"FileDescription", L"Generate MD5, SHA1, SHA256 for a selected file."},
        {L"FileVersion", L"1.0.0.2"},
        {L"InternalName", L"Quintarrow.EXE"},
        {L"OriginalFilename", L"Quintarrow.EXE"},
        {L"ProductName", L"Quintarrow"},
        {L"ProductVersion", L"1.0.0.2"},
    };
    // Returns the value for a key, or nullptr if the key is absent. The wstring around the stored
    // key makes == compare contents.
    auto value = [&](const wchar_t* key) -> const wchar_t* {
        for (size_t i = 0; i < v->stringCount; ++i)
            if (std::wstring(v->strings[i].key) == key) return v->strings[i].value;
        return nullptr;
    };
    // The six fixed strings plus the two checked for presence only.
    EXPECT_EQ(v->stringCount, 8u);
    for (const auto& [key, want] : fixed) EXPECT_EQ(text(value(key)), want) << std::wstring(key).size();
    // Ours to choose, but present and not empty.
    for (const wchar_t* key : {L"CompanyName", L"LegalCopyright"}) {
        // Needed before the next check: text() turns null into "(null)", which is not empty and
        // would pass there.
        ASSERT_NE(value(key), nullptr);
        EXPECT_NE(text(value(key)), L"");
    }
}

TEST(ResourceModule, ManifestAsksForNoElevationAndNothingElse) {
    const res::Blob* m = res::kModule.manifest;
    ASSERT_NE(m, nullptr);
    // Id 1 is the one Windows reads for the manifest of an executable when it creates the process.
    EXPECT_EQ(m->id, 1);
    // Built from pointer and size, so the data needs no terminating zero.
    const std::string xml(reinterpret_cast<const char*>(m->data), m->size);
    // rfind with position 0 tries only the very start, so this means "begins with"; even a byte
    // order mark in front would fail it.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
    EXPECT_NE(xml.find("manifestVersion=\"1.0\""), std::string::npos);
    EXPECT_NE(xml.find("<trustInfo"), std::string::npos);
    EXPECT_NE(xml.find("<requestedPrivileges>"), std::string::npos);
    const size_t level = xml.find("<requestedExecutionLevel");
    ASSERT_NE(level, std::string::npos);
    // Cuts out the start tag up to its '>', so the attributes are looked for in this element and
    // not elsewhere in the manifest.
    const std::string element = xml.substr(level, xml.find('>', level) - level);
    EXPECT_NE(element.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(element.find("uiAccess=\"false\""), std::string::npos);
    // Plain substring searches over the whole text, so even a mention inside an XML comment would
    // fail.
    for (const char* absent : {"<dependency", "dpiAware", "dpiAwareness", "supportedOS", "<compatibility"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
}

}  // namespace
