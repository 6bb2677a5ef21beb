// The dialog font, the module's bitmaps and icons, as Qt draws them.
#include "view/qt_look.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cwctype>

#include "user32/model.h"
#include "view/qt_text.h"

namespace view::qt {

namespace {

// Compares the whole name without regard to case, so "MS Shell Dlg" matches but "Tahoma Bold" does
// not. An empty face counts too and gets the desktop's font.
bool isShellDialogFace(const std::wstring& face) {
    std::wstring lower;
    for (wchar_t c : face) lower.push_back(static_cast<wchar_t>(std::towlower(c)));
    return lower.empty() || lower == L"ms shell dlg" || lower == L"ms shell dlg 2" || lower == L"ms sans serif" ||
           lower == L"microsoft sans serif" || lower == L"tahoma" || lower == L"segoe ui";
}

// Gathers the images of one icon into a single QIcon, which picks a fitting size when it is drawn.
// Images that cannot be decoded are left out, so bad data ends in an empty icon.
QIcon iconFromIco(const unsigned char* data, size_t size) {
    // The resource tables are static, so the bytes can be read in place.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QIcon icon;
    // imageCount may be 0 when the reader cannot tell; one read is still tried then.
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        // The reader starts at the first image, so only later ones need a jump. A failed jump
        // keeps the images read so far.
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QFont dialogFont(const std::wstring& face, int pointSize, int weight) {
    QFont font;
    if (isShellDialogFace(face)) {
        // This font brings the desktop's own size, weight and slant. The setters below replace
        // them, so they must come after this choice.
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else {
        font = QFont(toQString(face));
        font.setStyleHint(QFont::SansSerif);
    }
    // Qt refuses a point size of 0 or less, so 8 stands in for it.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    // Template weights are the CSS-like 100..900 scale that Qt 6 uses too; 0 is the default.
    font.setWeight(weight > 0 ? static_cast<QFont::Weight>(std::clamp(weight, 100, 900)) : QFont::Normal);
    font.setItalic(false);
    return font;
}

void baseUnitsOf(const QFont& font, int& cx, int& cy) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds width / 52 to the nearest whole number without floating point. A width of 338, an
    // average of 6.5, gives 338 / 26 = 13, then 14 / 2 = 7; a width of 325 gives 12, then 13 / 2 =
    // 6.
    cx = (width / 26 + 1) / 2;
    cy = metrics.height();
}

QPixmap bitmapPixmap(WORD id) {
    const res::Blob* blob = user32::bitmapBlob(id);
    QPixmap pixmap;
    // The pixmap stays null both when there is no such bitmap and when its bytes do not load.
    if (blob != nullptr) pixmap.loadFromData(blob->data, static_cast<uint>(blob->size), "BMP");
    return pixmap;
}

QIcon iconOf(HICON icon) {
    const res::Blob* blob = user32::iconBlob(icon);
    return blob != nullptr ? iconFromIco(blob->data, blob->size) : QIcon();
}

// Takes its icon straight from the program's resources, so unlike iconOf it needs no HICON.
QIcon programIcon() {
    const res::Blob* first = res::programResources().firstIconGroup();
    return first != nullptr ? iconFromIco(first->data, first->size) : QIcon();
}

}  // namespace view::qt
