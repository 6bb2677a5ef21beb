// UTF-8 <-> UTF-32 with the surrogate escape for undecodable bytes.
#include "common/utf8.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;  // undecodable byte b becomes U+DC00 + b (b >= 0x80)

// Length of the well-formed UTF-8 sequence at s, or 0 when it is not one.
size_t sequenceLength(std::string_view s, char32_t& cp) {
    // Reads the first byte unchecked, so s must not be empty; the loop in widen guarantees that.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t n;
    // The smallest code point that needs n bytes. It exposes overlong forms: C0 80 decodes to 0,
    // below 0x80, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Encoded surrogates must be refused to keep the round trip: ED B2 80 would decode to U+DC80,
    // which appendUtf8 writes as the single byte 80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void appendUtf8(std::string& out, char32_t cp) {
    // Tested before the surrogate range below, which contains these values and would turn them
    // into '?'.
    if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
        out.push_back(static_cast<char>(cp - kEscapeBase));  // an escaped raw byte goes back as itself
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back('?');  // no UTF-8 form: replaced, as a code page conversion does
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t cp;
        size_t n = sequenceLength(utf8, cp);
        if (n == 0) {
            // Replaces whatever a failed decode left in cp. Only one byte is consumed, so decoding
            // resumes at the next: E2 41 gives U+DCE2, then 'A'.
            cp = kEscapeBase + static_cast<unsigned char>(utf8[0]);
            n = 1;
        }
        out.push_back(static_cast<wchar_t>(cp));
        utf8.remove_prefix(n);
    }
    return out;
}

std::string narrow(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) appendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::string narrowPrefix(std::wstring_view wide, size_t maxBytes) {
    std::string out;
    std::string one;
    for (wchar_t c : wide) {
        one.clear();
        appendUtf8(one, static_cast<char32_t>(c));
        // Stops at the first character that does not fit, even if a later one would, so the result
        // stays a prefix: "aé" in 2 bytes gives "a".
        if (out.size() + one.size() > maxBytes) break;
        out += one;
    }
    return out;
}

size_t copyTruncated(std::wstring_view text, wchar_t* buffer, size_t capacity) {
    if (capacity == 0 || buffer == nullptr) return 0;
    // The check above keeps capacity - 1 from wrapping. With capacity 4, five characters become
    // three and a terminator; with 1, only the terminator is written.
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = L'\0';
    return n;
}

}  // namespace platform
