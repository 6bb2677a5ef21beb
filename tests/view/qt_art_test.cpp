// The 2x pictures: the banner and the icon drawn from them at a display scale of 1.5 or more, the
// 1x ones below, and the 1x ones kept, quietly, where a 2x picture is missing or is not one.
// Also run on its own at QT_SCALE_FACTOR=2 (see CMakeLists.txt).
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include "qt_fixture.h"
#include "view/qt_art.h"
#include "view/qt_look.h"

namespace viewtest {
namespace {

using view::qt::bitmapPixmapAt;

HWND bannerOf(HWND dialog) {
    for (HWND h : user32::find(dialog)->children)
        if (const user32::Window* w = user32::find(h); w->kind == user32::Kind::Static && (w->style & SS_TYPEMASK) == SS_BITMAP)
            return h;
    return nullptr;
}

using HiDpi = QtViewTest;

TEST_F(HiDpi, TheBannerAndIconAreDrawnForTheScreensScale) {
    HWND main = createDialog(IDD_MAIN);
    QWidget* top = widget(main);
    ASSERT_NE(top, nullptr);
    const qreal scale = top->devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        ASSERT_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());  // the run at 2 is one
    }
    const bool sharp = scale >= view::qt::kHiDpiScale;

    auto* banner = qobject_cast<QLabel*>(widget(bannerOf(main)));
    ASSERT_NE(banner, nullptr);
    const QPixmap picture = banner->pixmap();
    EXPECT_EQ(picture.devicePixelRatio(), sharp ? 2.0 : 1.0);
    EXPECT_EQ(picture.size(), sharp ? QSize(880, 206) : QSize(440, 103));
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(440, 103));  // the same place in the dialog

    // The icon: the theme's sizes at hand for a sharp title bar and task bar, the module's alone at 1x.
    const QList<QSize> sizes = top->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_EQ(sizes.contains(QSize(64, 64)), sharp);
    EXPECT_EQ(QApplication::windowIcon().availableSizes().contains(QSize(64, 64)), sharp);
}

TEST_F(HiDpi, AMissingOrWrongPictureLeavesThe1xOne) {
    const QPixmap base = view::qt::bitmapPixmap(IDB_BANNER);
    ASSERT_EQ(base.size(), QSize(440, 103));
    const QStringList folders = view::qt::artFolders();

    QTemporaryDir empty, wrongSize, notAPicture;
    ASSERT_TRUE(QDir().mkpath(wrongSize.path() + "/view") && QDir().mkpath(notAPicture.path() + "/view"));
    QImage small(440, 103, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(wrongSize.path() + "/view/banner@2x.png"));
    QFile junk(notAPicture.path() + "/view/banner@2x.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
    junk.close();

    // The installed layout: the banner in share/quintarrow, the icon in the hicolor theme beside it.
    QTemporaryDir installed;
    const QString data = folders.last(), share = installed.path() + "/share";
    ASSERT_TRUE(QDir().mkpath(share + "/quintarrow/view") && QDir().mkpath(share + "/icons/hicolor/64x64/apps"));
    ASSERT_TRUE(QFile::copy(data + "/view/banner@2x.png", share + "/quintarrow/view/banner@2x.png"));
    ASSERT_TRUE(QFile::copy(data + "/icons/64.png", share + "/icons/hicolor/64x64/apps/" + view::program::appId() + ".png"));

    struct Case {
        const char* what;
        QStringList folders;
        qreal scale;
        bool sharp;
    };
    const Case cases[] = {
        {"the data folder at 2", folders, 2.0, true},
        {"the data folder at 1.5", folders, 1.5, true},
        {"the data folder at 1.25", folders, 1.25, false},
        {"no data folder", {}, 2.0, false},
        {"an empty folder", {empty.path()}, 2.0, false},
        {"a picture of the 1x size", {wrongSize.path()}, 2.0, false},
        {"a file that is no picture", {notAPicture.path()}, 2.0, false},
        {"a folder without it before the data folder", QStringList{empty.path()} + folders, 2.0, true},
        {"an installed tree", {share + "/quintarrow"}, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view::qt::setArtFolders(c.folders);
        const QPixmap p = bitmapPixmapAt(IDB_BANNER, c.scale);
        EXPECT_EQ(p.devicePixelRatio(), c.sharp ? 2.0 : 1.0);
        EXPECT_EQ(p.size(), c.sharp ? QSize(880, 206) : QSize(440, 103));
        const QIcon icon = view::qt::iconAt(view::qt::programIcon(), c.scale);
        EXPECT_EQ(icon.availableSizes().contains(QSize(64, 64)), c.sharp);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    }
    view::qt::setArtFolders(folders);
}

}  // namespace
}  // namespace viewtest
