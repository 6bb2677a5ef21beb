// genart: draws the program's pictures, the 440 x 103 banner (banner.bmp), the two-image icon
// (quintarrow.ico) and the verdict marks (match.ico, differ.ico, sealed.ico, at 16 and 32 pixels), with a
// small pixel font of its own; and, for the Linux desktop, the icon in the hicolor theme's sizes
// (PNG) and as SVG, and the banner at twice its size for the view at a display scale of 2.
// Usage: genart <resources dir> <data dir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Channels run nominally from 0 to 1, and nothing clamps them until channel() turns them into
// bytes.
struct Rgb {
    double r, g, b;
};

// t = 0 gives a and t = 1 gives b. t is not clamped here, so a value outside that range
// extrapolates past the two colours.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

uint8_t channel(double v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0)); }

// Colour and opacity sit in two parallel row-major arrays, and the colour is not premultiplied.
// Pixels start black and opaque, which suits the banner; the icon pictures first set every alpha
// to 0. at() and alpha() do no bounds check, so callers must stay inside the canvas, while blend()
// accepts any coordinates.
class Canvas {
public:
    // alpha_ takes its size from px_, which works because px_ is declared first and members are
    // initialised in declaration order.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgb{0, 0, 0}), alpha_(px_.size(), 1.0) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgb& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    Rgb at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    double& alpha(int x, int y) { return alpha_[static_cast<size_t>(y) * w_ + x]; }
    double alpha(int x, int y) const { return alpha_[static_cast<size_t>(y) * w_ + x]; }
    // Pixels off the canvas are dropped silently, so strokes may run past the edges without
    // clipping of their own. Opacity builds up and never passes 1: painting 0.5 over an alpha of
    // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, and an opaque pixel stays opaque.
    void blend(int x, int y, Rgb c, double a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        a = clamp01(a);
        at(x, y) = mix(at(x, y), c, a);
        alpha(x, y) = alpha(x, y) + (1 - alpha(x, y)) * a;
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
    std::vector<double> alpha_;
};

// Distance from p to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // The projection of p along a-b, as a fraction of its length. A segment of zero length would
    // divide by zero, so it counts as the point a.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    // Beyond either end the nearest point is the end itself, which is what gives strokes their
    // round caps.
    t = std::clamp(t, 0.0, 1.0);
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// An antialiased stroke of the given width; `fade` dims it towards its start, like a streak of light.
void stroke(Canvas& c, double ax, double ay, double bx, double by, double width, Rgb colour, double strength,
            bool fade) {
    // The box to visit reaches width + 1 beyond the ends, more than the width / 2 + 0.5 at which
    // the coverage falls to 0, so no edge is cut off.
    const int x0 = static_cast<int>(std::floor(std::min(ax, bx) - width - 1));
    const int x1 = static_cast<int>(std::ceil(std::max(ax, bx) + width + 1));
    const int y0 = static_cast<int>(std::floor(std::min(ay, by) - width - 1));
    const int y1 = static_cast<int>(std::ceil(std::max(ay, by) + width + 1));
    const double len = std::hypot(bx - ax, by - ay);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distances are taken from the middle of the pixel, not from its corner.
            const double px = x + 0.5, py = y + 0.5;
            const double d = segmentDistance(px, py, ax, ay, bx, by);
            // The edge is a ramp one pixel wide. With a width of 2, a pixel 0.5 or less from the
            // line is full, one at 1.0 gets half and one at 1.5 gets nothing.
            double a = clamp01(width / 2 + 0.5 - d);
            // The factor is how far along the segment the pixel lies: 0 at a, 0.5 halfway, 1 at b
            // and past it. The test on len avoids 0 / 0 when both ends coincide.
            if (fade && len > 0) a *= clamp01(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / (len * len));
            c.blend(x, y, colour, a * strength);
        }
}

// A streak ending in an arrowhead at b.
void arrow(Canvas& c, double ax, double ay, double bx, double by, double width, Rgb colour, double strength) {
    // Only the shaft fades. The two barbs are drawn at full strength from the tip, where the shaft
    // has reached its own full strength.
    stroke(c, ax, ay, bx, by, width, colour, strength, true);
    const double angle = std::atan2(by - ay, bx - ax);
    const double head = width * 4.5;
    for (double side : {-1.0, 1.0}) {
        // 2.55 radians is about 146 degrees from the direction of flight, so each barb points
        // backwards, some 34 degrees off the shaft, one on either side.
        const double a = angle + side * 2.55;
        stroke(c, bx, by, bx + std::cos(a) * head, by + std::sin(a) * head, width, colour, strength, false);
    }
}

// A 5 x 7 pixel font holding just the letters of the product name.
struct Glyph {
    char ch;
    // All seven rows of a glyph must have the same length: glyphWidth() measures only the first,
    // while drawText() reads each row up to its terminator. Widths differ between letters, from 1
    // for 'i' to 5 for 'Q'.
    std::array<const char*, 7> rows;
};

