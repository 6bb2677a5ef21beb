// The resource compiler's parser: resource statements in ordinary resource-script syntax, with the
// styles each control statement implies, into the script's model.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cwctype>
#include <set>

#include "rescomp.h"
#include "win32.h"

namespace rescomp {
namespace {

namespace fs = std::filesystem;

// Memory options of 16-bit resource scripts: accepted and meaningless here.
const std::set<std::string> kMemoryOptions = {"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE",
                                              "FIXED",       "PURE",    "IMPURE"};

// The one numeric resource type that statement() accepts in place of a type name, as in: 1 24
// "app.manifest".
constexpr unsigned kManifestType = 24;

// A recursive-descent parser over a finished token list with a single cursor, i_. Each method
// starts at the current token and leaves the cursor on the first token it does not own. The first
// mistake throws Error; there is no recovery.
class Parser {
public:
    // Keeps references to the tokens and to inputs, so both must outlive the parser. The list must
    // not be empty, since peek() computes size() - 1, and it must finish with an End token, since
    // run() stops at nothing else.
    Parser(const std::vector<Token>& tokens, const std::string& scriptDir, std::vector<std::string>& inputs)
        : t_(tokens), dir_(scriptDir), inputs_(inputs) {}

    // Moves the model out at the end, so a Parser serves for one run.
    Script run() {
        while (!at(TokenKind::End)) statement();
        return std::move(script_);
    }

private:
    // ---- token helpers ------------------------------------------------------------------------
    const Token& peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
    bool at(TokenKind k) const { return peek().kind == k; }
    bool atName(const char* name) const { return at(TokenKind::Name) && peek().text == name; }
    // Compares only the first character of the token's text.
    bool atPunct(char c) const { return at(TokenKind::Punct) && peek().text[0] == c; }
    // Stays on the last token instead of stepping past it, so reading on at the end of the script
    // keeps yielding End. The reference points into the token list, not at the cursor, so it stays
    // good after the advance.
    const Token& next() {
        const Token& t = peek();
        if (i_ < t_.size() - 1) ++i_;
        return t;
    }
    // Blames the current token, so call it before consuming the offender. Code that has already
    // moved on throws Error itself, with a saved Location or with t_[i_ - 1].at.
    [[noreturn]] void fail(const std::string& message) const { throw Error(peek().at, message); }
    std::string describe() const {
        const Token& t = peek();
        // A token that carries a macro name is reported by that name instead of by its value.
        if (!t.macro.empty()) return "'" + t.macro + "'";
        switch (t.kind) {
        case TokenKind::Name: return "'" + t.text + "'";
        case TokenKind::Punct: return "'" + t.text + "'";
        case TokenKind::Number: return "number " + std::to_string(t.number);
        case TokenKind::String: return "a string";
        case TokenKind::End: return "end of file";
        }
        return "?";
    }
    void expectPunct(char c) {
        if (!atPunct(c)) fail(std::string("expected '") + c + "' but found " + describe());
        next();
    }
    void comma() { expectPunct(','); }
    // Tells whether a comma was consumed, so callers can use it directly as the condition for
    // reading one more optional field.
    bool optionalComma() {
        if (!atPunct(',')) return false;
        next();
        return true;
    }
    void begin() {
        // BEGIN and '{' are interchangeable, and so are END and '}'. The two ends of a block need
        // not match in style.
        if (atName("BEGIN") || atPunct('{')) {
            next();
            return;
        }
        fail("expected BEGIN but found " + describe());
    }
    bool atEnd() const { return atName("END") || atPunct('}'); }
    void end() {
        if (!atEnd()) fail("expected END but found " + describe());
        next();
    }
    std::wstring string() {
        if (!at(TokenKind::String)) fail("expected a string but found " + describe());
        return next().str;
    }

