// The resource compiler's front end: the few preprocessor directives a resource script and its
// identifier headers use, comment removal and the tokeniser.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "rescomp.h"

namespace rescomp {
namespace {

namespace fs = std::filesystem;

// Decodes UTF-8 text into wide characters; the script and its headers are UTF-8.
std::wstring decodeUtf8(const std::string& bytes, const Location& at) {
    std::wstring out;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        unsigned need = 0;
        char32_t c = 0;
        // The high bits of the lead byte tell how many bytes follow, and its low bits start the
        // value. E2 82 AC starts with 2 and two bytes to come, which add 02 and 2C and give
        // 0x20AC.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            need = 1, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            need = 2, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            need = 3, c = b & 0x07;
        } else {
            throw Error(at, "text is not valid UTF-8");
        }
        // Keeps the reads of bytes[i + k] inside the text: for E2 82 alone, 0 + 2 >= 2, so a
        // sequence cut off at the end is refused.
        if (i + need >= bytes.size()) throw Error(at, "text is not valid UTF-8");
        for (unsigned k = 1; k <= need; ++k) {
            const auto n = static_cast<unsigned char>(bytes[i + k]);
            if ((n & 0xC0) != 0x80) throw Error(at, "text is not valid UTF-8");
            c = (c << 6) | (n & 0x3F);
        }
        // The smallest value that may use each count of following bytes. C1 81 would decode to
        // 0x41, which is below 0x80 and fits in one byte, so it is refused. Surrogate values and
        // values above 0x10FFFF are refused too.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw Error(at, "text is not valid UTF-8");
        out.push_back(static_cast<wchar_t>(c));
        i += need + 1;
    }
    return out;
}

// These tests compare ASCII ranges by hand, so a byte above 0x7F matches none of them, whatever
// the locale or the sign of char.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A newline is not listed because processText has already cut the text at each one.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits one logical line into tokens. Comments have already been removed.
void tokenizeLine(const std::string& line, const Location& at, std::vector<Token>& out) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        Token t;
        // Tokens of one logical line share its location, even when the line was joined from
        // several.
        t.at = at;
        if (isNameStart(c)) {
            // L"..." is a wide literal; every literal here is wide anyway.
            if (c == 'L' && i + 1 < line.size() && line[i + 1] == '"') {
                // Drops only the L. The next round starts at the quote and reads the string as
                // usual.
                ++i;
                continue;
            }
            size_t j = i;
            while (j < line.size() && isNameChar(line[j])) ++j;
            t.kind = TokenKind::Name;
            t.text = line.substr(i, j - i);
            i = j;
        } else if (isDigit(c)) {
            size_t j = i;
            uint64_t v = 0;
            if (c == '0' && j + 1 < line.size() && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
                j += 2;
                const size_t first = j;
                while (j < line.size() && hexValue(line[j]) >= 0) {
                    v = v * 16 + static_cast<unsigned>(hexValue(line[j]));
                    // Checked after each digit, so v is at most 0xFFFFFFFF before the next
                    // multiplication and the 64-bit sum can't wrap.
                    if (v > 0xFFFFFFFFull) throw Error(at, "number too large");
                    ++j;
                }
                if (j == first) throw Error(at, "malformed hexadecimal number");
            } else {
                while (j < line.size() && isDigit(line[j])) {
                    v = v * 10 + static_cast<unsigned>(line[j] - '0');
                    if (v > 0xFFFFFFFFull) throw Error(at, "number too large");
                    ++j;
                }
            }
            while (j < line.size() && (line[j] == 'L' || line[j] == 'l' || line[j] == 'U' || line[j] == 'u')) ++j;
            // Suffixes such as the UL of 10UL have been skipped by now. Another name character
            // directly after, as in 12ab, is an error rather than the start of a second token.
            if (j < line.size() && isNameChar(line[j])) throw Error(at, "malformed number");
            t.kind = TokenKind::Number;
            t.number = static_cast<int64_t>(v);
            i = j;
        } else if (c == '"') {
            // "" stands for one quote; a backslash escapes the usual C characters.
            std::string bytes;
            size_t j = i + 1;
            bool closed = false;
            while (j < line.size()) {
                const char d = line[j];
                if (d == '"') {
                    if (j + 1 < line.size() && line[j + 1] == '"') {
                        bytes.push_back('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                if (d == '\\') {
                    // A backslash with nothing after it leaves closed false, so it ends in the
                    // "unterminated string" error below.
                    if (j + 1 >= line.size()) break;
                    const char e = line[j + 1];
                    j += 2;
                    switch (e) {
                    case 'n': bytes.push_back('\n'); break;
                    case 't': bytes.push_back('\t'); break;
                    case 'r': bytes.push_back('\r'); break;
                    case 'a': bytes.push_back('\a'); break;
                    case '0': bytes.push_back('\0'); break;
                    case '\\': bytes.push_back('\\'); break;
                    case '"': bytes.push_back('"'); break;
                    case '\'': bytes.push_back('\''); break;
                    case 'x': {
                        unsigned v = 0;
                        int digits = 0;
                        while (j < line.size() && digits < 2 && hexValue(line[j]) >= 0) {
                            v = v * 16 + static_cast<unsigned>(hexValue(line[j]));
                            ++j, ++digits;
                        }
                        // The collected bytes are decoded as UTF-8 afterwards, where a byte above
                        // 0x7F would count as part of a longer sequence. At most two digits are
                        // read, so \x410 is the character 0x41 followed by a plain 0.
                        if (digits == 0 || v > 0x7F) throw Error(at, "bad \\x escape in string");
                        bytes.push_back(static_cast<char>(v));
                        break;
                    }
                    default: throw Error(at, std::string("unknown escape \\") + e + " in string");
                    }
                    continue;
                }
                bytes.push_back(d);
                ++j;
            }
            if (!closed) throw Error(at, "unterminated string");
            t.kind = TokenKind::String;
            // Decoding waits until the whole literal is collected, because the loop above copies
            // single bytes and a character may take several.
            t.str = decodeUtf8(bytes, at);
            i = j;
        } else if (std::string_view(",|(){}+-~&").find(c) != std::string_view::npos) {
            // Signs are tokens of their own: -1 becomes a minus sign and the number 1, so a number
            // token is never negative.
            t.kind = TokenKind::Punct;
            t.text = std::string(1, c);
            ++i;
        } else {
            throw Error(at, std::string("unexpected character '") + c + "'");
        }
        out.push_back(std::move(t));
    }
}