const Glyph kFont[] = {
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'i', {"#", ".", "#", "#", "#", "#", "#"}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'t', {".#..", ".#..", "###.", ".#..", ".#..", ".#.#", "..#."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#..."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
};

// A character without a glyph ends the program with status 1, so a change of the drawn name that
// needs new letters cannot pass unnoticed. The reference points into kFont and stays valid.
const Glyph& glyph(char ch) {
    for (const Glyph& g : kFont)
        if (g.ch == ch) return g;
    std::cerr << "genart: no glyph for '" << ch << "'\n";
    std::exit(1);
}

int glyphWidth(const Glyph& g) { return static_cast<int>(std::string(g.rows[0]).size()); }

// Each letter takes its width plus one empty column, and the gap after the last is taken off
// again. "Quintarrow" has 43 columns of letters and 9 gaps, so 52 at scale 1 and 364 at scale 7.
// The text must not be empty, for which the result would be -scale.
int textWidth(const std::string& text, int scale) {
    int w = 0;
    for (char ch : text) w += (glyphWidth(glyph(ch)) + 1) * scale;
    return w - scale;
}

// Draws text as solid pixel letters, each font pixel a scale x scale block, shaded from top to
// bottom and antialiased by 4 x 4 supersampling; a soft shadow first so the letters stand off the art.
// k is the picture's own scale (2 for the double-size banner): the shadow and the relief scale with it.
void drawText(Canvas& c, const std::string& text, int left, int top, int scale, Rgb topColour, Rgb bottomColour,
              int k) {
    const int cols = textWidth(text, 1);
    // The whole text is first laid out at one cell per font pixel, so the sampling below needs
    // only a lookup and no knowledge of single letters.
    std::vector<bool> grid(static_cast<size_t>(cols) * 7, false);
    int x0 = 0;
    for (char ch : text) {
        const Glyph& g = glyph(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; g.rows[row][col] != '\0'; ++col)
                if (g.rows[row][col] == '#') grid[static_cast<size_t>(row) * cols + x0 + col] = true;
        x0 += glyphWidth(g) + 1;
    }
    // Takes a point in picture pixels measured from the text's top left corner. Negative values
    // are refused before the cast, which rounds towards zero and would otherwise put -0.5 in the
    // first column or row.
    auto filled = [&](double x, double y) {
        if (x < 0 || y < 0) return false;
        const int col = static_cast<int>(x / scale), row = static_cast<int>(y / scale);
        return col < cols && row < 7 && grid[static_cast<size_t>(row) * cols + col];
    };
    // The share of a pixel's 16 sample points that fall on a letter, with the letters moved right
    // by dx and down by dy.
    auto coverage = [&](int px, int py, double dx, double dy) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx)
                if (filled(px - left - dx + (sx + 0.5) / 4, py - top - dy + (sy + 0.5) / 4)) ++hits;
        return hits / 16.0;
    };
    const int w = cols * scale, h = 7 * scale;
    // The shadow falls at most 4 * k to the right and down, so the margin of 6 * k holds all of
    // it.
    for (int py = top - 2 * k; py < top + h + 6 * k; ++py)
        for (int px = left - 2 * k; px < left + w + 6 * k; ++px) {
            double shadow = 0;
            // Four copies of the letters, each a step further off and weaker: 0.19, 0.16, 0.13 and
            // 0.10. Where all four overlap the shadow reaches an opacity of 0.58.
            for (int j = 1; j <= 4; ++j) shadow += coverage(px, py, j * k, j * k) * (0.22 - j * 0.03);
            c.blend(px, py, Rgb{0, 0, 0.02}, shadow);
        }
    for (int py = top; py < top + h; ++py)
        for (int px = left; px < left + w; ++px) {
            // The position and the scale are whole numbers, so block edges fall on pixel edges and
            // the coverage here comes out as either 0 or 1.
            const double a = coverage(px, py, 0, 0);
            if (a <= 0) continue;
            // A lighter top edge on every font pixel gives the blocks a little relief.
            const double t = (py - top) / static_cast<double>(h);
            Rgb col = mix(topColour, bottomColour, t);
            // Lightens the first k pixel rows of a block, but only if the block above is empty.
            // The second test samples half a pixel above the block's top: at scale 7, row 14
            // starts block 2 and samples 13.5, inside block 1. For the text's top row the sample
            // is negative, which counts as empty, so that edge is lit.
            if ((py - top) % scale < k && !filled(px - left + 0.5, py - top - (py - top) % scale - 0.5))
                col = mix(col, Rgb{1, 1, 1}, 0.6);
            c.blend(px, py, col, a);
        }
}

// Writes the low 16 bits, low byte first, as the BMP and ICO formats want: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Shared by the BMP file and the icon images. The height is written as given, so icon callers pass
// twice the picture's height to count the mask too. A positive height means rows stored bottom-up,
// the order in which the callers write them.
void bitmapInfoHeader(std::vector<uint8_t>& b, int width, int height, unsigned bits, uint32_t imageSize,
                      int32_t pelsPerMetre) {
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);  // BI_RGB
    put32(b, imageSize);
    put32(b, static_cast<uint32_t>(pelsPerMetre));
    put32(b, static_cast<uint32_t>(pelsPerMetre));
    // Zero colours used means the full count for the bit depth, so a 4-bit image must bring 16
    // palette entries and an 8-bit one 256.
    put32(b, 0);
    put32(b, 0);
}

