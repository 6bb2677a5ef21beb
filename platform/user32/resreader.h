// Reading the binary forms of a .res file: a bounds-checked little-endian reader, and the refusal
// that anything malformed or cut short ends in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "win32.h"

namespace res {

// What a reader throws at bytes it cannot take; the loader turns it into a refusal.
struct Malformed {
    std::string what;
};

[[noreturn]] inline void refuse(const std::string& what) { throw Malformed{what}; }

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

// UTF-16 as this platform's wide text; a lone surrogate becomes U+FFFD.
inline std::wstring wide(const std::u16string& s) {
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

}  // namespace res