// The replacement tokens as written at the #define, not yet expanded. An empty body is valid: the
// name counts as defined and its uses vanish.
struct Macro {
    std::vector<Token> body;
};

// Works by recursion: run reads a file, processText cuts it into logical lines, handleLine sends
// each to directive or to expand, and an #include in directive calls run again. The macros, the
// conditional stack and the token list belong to the object, so a header's definitions hold for
// the lines after its #include. Call run for the script, then take.
class Preprocessor {
public:
    // Both arguments are kept by reference and must outlive the object.
    Preprocessor(const std::vector<std::string>& includeDirs, std::vector<std::string>& inputs)
        : includeDirs_(includeDirs), inputs_(inputs) {}

    // includedFrom is the place of the #include, used for error messages, and null for the script
    // itself.
    void run(const fs::path& file, const Location* includedFrom) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(file, ec);
        if (ec) canonical = file;
        // Must stay ahead of the depth count, since this return doesn't pass the decrement at the
        // end.
        if (once_.count(canonical.string())) return;
        // Stops a header that includes itself without a guard. The script counts as level 1, so
        // the 33rd open file fails.
        if (++depth_ > 32) throw Error(includedFrom ? *includedFrom : Location{file.string(), 0}, "includes nest too deeply");

        std::ifstream in(file, std::ios::binary);
        if (!in) {
            if (includedFrom) throw Error(*includedFrom, "cannot open '" + file.string() + "'");
            throw Error(Location{file.string(), 0}, "cannot open the script");
        }
        std::stringstream ss;
        ss << in.rdbuf();
        // Recorded before the text is processed, so the script comes first and a header follows
        // the file that includes it. A header read twice is listed twice.
        inputs_.push_back(file.string());
        // Headers contribute only their directives, as a resource compiler treats C headers.
        const std::string ext = file.extension().string();
        const bool header = ext == ".h" || ext == ".hpp" || ext == ".hh";
        processText(ss.str(), file, header, canonical.string());
        --depth_;
    }

    // Moves the list out, so call it once, after run has returned.
    std::vector<Token> take() { return std::move(tokens_); }