// The banner at k times its 440 x 103 pixels; every place is given at 1x and scaled, so that k = 1
// draws the resource's banner exactly.
Canvas banner(int k) {
    const int w = 440, h = 103;
    Canvas c(w * k, h * k);
    const Rgb deepBlue{0.03, 0.12, 0.38}, midnight{0.01, 0.03, 0.12}, black{0, 0, 0.01};
    for (int py = 0; py < h * k; ++py)
        for (int px = 0; px < w * k; ++px) {
            // The middle of the pixel in 1x units.
            const double x = (px + 0.5) / k - 0.5, y = (py + 0.5) / k - 0.5;
            // Runs along a slanted line from about 0 at the top left to about 1 at the bottom
            // right. Midnight is reached at the middle, and the second half goes on to black.
            const double t = (x + 0.35 * y) / (w + 0.35 * h);
            Rgb col = t < 0.5 ? mix(deepBlue, midnight, t * 2) : mix(midnight, black, (t - 0.5) * 2);
            // A faint glow behind where the name stands.
            const double gx = (x - 210.0) / 190.0, gy = (y - 50.0) / 60.0;
            // The glow is strongest, 0.35, at (210, 50) and fades as a bell curve: 190 units to
            // the side the factor is exp(-2.2), about 0.11.
            col = mix(col, Rgb{0.10, 0.25, 0.55}, 0.35 * std::exp(-(gx * gx + gy * gy) * 2.2));
            // The background is stored directly, not blended, so alpha keeps its initial 1 and the
            // finished banner is opaque throughout.
            c.at(px, py) = col;
        }
    // Streaks of light flying up and to the right, each ending in an arrowhead.
    const Rgb cyan{0.35, 0.80, 1.0}, pale{0.70, 0.85, 1.0}, violet{0.55, 0.50, 1.0};
    auto streak = [&](double ax, double ay, double bx, double by, double width, Rgb colour, double strength) {
        arrow(c, ax * k, ay * k, bx * k, by * k, width * k, colour, strength);
    };
    // All five streaks start below the bottom edge, and this one also left of the canvas, so they
    // seem to fly in from outside. blend() drops the parts that do not fit.
    streak(-20, 110, 120, 22, 2.0, cyan, 0.55);
    streak(40, 118, 175, 40, 1.4, pale, 0.35);
    streak(250, 125, 395, 18, 2.2, violet, 0.45);
    streak(310, 120, 428, 58, 1.3, cyan, 0.40);
    streak(150, 130, 232, 86, 1.1, pale, 0.25);
    // A few points of light.
    const int stars[][2] = {{28, 14}, {75, 60}, {130, 88}, {198, 10}, {262, 92}, {318, 12}, {372, 84}, {414, 30},
                            {96, 30}, {352, 44}, {236, 40}, {18, 82}};
    // Each star a k x k block with a softer one on each side.
    auto dot = [&](int x, int y, double a) {
        for (int dy = 0; dy < k; ++dy)
            for (int dx = 0; dx < k; ++dx) c.blend(x * k + dx, y * k + dy, pale, a);
    };
    for (const auto& s : stars) {
        dot(s[0], s[1], 0.8);
        dot(s[0] + 1, s[1], 0.3);
        dot(s[0] - 1, s[1], 0.3);
        dot(s[0], s[1] + 1, 0.3);
        dot(s[0], s[1] - 1, 0.3);
    }
    const std::string name = "Quintarrow";
    const int scale = 7 * k;
    // At k = 1 this gives left = (440 - 364) / 2 = 38 and top = (103 - 49) / 2 - 2 = 25. At k = 2
    // it gives 76 and 50, exactly double, so both banners have the same layout.
    const int left = (w * k - textWidth(name, scale)) / 2;
    const int top = (h * k - 7 * scale) / 2 - 2 * k;
    drawText(c, name, left, top, scale, Rgb{1.0, 1.0, 1.0}, Rgb{0.72, 0.86, 1.0}, k);
    // A thin rule under the name.
    const int rule = top + 7 * scale + 8 * k;
    stroke(c, left, rule, left + textWidth(name, scale), rule, 1.0 * k, cyan, 0.6, false);
    return c;
}

std::vector<uint8_t> bmpFile(const Canvas& c) {
    const int w = c.width(), h = c.height();
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and fill 16. The
    // 440-pixel banner needs 1320, which is already a multiple.
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, 14 + 40 + imageSize);
    put16(b, 0);
    put16(b, 0);
    // Where the pixels begin: after the 14-byte file header and the 40-byte info header, as a
    // 24-bit image has no palette.
    put32(b, 14 + 40);
    // 3780 pixels per metre is about 96 per inch.
    bitmapInfoHeader(b, w, h, 24, imageSize, 3780);
    for (int y = h - 1; y >= 0; --y) {  // rows bottom-up
        uint32_t n = 0;
        for (int x = 0; x < w; ++x, n += 3) {
            const Rgb p = c.at(x, y);
            // The format stores blue first, then green and red.
            b.push_back(channel(p.b));
            b.push_back(channel(p.g));
            b.push_back(channel(p.r));
        }
        // n has counted the bytes of colour written, so this adds just the padding that rowBytes
        // allows for.
        for (; n < rowBytes; ++n) b.push_back(0);
    }
    return b;
}

