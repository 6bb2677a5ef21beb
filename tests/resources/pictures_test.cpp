// The banner and the icon groups are well-formed device-independent bitmaps of the sizes and depths
// the dialogs and the frame window class expect, and Qt's readers, which draw them, accept them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "user32/resfile.h"

namespace {

// Little-endian, put together byte by byte, so p needs no alignment and the host's byte order does
// not matter. Bytes 28 00 give 40.
uint32_t u16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
// Low half first. u16 returns an unsigned 32-bit value, so shifting the high half by 16 cannot
// overflow a signed int.
uint32_t u32(const unsigned char* p) { return u16(p) | (u16(p + 2) << 16); }
// For fields that may be negative, such as a bitmap height: 99 FF FF FF gives -103, which would
// mean rows stored top-down. memcpy carries the bits over unchanged.
int32_t s32(const unsigned char* p) {
    const uint32_t v = u32(p);
    int32_t s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}

TEST(Pictures, BannerIs440By103TrueColourBottomUp) {
    const res::Blob* b = res::programResources().bitmap(MAKEINTRESOURCEW(131 /* IDB_BANNER */));
    ASSERT_NE(b, nullptr);
    // 14 bytes of file header plus 40 of info header. Fatal, because the fixed offsets read below
    // all lie within these 54 bytes.
    ASSERT_GE(b->size, 54u);
    const unsigned char* p = b->data;
    // BITMAPFILEHEADER
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(u32(p + 2), b->size);
    // The pixels start straight after the two headers, with no palette or gap between.
    EXPECT_EQ(u32(p + 10), 54u);
    // BITMAPINFOHEADER
    const unsigned char* h = p + 14;
    EXPECT_EQ(u32(h), 40u);
    EXPECT_EQ(s32(h + 4), 440);
    EXPECT_EQ(s32(h + 8), 103) << "positive height: rows stored bottom-up";
    EXPECT_EQ(u16(h + 12), 1u);
    EXPECT_EQ(u16(h + 14), 24u);
    EXPECT_EQ(u32(h + 16), 0u) << "BI_RGB";
    // Pixels per metre, about 96 to the inch.
    EXPECT_EQ(s32(h + 24), 3780);
    EXPECT_EQ(s32(h + 28), 3780);
    EXPECT_EQ(u32(h + 32), 0u) << "no palette";
    // 54 + 135960 = 136014 bytes, so nothing may follow the last row.
    EXPECT_EQ(b->size, 54u + 1320u * 103u);  // 440 * 3 bytes a row is already a multiple of four

    // Decodes the same bytes with Qt; a null image means its reader refused them.
    const QImage image = QImage::fromData(b->data, static_cast<int>(b->size), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 440);
    EXPECT_EQ(image.height(), 103);
}

TEST(Pictures, IconGroupsHold32By32At4And8BitsWithMasks) {
    const res::Blob* large = res::programResources().iconGroup(MAKEINTRESOURCEW(107 /* IDI_APP_LARGE */));
    const res::Blob* small = res::programResources().iconGroup(MAKEINTRESOURCEW(108 /* IDI_APP_SMALL */));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    // Must come before memcmp, which would read past the shorter block if the sizes differed. Once
    // the two are known to be equal, checking the large group covers both.
    ASSERT_EQ(large->size, small->size);
    EXPECT_EQ(std::memcmp(large->data, small->data, large->size), 0) << "the two groups hold the same pictures";

    const unsigned char* p = large->data;
    // A 6-byte directory header and two 16-byte entries, 38 bytes in all.
    ASSERT_GE(large->size, 6u + 2 * 16u);
    EXPECT_EQ(u16(p), 0u);
    EXPECT_EQ(u16(p + 2), 1u) << "icon, not cursor";
    ASSERT_EQ(u16(p + 4), 2u);
    const unsigned bits[] = {4, 8};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(bits[i]);
        // Entry i starts at 6 + 16 * i, so at bytes 6 and 22.
        const unsigned char* e = p + 6 + 16 * i;
        EXPECT_EQ(e[0], 32);
        EXPECT_EQ(e[1], 32);
        // The colour count is a single byte: 16 fits, 256 does not and is stored as 0.
        EXPECT_EQ(e[2], bits[i] == 4 ? 16 : 0);
        EXPECT_EQ(e[3], 0);
        EXPECT_EQ(u16(e + 4), 1u);
        EXPECT_EQ(u16(e + 6), bits[i]);
        const uint32_t size = u32(e + 8), offset = u32(e + 12);
        const uint32_t colours = 1u << bits[i];
        // Header, palette of 4 bytes a colour, colour rows, then mask rows of 4 bytes. At 4 bits:
        // 40 + 64 + 512 + 128 = 744; at 8 bits: 40 + 1024 + 1024 + 128 = 2216.
        const uint32_t want = 40 + 4 * colours + 32 * (32 * bits[i] / 8) + 32 * 4;
        EXPECT_EQ(size, want);
        // Fatal, because the picture's header is read at this offset next.
        ASSERT_LE(static_cast<size_t>(offset) + size, large->size);
        const unsigned char* h = p + offset;
        EXPECT_EQ(u32(h), 40u);
        EXPECT_EQ(s32(h + 4), 32);
        EXPECT_EQ(s32(h + 8), 64) << "XOR bitmap and AND mask";
        EXPECT_EQ(u16(h + 12), 1u);
        EXPECT_EQ(u16(h + 14), bits[i]);
        EXPECT_EQ(u32(h + 16), 0u) << "BI_RGB";
    }

