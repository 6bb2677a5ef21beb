// Wide text (UTF-32 wchar_t) to QString and back. An escaped undecodable byte of a file name
// (U+DC80..U+DCFF) stays a lone surrogate in the QString, so editing a field keeps it intact.
#pragma once

#include <QString>
#include <string>

namespace view::qt {

QString toQString(const std::wstring& text);
std::wstring fromQString(const QString& text);

// A character position of the model's text as a position in its QString (which counts a
// character past U+FFFF twice), and back.
int qtIndexOf(const std::wstring& text, size_t index);
size_t modelIndexOf(const std::wstring& text, int qtIndex);

}  // namespace view::qt