// The icon's picture: a light arrow flying up and right across a dark blue disc, with transparency
// outside the disc; n pixels square, drawn from its 32-pixel design.
Canvas iconPicture(int n) {
    const double k = n / 32.0;
    Canvas c(n, n);
    // The canvas starts opaque, so it must be cleared before the disc is drawn or the corners
    // would stay solid black.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) c.alpha(x, y) = 0;
    const Rgb rim{0.45, 0.75, 1.0}, deep{0.02, 0.10, 0.40}, dark{0.0, 0.02, 0.15};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int hits = 0;
            for (int s = 0; s < 16; ++s) {
                // Sixteen sample points per pixel, in a 4 x 4 grid, turned back into design units
                // with the disc's centre at 0. Their share inside the radius becomes the alpha,
                // which smooths the outer edge at each size.
                const double px = (x + (s % 4 + 0.5) / 4) / k - 16, py = (y + (s / 4 + 0.5) / 4) / k - 16;
                if (px * px + py * py <= 15.5 * 15.5) ++hits;
            }
            if (hits == 0) continue;
            const double d = std::hypot((x + 0.5) / k - 16, (y + 0.5) / k - 16);
            // For the 32-pixel icon x + y runs from 0 to 62, so the shading spans the whole
            // square. At larger sizes the sum ends slightly above 62 * k, hence the clamp: 510
            // against 496 at 256 pixels.
            Rgb col = mix(deep, dark, clamp01((x + y) / (62.0 * k)));
            // The rim is the ring from 13.8 to 15.5 design units. iconSvg() repeats these radii,
            // colours and arrow coordinates, so a change to the design must be made in both
            // places.
            if (d > 13.8) col = rim;
            c.at(x, y) = col;
            c.alpha(x, y) = hits / 16.0;
        }
    // Must come after the disc, which overwrites colour and alpha instead of blending.
    arrow(c, 6 * k, 26 * k, 24 * k, 8 * k, 3.2 * k, Rgb{0.95, 0.98, 1.0}, 1.0);
    return c;
}

// A palette for the 4-bit image: transparent black first, then the blues and whites the picture uses.
std::vector<Rgb> palette16() {
    return {{0, 0, 0},          {0.0, 0.02, 0.15},  {0.01, 0.06, 0.28}, {0.02, 0.10, 0.40},
            {0.05, 0.18, 0.50}, {0.15, 0.30, 0.60}, {0.25, 0.45, 0.75}, {0.45, 0.75, 1.0},
            {0.60, 0.80, 1.0},  {0.75, 0.88, 1.0},  {0.88, 0.94, 1.0},  {0.95, 0.98, 1.0},
            {1, 1, 1},          {0.30, 0.60, 0.90}, {0.10, 0.20, 0.35}, {0.50, 0.55, 0.65}};
}

// A palette for the 8-bit image: a 6 x 6 x 6 colour cube, then ramps through the picture's own blues
// so that its shading survives.
std::vector<Rgb> palette256() {
    // 216 cube entries and two ramps of 20 make exactly the 256 an 8-bit image needs. The cube
    // starts with black, so index 0 serves for transparent pixels here as well.
    std::vector<Rgb> p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back({r / 5.0, g / 5.0, b / 5.0});
    const Rgb dark{0.0, 0.02, 0.15}, deep{0.02, 0.10, 0.40}, light{0.95, 0.98, 1.0};
    for (int i = 0; i < 20; ++i) p.push_back(mix(dark, deep, i / 19.0));
    for (int i = 0; i < 20; ++i) p.push_back(mix(deep, light, i / 19.0));
    return p;
}

// Compares squared distances in RGB. On a tie the lower index wins, because only a strictly
// smaller distance replaces the best one.
int nearest(const std::vector<Rgb>& pal, Rgb c) {
    int best = 0;
    double bestD = 1e9;
    for (size_t i = 0; i < pal.size(); ++i) {
        const double dr = pal[i].r - c.r, dg = pal[i].g - c.g, db = pal[i].b - c.b;
        const double d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = static_cast<int>(i);
    }
    return best;
}

