// The view's own pictures for a display scale of 1.5 or more: the bitmaps that have one drawn at
// twice their size and the program's icon at the sizes the desktop's icon theme has. They live
// outside the module's resources, in the program's data folder (view/program.h): under share/
// beside the installed program's bin/, or in a build tree the source's data/ folder. A picture
// that is missing there leaves the module's own 1x one in place, quietly.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include "view/program.h"
#include "win32.h"

namespace view::qt {

// The scale from which the 2x pictures are drawn.
constexpr qreal kHiDpiScale = 1.5;

// The folders searched for the pictures, in order. Tests may set others.
QStringList artFolders();
void setArtFolders(const QStringList& folders);

// The module's bitmap with this number for a screen of this device pixel ratio: its 2x picture
// (a pixmap of device pixel ratio 2) when the scale asks for it and there is one, else the 1x.
QPixmap bitmapPixmapAt(WORD id, qreal devicePixelRatio);

// An icon of the module's with the program's icon theme sizes added when the scale asks for them.
QIcon iconAt(const QIcon& moduleIcon, qreal devicePixelRatio);

}  // namespace view::qt
