// Conversions between the program's wide text (UTF-32 wchar_t) and this platform's narrow text (UTF-8).
// File names are bytes on Linux: bytes that are not UTF-8 decode to U+DC80..U+DCFF and encode back
// to the same bytes, so every name the system gives us can be opened again.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// The wide text as UTF-8 cut to at most maxBytes bytes, never inside a character.
std::string narrowPrefix(std::wstring_view wide, size_t maxBytes);

// Copies text into a caller's buffer of capacity elements: at most capacity - 1 and a terminator.
// Returns the number of elements copied, terminator excluded. A capacity of 0 copies nothing.
size_t copyTruncated(std::wstring_view text, wchar_t* buffer, size_t capacity);

}  // namespace platform
