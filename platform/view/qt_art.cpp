// The 2x pictures: where they are found and how they replace the 1x ones.
#include "view/qt_art.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <optional>

#include "resources/resource.h"
#include "view/qt_look.h"

#ifndef QUINTARROW_DATA_FROM_BIN
#define QUINTARROW_DATA_FROM_BIN "../share"
#endif

namespace view::qt {

namespace {

// The module's bitmaps that have a picture of their own at 2x, by the file genart draws.
struct HiDpiBitmap {
    WORD id;
    const char* file;
};
constexpr HiDpiBitmap kHiDpiBitmaps[] = {{IDB_BANNER, "view/banner@2x.png"}};

// The sizes at which the icon is drawn, and the name it has in the desktop's icon theme.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr char kAppId[] = "io.github.quintarrow.Quintarrow";

std::optional<QStringList>& chosenFolders() {
    static std::optional<QStringList> folders;
    return folders;
}

QStringList defaultFolders() {
    QStringList folders;
    // Installed: <prefix>/bin/quintarrow reads <prefix>/share/quintarrow.
    if (QCoreApplication::instance() != nullptr)
        folders << QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" QUINTARROW_DATA_FROM_BIN "/quintarrow");
#ifdef QUINTARROW_SOURCE_DATA_DIR
    // In a build tree: the source's data folder.
    folders << QStringLiteral(QUINTARROW_SOURCE_DATA_DIR);
#endif
    return folders;
}

// The first of these names that is a file in one of the folders, or an empty string.
QString findArt(const QStringList& names) {
    for (const QString& folder : artFolders())
        for (const QString& name : names)
            if (QFileInfo info(folder + "/" + name); info.isFile()) return info.filePath();
    return {};
}

QPixmap readPicture(const QString& path) {
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    return QPixmap::fromImage(reader.read());  // null when the file is not a picture after all
}

}  // namespace

QStringList artFolders() { return chosenFolders() ? *chosenFolders() : defaultFolders(); }

void setArtFolders(const QStringList& folders) { chosenFolders() = folders; }

QPixmap bitmapPixmapAt(WORD id, qreal devicePixelRatio) {
    QPixmap base = bitmapPixmap(id);
    if (devicePixelRatio < kHiDpiScale || base.isNull()) return base;
    for (const HiDpiBitmap& b : kHiDpiBitmaps) {
        if (b.id != id) continue;
        QPixmap sharp = readPicture(findArt({QString::fromLatin1(b.file)}));
        // Only a picture of exactly twice the size takes the 1x one's place.
        if (sharp.isNull() || sharp.size() != base.size() * 2) return base;
        sharp.setDevicePixelRatio(2);
        return sharp;
    }
    return base;
}

QIcon iconAt(const QIcon& moduleIcon, qreal devicePixelRatio) {
    if (devicePixelRatio < kHiDpiScale || moduleIcon.isNull()) return moduleIcon;
    QIcon icon = moduleIcon;
    for (int size : kIconSizes) {
        // data/icons/<size>.png in the source; the icon theme's own file once installed.
        const QString n = QString::number(size);
        QPixmap picture = readPicture(findArt({"icons/" + n + ".png",
                                               "../icons/hicolor/" + n + "x" + n + "/apps/" + kAppId + ".png"}));
        if (!picture.isNull() && picture.size() == QSize(size, size)) icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace view::qt
