// Wide text (UTF-32 wchar_t) to QString and back. An escaped undecodable byte of a file name
// (U+DC80..U+DCFF) stays a lone surrogate in the QString, so editing a field keeps it intact.
#pragma once

#include <QString>
#include <string>

namespace view::qt {

QString toQString(const std::wstring& text);
std::wstring fromQString(const QString& text);

}  // namespace view::qt