// One icon image: BITMAPINFOHEADER with doubled height, palette, XOR bitmap and AND mask, rows bottom-up.
std::vector<uint8_t> iconImage(const Canvas& c, unsigned bits) {
    // Expects bits to be 4 or 8, and a square canvas, as the width serves for the height too.
    const std::vector<Rgb> pal = bits == 4 ? palette16() : palette256();
    const int n = c.width();
    // Both kinds of row are padded to 32 bits. For 32 pixels a colour row takes 16 bytes at 4 bits
    // or 32 at 8 bits, and a mask row takes 4.
    const uint32_t xorRow = ((static_cast<uint32_t>(n) * bits + 31) / 32) * 4;
    const uint32_t andRow = ((static_cast<uint32_t>(n) + 31) / 32) * 4;
    std::vector<uint8_t> b;
    bitmapInfoHeader(b, n, 2 * n, bits, (xorRow + andRow) * static_cast<uint32_t>(n), 0);
    for (const Rgb& p : pal) {
        b.push_back(channel(p.b));
        b.push_back(channel(p.g));
        b.push_back(channel(p.r));
        b.push_back(0);
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(xorRow, 0);
        for (int x = 0; x < n; ++x) {
            // Transparent pixels must be black in the colour bitmap: where the mask bit is set the
            // colour is XORed onto the screen, and only black leaves the background unchanged. The
            // threshold must therefore equal the one used for the mask below.
            const int index = c.alpha(x, y) >= 0.5 ? nearest(pal, c.at(x, y)) : 0;
            // At 4 bits two pixels share a byte, the left one in the high half: index 3 at x = 4
            // puts 0x30 in byte 2, and at x = 5 it puts 0x03 there.
            if (bits == 4) row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
            else row[static_cast<size_t>(x)] = static_cast<uint8_t>(index);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andRow, 0);
        for (int x = 0; x < n; ++x)
            if (c.alpha(x, y) < 0.5) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

std::vector<uint8_t> icoFile(const Canvas& c) {
    // The two arrays go together by index, and the directory below describes the images in this
    // same order.
    const std::vector<uint8_t> images[] = {iconImage(c, 4), iconImage(c, 8)};
    const unsigned bits[] = {4, 8};
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);  // icon
    put16(b, 2);
    // The first image follows the 6-byte header and two 16-byte directory entries, at 38. The
    // 4-bit image takes 40 + 64 + 640 = 744 bytes, so the second starts at 782.
    uint32_t offset = 6 + 16 * 2;
    for (int i = 0; i < 2; ++i) {
        // The size is fixed here and not read from the canvas, so the picture passed in must be 32
        // x 32.
        b.push_back(32);
        b.push_back(32);
        b.push_back(bits[i] == 4 ? 16 : 0);  // colour count; 0 means 256 or more
        b.push_back(0);
        put16(b, 1);
        put16(b, bits[i]);
        put32(b, static_cast<uint32_t>(images[i].size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& img : images) b.insert(b.end(), img.begin(), img.end());
    return b;
}

// The verdict marks: a tick for a match, a cross for a difference, and the tick with a seal for a
// match from a list whose signature is good.
enum class Mark { Match, Differ, Sealed };

// The fraction of pixel (x, y) inside a shape, by 4 x 4 supersampling; `inside` is given the point
// in the 16-pixel design's units.
template <class Inside>
double coverage(int x, int y, double k, Inside inside) {
    int hits = 0;
    for (int s = 0; s < 16; ++s)
        if (inside((x + (s % 4 + 0.5) / 4) / k, (y + (s / 4 + 0.5) / 4) / k)) ++hits;
    return hits / 16.0;
}

// The seal: a gold rosette with a scalloped edge in a dark ring, at the disc's lower right and
// standing out of it, so that the mark's outline differs from the plain tick's as well as its colour.
void seal(Canvas& c, double k) {
    const double cx = 11.9, cy = 11.9;
    const int lobes = 8;
    // The lobes are turned so that a notch, not a point, faces the tick: the ring between them
    // keeps the two apart.
    const double turn = std::acos(-1.0) / lobes;
    auto rosette = [&](double grow) {
        return [=](double x, double y) {
            const double dx = x - cx, dy = y - cy;
            const double r = 3.0 + 0.5 * std::cos(lobes * std::atan2(dy, dx) + turn);
            return std::hypot(dx, dy) <= r + grow;
        };
    };
    const Rgb ring{0.16, 0.10, 0.0}, gold{1.0, 0.80, 0.18}, core{0.86, 0.58, 0.06};
    const int n = c.width();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            c.blend(x, y, ring, coverage(x, y, k, rosette(1.0)));
            c.blend(x, y, gold, coverage(x, y, k, rosette(0)));
            // A ring pressed into its middle, where there are pixels enough for it: at 16 pixels
            // it would only blur the rosette.
            if (k >= 2)
                c.blend(x, y, core, coverage(x, y, k, [=](double px, double py) {
                            const double d = std::hypot(px - cx, py - cy);
                            return d >= 0.7 && d <= 1.2;
                        }));
        }
}

// A verdict mark, n pixels square, drawn from its 16-pixel design: a white tick on a green disc
// for a match, a white cross on a red disc for a difference, transparent around the disc; the
// sealed mark is the match's with the seal over its lower right.
Canvas markPicture(int n, Mark mark) {
    const double k = n / 16.0;
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) c.alpha(x, y) = 0;
    const bool tick = mark != Mark::Differ;
    const Rgb disc = tick ? Rgb{0.13, 0.55, 0.22} : Rgb{0.80, 0.15, 0.13};
    const Rgb white{1, 1, 1};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double a = coverage(x, y, k, [](double px, double py) {
                return (px - 8) * (px - 8) + (py - 8) * (py - 8) <= 7.6 * 7.6;
            });
            if (a == 0) continue;
            c.at(x, y) = disc;
            c.alpha(x, y) = a;
        }
    if (tick) {
        stroke(c, 4.2 * k, 8.3 * k, 6.9 * k, 11.0 * k, 2.0 * k, white, 1.0, false);
        stroke(c, 6.9 * k, 11.0 * k, 11.9 * k, 5.2 * k, 2.0 * k, white, 1.0, false);
    } else {
        stroke(c, 5.0 * k, 5.0 * k, 11.0 * k, 11.0 * k, 2.0 * k, white, 1.0, false);
        stroke(c, 11.0 * k, 5.0 * k, 5.0 * k, 11.0 * k, 2.0 * k, white, 1.0, false);
    }
    if (mark == Mark::Sealed) seal(c, k);
    return c;
}