    // ---- expressions --------------------------------------------------------------------------
    // expr := term (('|' | '&' | '+' | '-') term)* ; term := number | name | '(' expr ')' | '-' term | '~' term
    int64_t primary() {
        if (at(TokenKind::Number)) return next().number;
        if (atPunct('(')) {
            next();
            const int64_t v = expr();
            expectPunct(')');
            return v;
        }
        if (atPunct('-')) {
            next();
            // The minus binds to the next primary only, so -1 + 5 is 4.
            return -primary();
        }
        if (atPunct('~')) {
            next();
            // The complement is taken in 32 bits and widened without a sign: ~0 is 4294967295, not
            // -1. It therefore passes dword() but is out of range for word().
            return static_cast<int64_t>(~static_cast<uint32_t>(primary()));
        }
        if (at(TokenKind::Name)) {
            // Only names that builtinValue() knows have a value here; an unknown one is an error
            // and never counts as zero.
            if (auto v = builtinValue(peek().text)) {
                next();
                return *v;
            }
            fail("unknown name '" + peek().text + "'");
        }
        fail("expected a number but found " + describe());
    }
    bool atOperator() const { return atPunct('|') || atPunct('&') || atPunct('+') || atPunct('-'); }
    // All four operators have equal rank and apply from left to right, unlike in C: 1 | 1 + 1 is
    // (1 | 1) + 1 = 2, where C gives 3. Parentheses force another order.
    int64_t expr() {
        int64_t v = primary();
        while (atOperator()) {
            const char op = next().text[0];
            const int64_t r = primary();
            // The bit operators cut both sides to 32 bits, while + and - work in 64. So 0 - 1
            // stays -1, and 0xFFFFFFFF + 1 becomes 0x100000000, which the range checks refuse
            // instead of letting it wrap to zero.
            if (op == '|') v = static_cast<int64_t>(static_cast<uint32_t>(v) | static_cast<uint32_t>(r));
            else if (op == '&') v = static_cast<int64_t>(static_cast<uint32_t>(v) & static_cast<uint32_t>(r));
            else if (op == '+') v = v + r;
            else v = v - r;
        }
        return v;
    }
    int64_t ranged(int64_t lo, int64_t hi, const char* what) {
        // Saved before expr() moves the cursor, so the error points at the start of the value and
        // not at what follows it. Both bounds are inclusive.
        const Location where = peek().at;
        const int64_t v = expr();
        if (v < lo || v > hi)
            throw Error(where, std::string(what) + " " + std::to_string(v) + " is out of range");
        return v;
    }
    unsigned word(const char* what) { return static_cast<unsigned>(ranged(0, 0xFFFF, what)); }
    unsigned resourceId() { return static_cast<unsigned>(ranged(1, 0xFFFF, "resource identifier")); }
    int coordinate() { return static_cast<int>(ranged(-32768, 32767, "coordinate")); }
    // The range covers signed and unsigned spellings of 32 bits: -1 and 0xFFFFFFFF both come out
    // as 0xFFFFFFFF.
    uint32_t dword() { return static_cast<uint32_t>(ranged(-0x80000000LL, 0xFFFFFFFFLL, "value")); }

    // A style: terms joined by '|', where "NOT x" takes x away from what the statement implies.
    uint32_t style(uint32_t implied) {
        // Terms act in turn on the running value, so a later term can set a bit again that NOT
        // removed. With 0x50000000 implied, "NOT WS_VISIBLE | 1" clears 0x10000000 and gives
        // 0x40000001. Terms are read with primary(), not expr(), because expr() would swallow the
        // '|' and then fail on the word NOT; a sum therefore needs parentheses.
        uint32_t v = implied;
        for (;;) {
            if (atName("NOT")) {
                next();
                v &= ~static_cast<uint32_t>(primary());
            } else {
                v |= static_cast<uint32_t>(primary());
            }
            if (!atPunct('|')) break;
            next();
        }
        return v;
    }

