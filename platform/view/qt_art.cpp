// The 2x pictures: where they are found and how they replace the 1x ones.
#include "view/qt_art.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <optional>

#include "view/qt_look.h"

#ifndef DATA_FROM_BIN
#define DATA_FROM_BIN "../share"
#endif

namespace view::qt {

namespace {

// The sizes at which the icon theme has the program's icon.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::optional<QStringList>& chosenFolders() {
    static std::optional<QStringList> folders;
    return folders;
}

QStringList defaultFolders() {
    QStringList folders;
    // Installed: <prefix>/bin/<program> reads <prefix>/share/<its data folder>.
    if (QCoreApplication::instance() != nullptr)
        folders << QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" DATA_FROM_BIN "/" +
                                   QString::fromUtf8(program::dataFolder()));
    // In a build tree: the source's data folder.
    folders << QString::fromUtf8(program::sourceDataFolder());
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
    const char* file = program::sharpBitmap(id);
    if (file == nullptr) return base;
    QPixmap sharp = readPicture(findArt({QString::fromUtf8(file)}));
    // Only a picture of exactly twice the size takes the 1x one's place.
    if (sharp.isNull() || sharp.size() != base.size() * 2) return base;
    sharp.setDevicePixelRatio(2);
    return sharp;
}

QIcon iconAt(const QIcon& moduleIcon, qreal devicePixelRatio) {
    if (devicePixelRatio < kHiDpiScale || moduleIcon.isNull()) return moduleIcon;
    QIcon icon = moduleIcon;
    for (int size : kIconSizes) {
        // data/icons/<size>.png in the source; the icon theme's own file once installed.
        const QString n = QString::number(size), name = QString::fromUtf8(program::appId());
        QPixmap picture = readPicture(findArt({"icons/" + n + ".png",
                                               "../icons/hicolor/" + n + "x" + n + "/apps/" + name + ".png"}));
        if (!picture.isNull() && picture.size() == QSize(size, size)) icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace view::qt
