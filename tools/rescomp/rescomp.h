// Shared pieces of the resource compiler: tokens, the compiled script's model and the three passes
// (preprocess and tokenise, parse, emit C++).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rescomp {

struct Location {
    std::string file;
    int line = 0;
};

// A fault in the input. Carries where it was found so that main can print "file:line: error: ...".
class Error : public std::runtime_error {
public:
    Error(Location where, const std::string& message) : std::runtime_error(message), where_(std::move(where)) {}
    const Location& where() const { return where_; }

private:
    Location where_;
};

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // the name, or the punctuation character
    int64_t number = 0;
    std::wstring str;   // decoded string literal
    std::string macro;  // the macro this token came from, for messages
    Location at;
};

// Reads the script and every header it includes, runs the directives (#include, #define, #undef,
// #ifdef, #ifndef, #else, #endif, #pragma once), drops comments and returns the script's tokens with
// object-like macros expanded. `inputs` receives every file read, for dependency listing.
std::vector<Token> preprocess(const std::string& path, const std::vector<std::string>& includeDirs,
                              std::vector<std::string>& inputs);

// Names the script may use without defining them: styles, flags and constants taken from win32.h.
std::optional<int64_t> builtinValue(const std::string& name);

struct ControlDef {
    std::wstring className;
    std::wstring text;
    unsigned ordinal = 0;
    int id = -1;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogDef {
    unsigned id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    std::wstring fontName;
    unsigned pointSize = 0;
    unsigned weight = 0;
    unsigned italic = 0;
    unsigned charset = 0;
    std::vector<ControlDef> controls;
};

struct MenuItemDef {
    std::wstring text;
    unsigned id = 0;
    unsigned depth = 0;
    bool popup = false;
};

struct MenuDef {
    unsigned id = 0;
    std::vector<MenuItemDef> items;
};

struct AccelDef {
    unsigned flags = 0;
    unsigned key = 0;
    unsigned cmd = 0;
};

struct AccelTableDef {
    unsigned id = 0;
    std::vector<AccelDef> entries;
};

struct StringDef {
    unsigned id = 0;
    std::wstring text;
};

struct FileDef {
    unsigned id = 0;
    std::string path;  // as resolved, used to share one array between resources naming the same file
    std::vector<unsigned char> bytes;
};

struct VersionDef {
    std::array<unsigned, 4> fileVersion{};
    std::array<unsigned, 4> productVersion{};
    uint32_t fileFlagsMask = 0;
    uint32_t fileFlags = 0;
    uint32_t fileOS = 0;
    uint32_t fileType = 0;
    uint32_t fileSubtype = 0;
    std::wstring blockName;
    std::vector<std::pair<std::wstring, std::wstring>> strings;
    unsigned translationLanguage = 0;
    unsigned translationCodePage = 0;
};

struct Script {
    unsigned language = 0;
    std::vector<DialogDef> dialogs;
    std::vector<MenuDef> menus;
    std::vector<AccelTableDef> accelerators;
    std::vector<StringDef> strings;
    std::vector<FileDef> iconGroups;
    std::vector<FileDef> bitmaps;
    std::optional<FileDef> manifest;
    std::optional<VersionDef> version;
};

// Turns the tokens into the script's model. `scriptDir` is where file names are resolved;
// `inputs` receives every embedded file.
Script parse(const std::vector<Token>& tokens, const std::string& scriptDir, std::vector<std::string>& inputs);

// The C++ source that defines res::kModule for the script.
std::string emitCpp(const Script& script, const std::string& sourceName);

}  // namespace rescomp