    // ---- statements ---------------------------------------------------------------------------
    void statement() {
        // LANGUAGE and STRINGTABLE carry no identifier, so they must be tested before resourceId()
        // tries to read one.
        if (atName("LANGUAGE")) {
            next();
            language();
            return;
        }
        if (atName("STRINGTABLE")) {
            next();
            stringTable();
            return;
        }
        if (at(TokenKind::String)) fail("resources named by strings are not supported; use a number");
        // The identifier is a full expression, which ends at the first token that is not an
        // operator. That is how it can be followed directly by a numeric type, as in "1 24".
        const unsigned id = resourceId();
        if (at(TokenKind::Number)) {
            const unsigned type = static_cast<unsigned>(next().number);
            if (type != kManifestType) fail("resource type " + std::to_string(type) + " is not supported");
            memoryOptions();
            if (script_.manifest) fail("the script has a manifest already");
            script_.manifest = file(id, Kind::Manifest);
            return;
        }
        if (!at(TokenKind::Name)) fail("expected a resource type but found " + describe());
        const std::string type = next().text;
        memoryOptions();
        // Both dialog forms share one reader. The flag admits what only DIALOGEX allows: help
        // identifiers, and the weight, italic flag and character set of the font.
        if (type == "DIALOGEX" || type == "DIALOG") dialog(id, type == "DIALOGEX");
        else if (type == "MENU") menu(id);
        else if (type == "ACCELERATORS") accelerators(id);
        else if (type == "ICON") add(script_.iconGroups, file(id, Kind::Icon), "icon");
        else if (type == "BITMAP") add(script_.bitmaps, file(id, Kind::Bitmap), "bitmap");
        else if (type == "VERSIONINFO") versionInfo(id);
        else throw Error(t_[i_ - 1].at, "resource type " + type + " is not supported");
    }

    void memoryOptions() {
        while (at(TokenKind::Name) && kMemoryOptions.count(peek().text)) next();
    }

    void language() {
        const unsigned primaryLang = word("language");
        comma();
        const unsigned sub = word("sublanguage");
        // MAKELANGID puts the sublanguage above the low ten bits: language 9 with sublanguage 1
        // gives 0x409.
        const unsigned lang = static_cast<unsigned>(MAKELANGID(primaryLang, sub));
        // The model has room for one language, so a LANGUAGE statement applies to the whole script
        // wherever it stands, even inside a resource's header. Repeating the same language is
        // fine.
        if (languageSet_ && lang != script_.language) fail("all resources must be in one language");
        script_.language = lang;
        languageSet_ = true;
    }

    // Statements between a resource's header and its BEGIN that change nothing here, or its language.
    bool commonOption() {
        // Consumes at most one option and returns true if it did, so callers loop until it returns
        // false.
        if (atName("LANGUAGE")) {
            next();
            language();
            return true;
        }
        if (atName("CHARACTERISTICS") || atName("VERSION")) {
            next();
            dword();
            return true;
        }
        return false;
    }

    // Identifiers must be unique within one list only; an icon and a bitmap may share a number.
    // The emitter builds array names such as kMenu5Items from identifiers, so a duplicate menu,
    // dialog or accelerator table would define the same C++ name twice.
    template <class T>
    void add(std::vector<T>& list, T item, const char* what) {
        for (const T& other : list)
            if (other.id == item.id)
                throw Error(t_[i_ - 1].at, std::string("duplicate ") + what + " " + std::to_string(item.id));
        list.push_back(std::move(item));
    }

    // ---- files: icon groups, bitmaps, the manifest --------------------------------------------
    enum class Kind { Icon, Bitmap, Manifest };

    // Reads the named file whole and checks just enough of its start to refuse a file of the wrong
    // kind. Errors after the name is consumed use the saved location, so they point at the name.
    FileDef file(unsigned id, Kind kind) {
        const Location where = peek().at;
        if (!at(TokenKind::String)) fail("expected a quoted file name but found " + describe());
        const std::wstring wname = next().str;
        std::string name;
        for (wchar_t c : wname) {
            if (c > 0x7F) throw Error(where, "file names must be ASCII");
            name.push_back(static_cast<char>(c));
        }
        fs::path path = fs::path(name);
        // Relative names start from the script's directory, not from the one the compiler runs in.
        if (path.is_relative()) path = fs::path(dir_) / path;
        std::ifstream in(path, std::ios::binary);
        if (!in) throw Error(where, "cannot open '" + name + "'");
        FileDef f;
        f.id = id;
        // The emitter shares one byte array between resources with equal paths, so different
        // spellings must come out the same: in directory "src", both "a.ico" and "x/../a.ico"
        // become "src/a.ico". This works on the text alone and does not resolve links.
        f.path = path.lexically_normal().string();
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw Error(where, "cannot read '" + name + "'");
        // The caller's list gains an entry for each file statement, so a file named twice appears
        // twice.
        inputs_.push_back(f.path);
        const auto& b = f.bytes;
        switch (kind) {
        case Kind::Icon:
            // The file must begin with the bytes 0, 0, 1, 0, and the next two must not both be
            // zero. OR-ing those two tests a 16-bit count for zero without assembling it.
            if (b.size() < 6 || b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0 || (b[4] | b[5]) == 0)
                throw Error(where, "'" + name + "' is not an icon file");
            break;
        case Kind::Bitmap:
            if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw Error(where, "'" + name + "' is not a bitmap file");
            break;
        case Kind::Manifest:
            // The length checks above already refuse empty icons and bitmaps. An empty file must
            // not get through, because the emitter would declare an array of size 0, which
            // standard C++ does not allow.
            if (b.empty()) throw Error(where, "'" + name + "' is empty");
            break;
        }
        return f;
    }