// One 32-bit icon image: BITMAPINFOHEADER with doubled height, the colours with their alpha
// (not premultiplied), then the AND mask for systems that draw without alpha; rows bottom-up.
std::vector<uint8_t> iconImage32(const Canvas& c) {
    const int n = c.width();
    const uint32_t andRow = ((static_cast<uint32_t>(n) + 31) / 32) * 4;
    std::vector<uint8_t> b;
    // Rows of 4-byte pixels need no padding. For 16 pixels the data is (64 + 4) * 16 = 1088 bytes.
    bitmapInfoHeader(b, n, 2 * n, 32, (static_cast<uint32_t>(n) * 4 + andRow) * static_cast<uint32_t>(n), 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) {
            const double a = c.alpha(x, y);
            const Rgb p = c.at(x, y);
            // Fully transparent pixels get zero colour, whatever the canvas holds there.
            b.push_back(a > 0 ? channel(p.b) : 0);
            b.push_back(a > 0 ? channel(p.g) : 0);
            b.push_back(a > 0 ? channel(p.r) : 0);
            b.push_back(channel(a));
        }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andRow, 0);
        for (int x = 0; x < n; ++x)
            if (c.alpha(x, y) < 0.5) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// A mark's icon: the 16-pixel picture for a display at 96 dots per inch and the 32-pixel one for