private:
    // One open #ifdef or #ifndef.
    struct Cond {
        bool active;       // this branch is taken
        // Whether the surrounding code was taken when the block was opened.
        bool parentActive;
        bool seenElse;
        Location at;
    };

    // Looking at the top entry is enough, because its parentActive already sums up the levels
    // below it.
    bool active() const { return conds_.empty() || (conds_.back().active && conds_.back().parentActive); }

    // Strips comments and joins continued lines, keeping each logical line's first physical line number.
    void processText(const std::string& text, const fs::path& file, bool header, const std::string& canonical) {
        // The stack must be back at this height when the file ends, so a block opened in a header
        // has to be closed in that header.
        const size_t condBase = conds_.size();
        // Lives outside the loop because a block comment may span lines. inString is reset for
        // each physical line, so a string may not.
        bool inBlockComment = false;
        int lineNo = 0;
        std::string logical;
        int logicalLine = 0;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string raw = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();

            std::string clean;
            bool inString = false;
            for (size_t i = 0; i < raw.size(); ++i) {
                if (inBlockComment) {
                    if (raw[i] == '*' && i + 1 < raw.size() && raw[i + 1] == '/') {
                        inBlockComment = false;
                        ++i;
                        clean.push_back(' ');
                    }
                    continue;
                }
                const char c = raw[i];
                if (inString) {
                    clean.push_back(c);
                    if (c == '\\' && i + 1 < raw.size()) {
                        // Takes the escaped character along, so that \" doesn't end the string
                        // here. This scan must agree with tokenizeLine on where strings end, or a
                        // // inside a string would be cut off as a comment.
                        clean.push_back(raw[++i]);
                    } else if (c == '"') {
                        if (i + 1 < raw.size() && raw[i + 1] == '"') clean.push_back(raw[++i]);
                        else inString = false;
                    }
                    continue;
                }
                if (c == '"') {
                    inString = true;
                    clean.push_back(c);
                } else if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/') {
                    break;
                } else if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
                    inBlockComment = true;
                    ++i;
                } else {
                    clean.push_back(c);
                }
            }
            if (logical.empty()) logicalLine = lineNo;
            // Inside an open string a final backslash doesn't join lines; tokenizeLine then
            // reports the string as unterminated.
            if (!clean.empty() && clean.back() == '\\' && !inString) {
                clean.pop_back();
                logical += clean;
                // Separates the words on both sides of the join. It also keeps logical from being
                // empty, so logicalLine stays at the first line even if that line held only a
                // backslash.
                logical.push_back(' ');
                // With no line left to join, the collected text is handled now instead of being
                // lost.
                if (pos <= text.size()) continue;
            } else {
                logical += clean;
            }
            handleLine(logical, Location{file.string(), logicalLine}, file, header, canonical);
            logical.clear();
        }
        if (conds_.size() != condBase) throw Error(conds_.back().at, "#if without #endif");
    }

    void handleLine(const std::string& line, const Location& at, const fs::path& file, bool header,
                    const std::string& canonical) {
        size_t i = 0;
        while (i < line.size() && isSpace(line[i])) ++i;
        // Directives are passed on even in a skipped branch, because the nesting of #ifdef, #else
        // and #endif must still be followed there.
        if (i < line.size() && line[i] == '#') {
            directive(line.substr(i + 1), at, file, canonical);
            return;
        }
        // Returns before tokenising, so C or C++ code in a header can't fail on characters that
        // tokenizeLine refuses, such as a semicolon.
        if (!active() || header) return;
        std::vector<Token> raw;
        tokenizeLine(line, at, raw);
        for (Token& t : raw) expand(t, at, 0);
    }

    // Appends the token, or what its macro finally stands for, to tokens_. Bodies are expanded at
    // each use, so a macro may name another that is defined later, as long as that comes before
    // the use.
    void expand(const Token& t, const Location& at, int depth) {
        if (t.kind == TokenKind::Name) {
            auto m = macros_.find(t.text);
            if (m != macros_.end()) {
                // A macro that leads back to itself, such as #define A A, ends here instead of
                // recursing without limit.
                if (depth > 64) throw Error(at, "macro '" + t.text + "' expands into itself");
                for (const Token& b : m->second.body) {
                    Token copy = b;
                    copy.at = at;
                    // Keeps the outermost name: if A stands for B and B for 5, the 5 is marked as
                    // coming from A, the name written in the script.
                    copy.macro = t.macro.empty() ? t.text : t.macro;
                    expand(copy, at, depth + 1);
                }
                return;
            }
        }
        Token copy = t;
        // Replaces the place of the #define with the place of use, where errors should point.
        copy.at = at;
        tokens_.push_back(std::move(copy));
    }

    void directive(const std::string& rest, const Location& at, const fs::path& file, const std::string& canonical) {
        size_t i = 0;
        while (i < rest.size() && isSpace(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && isNameChar(rest[j])) ++j;
        const std::string name = rest.substr(i, j - i);
        std::string arg = rest.substr(j);
        const auto trim = [](std::string s) {
            size_t a = 0, b = s.size();
            while (a < b && isSpace(s[a])) ++a;
            while (b > a && isSpace(s[b - 1])) --b;
            return s.substr(a, b - a);
        };
        arg = trim(arg);

        if (name == "ifdef" || name == "ifndef") {
            const std::string macro = firstName(arg, at, name);
            // Built-in names count as defined too, although macros_ doesn't hold them.
            const bool defined = macros_.count(macro) || builtinValue(macro).has_value();
            // active() is evaluated before the push, so it describes the surrounding code.
            conds_.push_back(Cond{name == "ifdef" ? defined : !defined, active(), false, at});
            return;
        }
        if (name == "else") {
            if (conds_.empty() || conds_.back().seenElse) throw Error(at, "#else without #if");
            // Flips only this block's own condition. Inside a skipped block parentActive is false,
            // so both branches stay skipped.
            conds_.back().active = !conds_.back().active;
            conds_.back().seenElse = true;
            return;
        }
        if (name == "endif") {
            if (conds_.empty()) throw Error(at, "#endif without #if");
            conds_.pop_back();
            return;
        }
        // The conditionals above had to run regardless. From here on a skipped branch has no
        // effect: its #error isn't raised and its #include isn't looked for.
        if (!active()) return;

        if (name == "include") {
            // The length test matters for a lone quote, which would otherwise match as both the
            // opening and the closing one.
            if (arg.size() < 2 || !((arg.front() == '"' && arg.back() == '"') || (arg.front() == '<' && arg.back() == '>')))
                throw Error(at, "#include needs a quoted file name");
            const std::string target = arg.substr(1, arg.size() - 2);
            fs::path found;
            std::vector<fs::path> candidates;
            // A quoted name is tried beside the including file first, then in the include
            // directories in order. A name in angle brackets is tried in those directories only.
            if (arg.front() == '"') candidates.push_back(file.parent_path() / target);
            for (const std::string& d : includeDirs_) candidates.push_back(fs::path(d) / target);
            for (const fs::path& c : candidates) {
                std::error_code ec;
                if (fs::is_regular_file(c, ec)) {
                    found = c;
                    break;
                }
            }
            if (found.empty()) throw Error(at, "cannot find include file '" + target + "'");
            // Runs the whole file before the next line is read, so its tokens and macros take
            // effect exactly where the #include stands.
            run(found, &at);
        } else if (name == "define") {
            size_t k = 0;
            while (k < arg.size() && isNameChar(arg[k])) ++k;
            const std::string macro = arg.substr(0, k);
            if (macro.empty() || !isNameStart(macro[0])) throw Error(at, "#define needs a name");
            // Only a parenthesis directly after the name means parameters. #define A (1) is
            // accepted, with a body of three tokens.
            if (k < arg.size() && arg[k] == '(') throw Error(at, "macros with parameters are not supported");
            Macro m;
            tokenizeLine(arg.substr(k), at, m.body);
            // A second #define of the same name replaces the first without an error.
            macros_[macro] = std::move(m);
        } else if (name == "undef") {
            macros_.erase(firstName(arg, at, name));
        } else if (name == "pragma") {
            // Takes effect at the next run of the same file; the current reading goes on.
            if (trim(arg) == "once") once_.insert(canonical);
            // Other pragmas (code_page and the like) change nothing here.
        } else if (name == "error") {
            throw Error(at, "#error " + arg);
        } else {
            throw Error(at, "unsupported directive #" + name);
        }
    }

    // Returns the leading name of a directive's argument and ignores what follows it.
    static std::string firstName(const std::string& arg, const Location& at, const std::string& directive) {
        size_t k = 0;
        while (k < arg.size() && isNameChar(arg[k])) ++k;
        if (k == 0 || !isNameStart(arg[0])) throw Error(at, "#" + directive + " needs a name");
        return arg.substr(0, k);
    }

    const std::vector<std::string>& includeDirs_;
    std::vector<std::string>& inputs_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> once_;
    // One stack for all open files; condBase in processText marks where each file's own entries
    // begin.
    std::vector<Cond> conds_;
    std::vector<Token> tokens_;
    int depth_ = 0;
};

}  // namespace

std::vector<Token> preprocess(const std::string& path, const std::vector<std::string>& includeDirs,
                              std::vector<std::string>& inputs) {
    Preprocessor pp(includeDirs, inputs);
    pp.run(fs::path(path), nullptr);
    std::vector<Token> tokens = pp.take();
    Token end;
    end.kind = TokenKind::End;
    end.at = tokens.empty() ? Location{path, 1} : tokens.back().at;
    // The returned list is therefore never empty, and its last token is of kind End.
    tokens.push_back(end);
    return tokens;
}

}  // namespace rescomp