    // ---- string table -------------------------------------------------------------------------
    void stringTable() {
        memoryOptions();
        while (commonOption()) {
        }
        begin();
        while (!atEnd()) {
            StringDef s;
            // Several STRINGTABLE statements fill one list, so string identifiers must be unique
            // over the whole script, not just within a table.
            s.id = resourceId();
            optionalComma();
            s.text = string();
            add(script_.strings, std::move(s), "string");
        }
        end();
    }

    // ---- menus --------------------------------------------------------------------------------
    void menu(unsigned id) {
        while (commonOption()) {
        }
        MenuDef m;
        m.id = id;
        menuItems(m, 0);
        // The emitter writes an array for each menu, and one with no initializers would not be
        // valid C++. Only the whole menu is checked; a nested popup may be empty.
        if (m.items.empty()) fail("a menu needs at least one item");
        add(script_.menus, std::move(m), "menu");
    }

    // Flattens the menu tree into one list in reading order, with the nesting kept only in each
    // item's depth. A popup File holding Open, followed by a popup Help, becomes File 0, Open 1,
    // Help 0.
    void menuItems(MenuDef& m, unsigned depth) {
        // Bounds the recursion. The outermost block has depth 0, so 17 nested levels pass and the
        // next one fails.
        if (depth > 16) fail("menus nest too deeply");
        begin();
        while (!atEnd()) {
            MenuItemDef item;
            item.depth = depth;
            if (atName("POPUP")) {
                next();
                item.text = string();
                item.popup = true;
                menuOptions();
                // The popup goes in before its children are read, because a reader of the flat
                // list can only tell whose children they are from the order.
                m.items.push_back(std::move(item));
                menuItems(m, depth + 1);
            } else if (atName("MENUITEM")) {
                next();
                if (atName("SEPARATOR")) {
                    // A separator is an item with no text and no command.
                    next();
                } else {
                    item.text = string();
                    comma();
                    // Unlike a resource identifier, a command may be zero.
                    item.id = word("command identifier");
                    menuOptions();
                }
                m.items.push_back(std::move(item));
            } else {
                fail("expected POPUP or MENUITEM but found " + describe());
            }
        }
        end();
    }

    // Refuses options outright instead of dropping them silently. The four words let through are
    // those that can properly follow an item; braces pass because they are punctuation, not names.
    void menuOptions() {
        if (atPunct(',') || (at(TokenKind::Name) && !atName("BEGIN") && !atName("END") && !atName("POPUP") &&
                             !atName("MENUITEM")))
            fail("menu item options are not supported");
    }

    // ---- accelerators -------------------------------------------------------------------------
    void accelerators(unsigned id) {
        while (commonOption()) {
        }
        AccelTableDef table;
        table.id = id;
        begin();
        while (!atEnd()) table.entries.push_back(accelerator());
        end();
        // As with menus, an empty list would make the emitter write an array with no elements.
        if (table.entries.empty()) fail("an accelerator table needs at least one entry");
        add(script_.accelerators, std::move(table), "accelerator table");
    }