// twice that.
std::vector<uint8_t> markIcoFile(Mark mark) {
    const std::vector<uint8_t> images[] = {iconImage32(markPicture(16, mark)), iconImage32(markPicture(32, mark))};
    const int sizes[] = {16, 32};
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);  // icon
    put16(b, 2);
    uint32_t offset = 6 + 16 * 2;
    for (int i = 0; i < 2; ++i) {
        b.push_back(static_cast<uint8_t>(sizes[i]));
        b.push_back(static_cast<uint8_t>(sizes[i]));
        b.push_back(0);  // no palette
        b.push_back(0);
        put16(b, 1);
        put16(b, 32);
        put32(b, static_cast<uint32_t>(images[i].size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& img : images) b.insert(b.end(), img.begin(), img.end());
    return b;
}

// ---- PNG: rows filtered by Paeth's predictor, deflated with the fixed Huffman codes and matches
// found through a hash of the next three bytes.

class BitWriter {
public:
    // Each bit goes to the lowest free place of the current byte, and a full byte is passed on at
    // once. For deflate's numbers: headers, extra bits and the like.
    void bits(uint32_t value, int count) {  // least significant bit first
        for (int i = 0; i < count; ++i) {
            acc_ |= ((value >> i) & 1u) << used_;
            if (++used_ == 8) flush();
        }
    }
    // Sends the code bit by bit from the top, which reverses it within the byte: the 8-bit code
    // 0x30 written at a byte boundary gives 0x0C.
    void huffman(uint32_t code, int length) {  // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) bits((code >> i) & 1u, 1);
    }
    // The unused high bits of the last byte stay zero. The buffer is moved out, so the writer is
    // finished after this call.
    std::vector<uint8_t> finish() {
        if (used_ > 0) flush();
        return std::move(out_);
    }

private:
    void flush() {
        out_.push_back(static_cast<uint8_t>(acc_));
        acc_ = 0;
        used_ = 0;
    }
    std::vector<uint8_t> out_;
    uint32_t acc_ = 0;
    // Between calls this is 0 to 7, since bits() flushes as soon as it reaches 8.
    int used_ = 0;
};

// Writes any symbol of the fixed code: 0 to 255 are bytes, 256 ends the block and higher ones are
// match lengths. The code's length depends on the range: 143 takes 8 bits, 144 takes 9, 256 is
// seven zero bits and 280 is 0xC0 in 8 bits.
void literal(BitWriter& w, unsigned v) {
    if (v < 144) w.huffman(0x30 + v, 8);
    else if (v < 256) w.huffman(0x190 + v - 144, 9);
    else if (v < 280) w.huffman(v - 256, 7);
    else w.huffman(0xC0 + v - 280, 8);
}

void match(BitWriter& w, unsigned length, unsigned distance) {
    static const unsigned lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const unsigned distBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Finds the last base not above the value and sends the rest as extra bits. Length 20 gives
    // base 19, so symbol 269 with 1 in 2 bits; distance 100 gives base 97, so code 13 with 3 in 5
    // bits. The scans have no lower stop, so length must be at least 3 and distance at least 1.
    // The upper limits are 258 and 32768.
    int l = 28;
    while (lengthBase[l] > length) --l;
    literal(w, 257 + static_cast<unsigned>(l));
    w.bits(length - lengthBase[l], lengthExtra[l]);
    int d = 29;
    while (distBase[d] > distance) --d;
    w.huffman(static_cast<uint32_t>(d), 5);
    w.bits(distance - distBase[d], distExtra[d]);
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& in) {
    BitWriter w;
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed Huffman codes
    const size_t window = 32768, maxChain = 64;
    // head holds the latest position for each hash, and prev links each position to the one before
    // it with the same hash; -1 ends a chain. The size of head must match the 15 bits that
    // hashAt() keeps.
    std::vector<int64_t> head(1 << 15, -1), prev(in.size(), -1);
    auto hashAt = [&](size_t i) { return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & 0x7FFF; };
    size_t i = 0;
    while (i < in.size()) {
        size_t bestLength = 0, bestDistance = 0;
        // The hash reads three bytes, so the last two positions are not looked up and go out as
        // literals unless an earlier match covers them.
        if (i + 2 < in.size()) {
            const unsigned h = hashAt(i);
            int64_t candidate = head[h];
            // The chain runs from the newest position to the oldest, so distances only grow and
            // the search can stop at the first one outside the window. maxChain bounds the work on
            // repetitive data.
            for (size_t chain = 0; candidate >= 0 && i - static_cast<size_t>(candidate) <= window && chain < maxChain;
                 ++chain, candidate = prev[static_cast<size_t>(candidate)]) {
                const size_t from = static_cast<size_t>(candidate);
                // Different bytes can share a hash, so the match is always counted from its first
                // byte. It may run on past i into the bytes being coded: ten equal bytes become
                // one literal and a match of length 9 at distance 1.
                size_t n = 0;
                while (n < 258 && i + n < in.size() && in[from + n] == in[i + n]) ++n;
                // Only a longer match replaces the best, so among equal lengths the nearest is
                // kept, which needs no more extra bits.
                if (n > bestLength) bestLength = n, bestDistance = i - from;
            }
        }
        const size_t step = bestLength >= 3 ? bestLength : 1;
        if (bestLength >= 3) match(w, static_cast<unsigned>(bestLength), static_cast<unsigned>(bestDistance));
        else literal(w, in[i]);
        // Every position stepped over is entered, also those inside a match, so later matches can
        // start there. This has to follow the search, or position i would find itself at distance
        // 0.
        for (size_t j = i; j < i + step; ++j)
            if (j + 2 < in.size()) {
                const unsigned h = hashAt(j);
                prev[j] = head[h];
                head[h] = static_cast<int64_t>(j);
            }
        i += step;
    }
    // Needed even for empty input, as the decoder reads on until it meets this symbol.
    literal(w, 256);  // end of block
    return w.finish();
}

uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
    // Built once, on the first call: entry n is the effect of shifting the byte n through the
    // polynomial.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and again on return lets an earlier result be passed in as crc to
    // continue over more data.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG and the zlib checksum store numbers high byte first, the opposite of put32().
void putBig32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length counts the body alone, while the checksum covers the type and the body; start is
// therefore taken after the length is written. type must have four characters.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    putBig32(png, static_cast<uint32_t>(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    putBig32(png, crc32(png.data() + start, png.size() - start));
}

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours, taking whichever is
// closest to a + b - c. With 10, 20 and 12 the estimate is 18, so b wins. Ties go to a, then b; a
// decoder uses the same order, so it must not change.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