    QByteArray bytes(reinterpret_cast<const char*>(large->data), static_cast<qsizetype>(large->size));
    // Refers to bytes without copying it, so bytes must outlive the buffer, and the buffer the
    // reader.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ICO");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.imageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.width(), 32);
        EXPECT_EQ(image.height(), 32);
        EXPECT_TRUE(image.hasAlphaChannel()) << "the AND mask makes the corners transparent";
        // Both ends of the mask: the corner is fully transparent, the centre fully opaque.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
    }
    EXPECT_FALSE(QImage::fromData(large->data, static_cast<int>(large->size), "ICO").isNull());
}

// A mark's two images, as Qt's reader draws them: the 16-pixel one first, then the 32-pixel one.
std::vector<QImage> markImages(WORD id) {
    const res::Blob* mark = res::programResources().iconGroup(MAKEINTRESOURCEW(id));
    if (mark == nullptr) return {};
    QByteArray bytes(reinterpret_cast<const char*>(mark->data), static_cast<qsizetype>(mark->size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ICO");
    std::vector<QImage> images;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
        images.push_back(reader.read().convertToFormat(QImage::Format_ARGB32));
    return images;
}

// The verdict marks: a 16-pixel image for the small icon size and a 32-pixel one for twice that,
// 32 bits with alpha, a green disc for a match (also a signed one) and a red one for a difference.
TEST(Pictures, TheMarksHoldA16And32PixelImageInTheirColours) {
    for (WORD id : {WORD(133) /* IDI_MARK_MATCH */, WORD(134) /* IDI_MARK_DIFFER */, WORD(135) /* IDI_MARK_SEALED */}) {
        SCOPED_TRACE(id);
        const std::vector<QImage> images = markImages(id);
        ASSERT_EQ(images.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const QImage& image = images[static_cast<size_t>(i)];
            const int n = 16 << i;
            ASSERT_EQ(image.size(), QSize(n, n));
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent around the disc";
            const QRgb disc = image.pixel(n / 2, n / 8 + 1);  // on the disc, above the tick or cross
            EXPECT_EQ(qAlpha(disc), 255);
            if (id == 134)
                EXPECT_GT(qRed(disc), 2 * qGreen(disc));
            else
                EXPECT_GT(qGreen(disc), 2 * qRed(disc));
        }
    }
}

// The sealed mark is the match's tick, pixel for pixel, outside its lower right, where a gold seal
// in a dark ring stands over the disc's edge: told apart from the plain tick by its outline and in
// grey as well as by its colour.
TEST(Pictures, TheSealedMarkIsTheTickWithASealAtItsLowerRight) {
    const std::vector<QImage> tick = markImages(133 /* IDI_MARK_MATCH */), sealed = markImages(135 /* IDI_MARK_SEALED */);
    ASSERT_EQ(tick.size(), 2u);
    ASSERT_EQ(sealed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const int n = 16 << i;
        SCOPED_TRACE(n);
        ASSERT_EQ(sealed[i].size(), tick[i].size());
        int lowerRightDiffers = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool lowerRight = x >= n * 7 / 16 && y >= n * 7 / 16;
                if (!lowerRight)
                    ASSERT_EQ(sealed[i].pixel(x, y), tick[i].pixel(x, y)) << "at " << x << "," << y;
                else if (sealed[i].pixel(x, y) != tick[i].pixel(x, y))
                    ++lowerRightDiffers;
            }
        EXPECT_GT(lowerRightDiffers, n * n / 8) << "the seal covers much of the lower right";

        // The seal's middle is gold and opaque, and lighter in grey than the disc around it.
        const QRgb middle = sealed[i].pixel(n * 3 / 4 - 1, n * 3 / 4 - 1), disc = sealed[i].pixel(n / 2, n / 8 + 1);
        EXPECT_EQ(qAlpha(middle), 255);
        EXPECT_GT(qRed(middle), 200);
        EXPECT_GT(qGreen(middle), 150);
        EXPECT_LT(qBlue(middle), 100);
        EXPECT_GT(qGray(middle), qGray(disc) + 60);
        // Its dark ring sets it off the disc in grey: going up through it, right of the tick, the
        // grey falls below the disc's before the disc is reached.
        const int x = n * 13 / 16;
        int darkest = 255, y = n * 3 / 4;
        for (; y > n / 4 && sealed[i].pixel(x, y) != disc; --y) darkest = std::min(darkest, qGray(sealed[i].pixel(x, y)));
        EXPECT_GT(y, n / 4) << "the disc is reached above the seal";
        EXPECT_LT(darkest, qGray(disc) - 15);
        // It stands out of the disc: there are opaque pixels where the round tick has none.
        int outside = 0;
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px)
                if (qAlpha(tick[i].pixel(px, py)) == 0 && qAlpha(sealed[i].pixel(px, py)) > 128) ++outside;
        EXPECT_GE(outside, n * n / 64);
    }
}

}  // namespace