    AccelDef accelerator() {
        // Kept because a clash between the key and its options shows only after all the options
        // have been read.
        const Location where = peek().at;
        AccelDef a;
        bool control = false;
        if (at(TokenKind::String)) {
            const std::wstring s = next().str;
            if (s.size() == 2 && s[0] == L'^' && ((s[1] >= L'A' && s[1] <= L'Z') || (s[1] >= L'a' && s[1] <= L'z'))) {
                // Clearing bit 0x20 folds lower case to upper, and the letter then becomes its
                // control code: for "^c", 0x63 turns into 0x43, and 0x43 - 0x41 + 1 is 3.
                a.key = static_cast<unsigned>((s[1] & ~0x20) - L'A' + 1);
                control = true;
            } else if (s.size() == 1 && static_cast<unsigned>(s[0]) <= 0xFFFF) {
                // A lone "^" lands here and stands for the character itself.
                a.key = static_cast<unsigned>(s[0]);
            } else {
                throw Error(where, "an accelerator key is one character or ^ and a letter");
            }
        } else {
            a.key = word("key");
        }
        comma();
        a.cmd = word("command identifier");
        // ASCII sets no flag bit, since the absence of FVIRTKEY already means a character. It is
        // remembered only to catch its use together with VIRTKEY.
        bool virtKey = false, ascii = false;
        while (optionalComma()) {
            if (!at(TokenKind::Name)) fail("expected an accelerator option but found " + describe());
            const std::string opt = next().text;
            if (opt == "VIRTKEY") virtKey = true, a.flags |= FVIRTKEY;
            else if (opt == "ASCII") ascii = true;
            else if (opt == "NOINVERT") a.flags |= FNOINVERT;
            else if (opt == "ALT") a.flags |= FALT;
            else if (opt == "SHIFT") a.flags |= FSHIFT;
            else if (opt == "CONTROL") a.flags |= FCONTROL;
            else throw Error(t_[i_ - 1].at, "unknown accelerator option " + opt);
        }
        if (virtKey && ascii) throw Error(where, "an accelerator is either ASCII or VIRTKEY");
        // The key is by now a control code from 1 to 26, which FVIRTKEY would cause to be taken
        // for a virtual key code.
        if (virtKey && control) throw Error(where, "a ^ key is a character, not a virtual key");
        return a;
    }

    // ---- dialogs ------------------------------------------------------------------------------
    void dialog(unsigned id, bool extended) {
        DialogDef d;
        d.id = id;
        d.x = coordinate();
        comma();
        d.y = coordinate();
        comma();
        d.cx = coordinate();
        comma();
        d.cy = coordinate();
        // The order of the tests matters: a comma is consumed only for DIALOGEX, and a value is
        // read only after a comma. An explicit zero is accepted. In a plain DIALOG the comma stays
        // and begin() refuses it.
        if (extended && optionalComma() && dword() != 0) fail("dialog help identifiers are not supported");
        bool styled = false, font = false;
        // Header statements may come in any order, and a repeated one replaces the earlier value.
        // The first token that is none of them ends the loop and must open the block.
        for (;;) {
            if (commonOption()) continue;
            if (atName("STYLE")) {
                next();
                d.style = style(0);
                styled = true;
            } else if (atName("EXSTYLE")) {
                next();
                d.exStyle = style(0);
            } else if (atName("CAPTION")) {
                next();
                d.caption = string();
            } else if (atName("FONT")) {
                next();
                d.pointSize = word("point size");
                comma();
                d.fontName = string();
                // The three extra font fields come together: once a weight is given, the italic
                // flag and character set must follow.
                if (extended && optionalComma()) {
                    d.weight = word("weight");
                    comma();
                    d.italic = static_cast<unsigned>(ranged(0, 1, "italic flag"));
                    comma();
                    d.charset = static_cast<unsigned>(ranged(0, 255, "character set"));
                }
                font = true;
            } else if (atName("MENU") || atName("CLASS")) {
                fail("dialog " + peek().text + " statements are not supported");
            } else {
                break;
            }
        }
        // A dialog without a STYLE statement is a bordered popup with a system menu.
        if (!styled) d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        // Added only after the loop, since a STYLE statement that follows FONT would overwrite the
        // bit. DS_SETFONT is what tells Windows that the template names a font.
        if (font) d.style |= DS_SETFONT;
        begin();
        while (!atEnd()) d.controls.push_back(control(extended));
        end();
        add(script_.dialogs, std::move(d), "dialog");
    }

    // One shorthand control statement: the window class it creates and the styles it brings along.
    struct Statement {
        const char* keyword;
        const wchar_t* className;
        uint32_t implied;  // besides WS_CHILD | WS_VISIBLE
        // Whether a caption comes before the identifier; EDITTEXT starts with the identifier at
        // once.
        bool hasText;
    };