std::vector<uint8_t> pngFile(const Canvas& c, bool withAlpha) {
    const int w = c.width(), h = c.height(), channels = withAlpha ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(w) * channels;
    std::vector<uint8_t> raw(rowBytes * h), filtered;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &raw[y * rowBytes + static_cast<size_t>(x) * channels];
            const Rgb px = c.at(x, y);
            p[0] = channel(px.r);
            p[1] = channel(px.g);
            p[2] = channel(px.b);
            if (withAlpha) p[3] = channel(c.alpha(x, y));
        }
    for (int y = 0; y < h; ++y) {
        filtered.push_back(4);  // Paeth
        for (size_t i = 0; i < rowBytes; ++i) {
            // Neighbours are the same channel of the next pixel to the left, hence the step of
            // channels bytes. Those outside the picture count as 0.
            const int a = i >= static_cast<size_t>(channels) ? raw[y * rowBytes + i - channels] : 0;
            const int b = y > 0 ? raw[(y - 1) * rowBytes + i] : 0;
            const int cc = y > 0 && i >= static_cast<size_t>(channels) ? raw[(y - 1) * rowBytes + i - channels] : 0;
            // The prediction uses the raw bytes, which a decoder has already restored by then, not
            // the filtered ones. The difference wraps modulo 256: 5 predicted as 10 is stored as
            // 251.
            filtered.push_back(static_cast<uint8_t>(raw[y * rowBytes + i] - paeth(a, b, cc)));
        }
    }
    // The two-byte zlib header; read as one big-endian number it must be a multiple of 31, and
    // 0x7801 = 31 * 991.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    const std::vector<uint8_t> body = deflate(filtered);
    zlib.insert(zlib.end(), body.begin(), body.end());
    uint32_t s1 = 1, s2 = 0;
    // Adler-32 of the data before compression. s1 must be updated first, as s2 sums its new
    // values. Reducing at each step keeps both below 65521, so they fit the two halves of the
    // word.
    for (uint8_t byte : filtered) s1 = (s1 + byte) % 65521, s2 = (s2 + s1) % 65521;
    putBig32(zlib, (s2 << 16) | s1);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(w));
    putBig32(header, static_cast<uint32_t>(h));
    // Eight bits per channel, then colour type 6 for RGB with alpha or 2 for plain RGB, then the
    // standard compression, filtering and no interlacing.
    header.insert(header.end(), {8, static_cast<uint8_t>(withAlpha ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", {});
    return png;
}

// ---- SVG: the icon's design as shapes: the disc with its shading and rim, the streak that
// brightens towards its head, and the two strokes of the arrowhead.
std::string hex(Rgb c) {
    // Just fits '#', six digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return text;
}

std::string iconSvg() {
    const Rgb rim{0.45, 0.75, 1.0}, deep{0.02, 0.10, 0.40}, dark{0.0, 0.02, 0.15}, light{0.95, 0.98, 1.0};
    // Same design units as in iconPicture(), which the 32 x 32 viewBox lets the file use unscaled.
    const double ax = 6, ay = 26, bx = 24, by = 8, width = 3.2, head = width * 4.5;
    const double angle = std::atan2(by - ay, bx - ax);
    std::string svg;
    char line[256];
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 32 32\">\n";
    svg += "  <defs>\n";
    svg += "    <linearGradient id=\"disc\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">\n";
    svg += "      <stop offset=\"0\" stop-color=\"" + hex(deep) + "\"/>\n";
    svg += "      <stop offset=\"1\" stop-color=\"" + hex(dark) + "\"/>\n";
    svg += "    </linearGradient>\n";
    // The gradient runs in the drawing's own coordinates from the tail to the tip, so it follows
    // the streak. It stands in for the fade that stroke() computes per pixel.
    std::snprintf(line, sizeof line,
                  "    <linearGradient id=\"streak\" gradientUnits=\"userSpaceOnUse\" x1=\"%g\" y1=\"%g\" x2=\"%g\" "
                  "y2=\"%g\">\n",
                  ax, ay, bx, by);
    svg += line;
    svg += "      <stop offset=\"0\" stop-color=\"" + hex(light) + "\" stop-opacity=\"0\"/>\n";
    svg += "      <stop offset=\"1\" stop-color=\"" + hex(light) + "\"/>\n";
    svg += "    </linearGradient>\n";
    svg += "  </defs>\n";
    // The rim is a full circle in the rim colour, and the shaded disc drawn over it leaves a ring
    // 1.7 units wide.
    svg += "  <circle cx=\"16\" cy=\"16\" r=\"15.5\" fill=\"" + hex(rim) + "\"/>\n";
    svg += "  <circle cx=\"16\" cy=\"16\" r=\"13.8\" fill=\"url(#disc)\"/>\n";
    std::snprintf(line, sizeof line,
                  "  <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"url(#streak)\" stroke-width=\"%g\" "
                  "stroke-linecap=\"round\"/>\n",
                  ax, ay, bx, by, width);
    svg += line;
    for (double side : {-1.0, 1.0}) {
        const double a = angle + side * 2.55;
        std::snprintf(line, sizeof line,
                      "  <line x1=\"%g\" y1=\"%g\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"%s\" stroke-width=\"%g\" "
                      "stroke-linecap=\"round\"/>\n",
                      bx, by, bx + std::cos(a) * head, by + std::sin(a) * head, hex(light).c_str(), width);
        svg += line;
    }
    svg += "</svg>\n";
    return svg;
}

// Declared ahead because writeText() uses it.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // An existing file is replaced. The folder must already exist, as opening a stream does not
    // create one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so an error in the last bytes, such as a full
    // disk, is caught as well as a failed open.
    out.close();
    if (!out) {
        std::cerr << "genart: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: genart <resources dir> <data dir>\n";
        return 2;
    }
    const std::string resources = argv[1], data = argv[2];
    if (!writeFile(resources + "/banner.bmp", bmpFile(banner(1)))) return 1;
    if (!writeFile(resources + "/quintarrow.ico", icoFile(iconPicture(32)))) return 1;
    if (!writeFile(resources + "/match.ico", markIcoFile(Mark::Match))) return 1;
    if (!writeFile(resources + "/differ.ico", markIcoFile(Mark::Differ))) return 1;
    if (!writeFile(resources + "/sealed.ico", markIcoFile(Mark::Sealed))) return 1;
    // The hicolor theme's sizes; 64 is also the 32-pixel icon at a display scale of 2.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        if (!writeFile(data + "/icons/" + std::to_string(size) + ".png", pngFile(iconPicture(size), true))) return 1;
    if (!writeText(data + "/icons/scalable.svg", iconSvg())) return 1;
    if (!writeFile(data + "/view/banner@2x.png", pngFile(banner(2), false))) return 1;
    return 0;
}
