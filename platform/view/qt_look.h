// What the Qt view draws with: the dialog font, the module's bitmaps and icons.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <string>

#include "win32.h"

namespace view::qt {

// A dialog template's font on this desktop: the Windows shell dialog faces become the desktop's
// general (sans-serif) font at the template's point size.
QFont dialogFont(const std::wstring& face, int pointSize, int weight);

// The base units Windows derives from a font: the average width of the 52 Latin letters, rounded,
// and the character height.
void baseUnitsOf(const QFont& font, int& cx, int& cy);

// The module's bitmap with this number, or a null pixmap.
QPixmap bitmapPixmap(WORD id);

// Every image of the icon group that LoadIconW gave, or a null icon for a system or unknown icon.
QIcon iconOf(HICON icon);

// The program file's icon: its lowest-numbered icon group.
QIcon programIcon();

}  // namespace view::qt