    // The result points into a static table and stays valid for good. It is null for an unknown
    // keyword, which control() turns into an error.
    static const Statement* findStatement(const std::string& keyword) {
        static const Statement kStatements[] = {
            {"LTEXT", L"STATIC", SS_LEFT | WS_GROUP, true},
            {"PUSHBUTTON", L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"GROUPBOX", L"BUTTON", BS_GROUPBOX, true},
            {"CHECKBOX", L"BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"EDITTEXT", L"EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
        };
        for (const Statement& s : kStatements)
            if (keyword == s.keyword) return &s;
        return nullptr;
    }

    // A control's caption: a string, or a number naming a resource (a banner's bitmap).
    void controlText(ControlDef& c) {
        if (at(TokenKind::String)) {
            c.text = next().str;
            return;
        }
        // Sets either the text or the ordinal; the other keeps its default.
        c.ordinal = static_cast<unsigned>(ranged(1, 0xFFFF, "caption resource number"));
    }

    std::wstring className() {
        std::wstring name;
        if (at(TokenKind::String)) {
            name = next().str;
        } else if (at(TokenKind::Name)) {
            const std::string n = next().text;
            name.assign(n.begin(), n.end());
        } else {
            fail("expected a window class but found " + describe());
        }
        std::wstring upper;
        // Raises only a to z, so the result does not depend on the locale. "Button" becomes
        // "BUTTON", the same spelling that the shorthand table uses.
        for (wchar_t ch : name) upper.push_back(ch >= L'a' && ch <= L'z' ? ch - 32 : ch);
        // The common controls' progress bar is the one class beyond the three built-in ones.
        if (upper != L"BUTTON" && upper != L"EDIT" && upper != L"STATIC" && upper != L"MSCTLS_PROGRESS32")
            throw Error(t_[i_ - 1].at, "window class is not one of Button, Edit, Static, msctls_progress32");
        return upper;
    }

    void box(ControlDef& c) {
        c.x = coordinate();
        comma();
        c.y = coordinate();
        comma();
        c.cx = coordinate();
        comma();
        c.cy = coordinate();
    }

    void helpId(bool extended) {
        // A help identifier of zero is accepted and dropped. It can only follow an extended style,
        // because both callers reach this after reading one.
        if (extended && optionalComma() && dword() != 0) fail("control help identifiers are not supported");
    }

    ControlDef control(bool extended) {
        if (!at(TokenKind::Name)) fail("expected a control statement but found " + describe());
        const std::string keyword = next().text;
        ControlDef c;
        constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
        // CONTROL spells everything out, in the order caption, identifier, class, style, box. The
        // shorthand forms below put the box before the style and make the style optional.
        if (keyword == "CONTROL") {
            controlText(c);
            comma();
            // Besides the 16-bit range this takes -1, the value of IDC_STATIC. Control identifiers
            // are not checked for duplicates, so several labels can share it.
            c.id = static_cast<int>(ranged(-1, 0xFFFF, "control identifier"));
            comma();
            c.className = className();
            comma();
            // Starting from the child and visible bits means a script writes NOT WS_VISIBLE to get
            // a hidden control.
            c.style = style(kChild);
            comma();
            box(c);
            if (optionalComma()) {
                c.exStyle = style(0);
                helpId(extended);
            }
            return c;
        }
        const Statement* s = findStatement(keyword);
        if (!s) throw Error(t_[i_ - 1].at, "unknown control statement " + keyword);
        c.className = s->className;
        if (s->hasText) {
            controlText(c);
            comma();
        }
        c.id = static_cast<int>(ranged(-1, 0xFFFF, "control identifier"));
        comma();
        box(c);
        c.style = kChild | s->implied;
        if (optionalComma()) {
            // The styles set just above are passed as the implied value, so the script adds to
            // them or removes from them. LTEXT starts at 0x50020000, and "NOT WS_GROUP" leaves
            // 0x50000000.
            c.style = style(c.style);
            if (optionalComma()) {
                c.exStyle = style(0);
                helpId(extended);
            }
        }
        return c;
    }

    // ---- version record -----------------------------------------------------------------------
    void versionInfo(unsigned id) {
        if (script_.version) fail("the script has a version record already");
        // The identifier is checked here and not stored.
        if (id != VS_VERSION_INFO) fail("the version record's identifier must be VS_VERSION_INFO");
        VersionDef v;
        for (;;) {
            // The comma operator consumes the keyword first, so the reader on its right starts at
            // the value.
            if (atName("FILEVERSION")) next(), versionNumbers(v.fileVersion);
            else if (atName("PRODUCTVERSION")) next(), versionNumbers(v.productVersion);
            else if (atName("FILEFLAGSMASK")) next(), v.fileFlagsMask = dword();
            else if (atName("FILEFLAGS")) next(), v.fileFlags = dword();
            else if (atName("FILEOS")) next(), v.fileOS = dword();
            else if (atName("FILETYPE")) next(), v.fileType = dword();
            else if (atName("FILESUBTYPE")) next(), v.fileSubtype = dword();
            else if (!commonOption()) break;
        }
        begin();
        // Both blocks are optional and may come in either order, but each at most once.
        bool strings = false, vars = false;
        while (!atEnd()) {
            if (!atName("BLOCK")) fail("expected BLOCK but found " + describe());
            next();
            const std::wstring name = string();
            if (name == L"StringFileInfo") {
                if (strings) fail("only one StringFileInfo block is supported");
                strings = true;
                stringFileInfo(v);
            } else if (name == L"VarFileInfo") {
                if (vars) fail("only one VarFileInfo block is supported");
                vars = true;
                varFileInfo(v);
            } else {
                throw Error(t_[i_ - 1].at, "unknown version block");
            }
        }
        end();
        // Stored only when the whole record has been read; the test at the top relies on this to
        // detect a second record.
        script_.version = std::move(v);
    }

    void versionNumbers(std::array<unsigned, 4>& out) {
        // Cleared first, so numbers left out are zero: "2, 5" gives {2, 5, 0, 0}, even after an
        // earlier statement that set all four.
        out = {};
        for (size_t k = 0; k < 4; ++k) {
            out[k] = word("version number");
            if (!optionalComma()) break;
        }
    }

    void stringFileInfo(VersionDef& v) {
        // There are two levels of blocks here: the outer one holds a single BLOCK, whose own body
        // holds the VALUE lines.
        begin();
        if (!atName("BLOCK")) fail("expected BLOCK but found " + describe());
        next();
        const Location where = peek().at;
        v.blockName = string();
        if (v.blockName.size() != 8 ||
            !std::all_of(v.blockName.begin(), v.blockName.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; }))
            throw Error(where, "a string block is named by eight hexadecimal digits");
        begin();
        while (!atEnd()) {
            if (!atName("VALUE")) fail("expected VALUE but found " + describe());
            next();
            std::wstring key = string();
            comma();
            std::wstring value = string();
            // Adjacent literals make one value, as in C.
            while (at(TokenKind::String)) value += next().str;
            // Keys are compared exactly, case included. The pairs sit in a vector, so they keep
            // the script's order.
            for (const auto& kv : v.strings)
                if (kv.first == key) fail("duplicate version string");
            v.strings.emplace_back(std::move(key), std::move(value));
        }
        end();
        // The inner block has just closed, so anything but the outer END, such as a second BLOCK,
        // is refused.
        if (!atEnd()) fail("only one string block is supported");
        end();
    }

    void varFileInfo(VersionDef& v) {
        begin();
        bool seen = false;
        while (!atEnd()) {
            if (!atName("VALUE")) fail("expected VALUE but found " + describe());
            next();
            // The name is already consumed when it is compared, so the error uses the previous
            // token's location.
            if (string() != L"Translation") throw Error(t_[i_ - 1].at, "VarFileInfo holds only Translation");
            if (seen) fail("only one Translation is supported");
            seen = true;
            comma();
            v.translationLanguage = word("language");
            comma();
            v.translationCodePage = word("code page");
            if (atPunct(',')) fail("only one language and code page pair is supported");
        }
        end();
    }

    const std::vector<Token>& t_;
    // Index of the current token; next() keeps it below t_.size().
    size_t i_ = 0;
    std::string dir_;
    std::vector<std::string>& inputs_;
    Script script_;
    // Tells a language set by the script from the model's initial value, which must not count as a
    // conflict.
    bool languageSet_ = false;
};

}  // namespace

// Appends to inputs without clearing it, so entries already there are kept. A mistake leaves by
// exception, so a partly filled Script is never returned.
Script parse(const std::vector<Token>& tokens, const std::string& scriptDir, std::vector<std::string>& inputs) {
    return Parser(tokens, scriptDir, inputs).run();
}

}  // namespace rescomp
