// tests/sizes_srgb_vs_linear.cpp - why the sizes are averaged in the stored
// (sRGB) values and not in linear light: prints the measurements and draws
// the picture docs/sizes-srgb-vs-linear.png.
//
//   sizes_srgb_vs_linear.exe [PICTURE.png]
//
// The stored-value sizes are the program's own resampler; the linear-light
// ones an exact area average in doubles, premultiplied in linear light.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/area_resample.h"

#include "imaging/bitmap_utils.h"
#include "imaging/png_writer.h"
#include "model/win32_holders.h"
#include "support/bitmaps.h"
#include "support/shapes.h"
#include "support/test_support.h"

namespace {

// Pictures here are top row first, 32-bit blue, green, red, straight alpha.
struct PICTURE {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

unsigned Channel(uint32_t pixel, int c) { return pixel >> (8 * c) & 0xFF; }

double ToLinear(double v)
{
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double FromLinear(double v)
{
    v = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return 255 * v;
}
unsigned char Byte(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

PICTURE StoredShrink(const PICTURE& p, int n)
{
    PICTURE out{n, n, std::vector<uint32_t>(static_cast<size_t>(n) * n)};
    const AREATARGET target = {out.pixels.data(), n * 4, n, n, 4};
    if (!ResampleArea(p.pixels.data(), p.width * 4, p.width, p.height, &target, 1)) std::printf("resample failed\n");
    return out;
}

// The exact area average with colours premultiplied in linear light.
PICTURE LinearShrink(const PICTURE& p, int n)
{
    static double linear[256];
    for (int v = 0; v < 256; ++v) linear[v] = ToLinear(v);
    PICTURE out{n, n, {}};
    const double sx = static_cast<double>(p.width) / n, sy = static_cast<double>(p.height) / n;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double sum[4] = {0, 0, 0, 0};
            const double x0 = i * sx, x1 = (i + 1) * sx, y0 = j * sy, y1 = (j + 1) * sy;
            for (int y = static_cast<int>(y0); y < p.height && y < y1; ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
                for (int x = static_cast<int>(x0); x < p.width && x < x1; ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x)));
                    const uint32_t q = p.pixels[static_cast<size_t>(y) * p.width + x];
                    const double a = w * Channel(q, 3) / 255;
                    for (int c = 0; c < 3; ++c) sum[c] += a * linear[Channel(q, c)];
                    sum[3] += a;
                }
            }
            const unsigned char alpha = Byte(255 * sum[3] / (sx * sy));
            uint32_t pixel = 0;
            if (alpha)
                for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(Byte(FromLinear(sum[c] / sum[3]))) << (8 * c);
            out.pixels.push_back(pixel | static_cast<uint32_t>(alpha) << 24);
        }
    return out;
}

PICTURE FromSection(HBITMAP section)
{
    PICTURE p;
    p.pixels = ReadPixels32(section, &p.width, &p.height);
    return p;
}

// The picture over an opaque background, blended in stored values as Windows
// draws an icon's alpha.
PICTURE Over(const PICTURE& p, uint32_t background)
{
    PICTURE out = p;
    for (uint32_t& q : out.pixels) {
        const double a = Channel(q, 3) / 255.0;
        uint32_t mixed = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            mixed |= static_cast<uint32_t>(Byte(a * Channel(q, c) + (1 - a) * Channel(background, c))) << (8 * c);
        q = mixed;
    }
    return out;
}

// Root mean square error of premultiplied blue, green, red and alpha (0-255)
// against the shapes' exact coverage over `background` (alpha 0: none).
double ErrorAgainstShapes(const PICTURE& sized, const SHAPES& shapes, int masterSide, uint32_t background)
{
    const int n = sized.width;
    const double scale = static_cast<double>(masterSide) / n;
    double squares = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double area[3];
            ShapeAreas(shapes, x * scale, y * scale, (x + 1) * scale, (y + 1) * scale, area);
            double exact[4] = {0, 0, 0, 0}, covered = 0;
            for (int k = 0; k < 3; ++k) {
                const double coverage = area[k] / (scale * scale);
                covered += coverage;
                for (int c = 0; c < 3; ++c) exact[c] += coverage * Channel(shapes.color[k], c);
            }
            const double backAlpha = Channel(background, 3) / 255.0;
            for (int c = 0; c < 3; ++c) exact[c] += (1 - covered) * backAlpha * Channel(background, c);
            exact[3] = 255 * (covered + (1 - covered) * backAlpha);
            const uint32_t q = sized.pixels[static_cast<size_t>(y) * n + x];
            for (int c = 0; c < 4; ++c) {
                const double premultiplied = c == 3 ? Channel(q, 3) : Channel(q, c) * Channel(q, 3) / 255.0;
                squares += (premultiplied - exact[c]) * (premultiplied - exact[c]);
            }
        }
    return std::sqrt(squares / (4.0 * n * n));
}

// The picture of the README: four quarters of 512 pixels, each a square with
// a margin of transparency: black hatching on white, a white ring on navy, a
// red disc on green, and an orange disc with a black ring on transparency.
// Edges are smoothed by 4 x 4 samples a pixel, blended in stored values.
uint32_t SampleColor(double x, double y, double* alpha)
{
    const int quarter = (x >= 512 ? 1 : 0) + (y >= 512 ? 2 : 0);
    const double qx = std::fmod(x, 512), qy = std::fmod(y, 512);
    const double d = std::hypot(qx - 256, qy - 256);
    *alpha = 1;
    if (quarter == 3) {
        if (d > 200) *alpha = 0;
        return std::fabs(d - 120) < 7 ? 0x000000 : 0xFF8C00;
    }
    if (qx < 40 || qx >= 472 || qy < 40 || qy >= 472) *alpha = 0;
    switch (quarter) {
    case 0: return std::fmod(qx + qy, 48) < 14 ? 0x000000 : 0xFFFFFF;
    case 1: return std::fabs(d - 150) < 10 ? 0xFFFFFF : 0x141E5A;
    default: return d < 140 ? 0xE60000 : 0x00A000;
    }
}

PICTURE MakeComparisonMaster()
{
    PICTURE p{1024, 1024, std::vector<uint32_t>(1024 * 1024)};
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    double a;
                    const uint32_t rgb = SampleColor(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, &a);
                    for (int c = 0; c < 3; ++c) sum[c] += a * Channel(rgb, c);
                    sum[3] += a;
                }
            uint32_t pixel = static_cast<uint32_t>(Byte(255 * sum[3] / 16)) << 24;
            if (sum[3] > 0)
                for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(Byte(sum[c] / sum[3])) << (8 * c);
            p.pixels[static_cast<size_t>(y) * 1024 + x] = pixel;
        }
    return p;
}

// Fine stripes of black and white, 14 of every 48 pixels black: the case
// linear light is made for.
PICTURE MakeStripes()
{
    PICTURE p{1024, 1024, std::vector<uint32_t>(1024 * 1024)};
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) p.pixels[static_cast<size_t>(y) * 1024 + x] = (x + y) % 48 < 14 ? 0xFF000000u : 0xFFFFFFFFu;
    return p;
}

double MeanLight(const PICTURE& p)
{
    double sum = 0;
    for (uint32_t q : p.pixels) sum += 0.0722 * ToLinear(Channel(q, 0)) + 0.7152 * ToLinear(Channel(q, 1)) + 0.2126 * ToLinear(Channel(q, 2));
    return sum / p.pixels.size();
}

// Draws the panels into a 24-bit section: the master, and the two 16 x 16
// sizes enlarged 10 times and at their own size, over a checkerboard.
bool WriteComparison(const std::string& path, const PICTURE& master, const PICTURE& stored, const PICTURE& linear)
{
    const int panel = 160, gap = 20, top = 28, width = 3 * panel + 4 * gap, height = top + panel + gap + 16 + gap;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> canvas(CreateBlankSection(nullptr, width, height, 24, &bits));
    if (!canvas.handle) return false;
    const int stride = (width * 3 + 3) / 4 * 4;
    auto put = [&](int x, int y, unsigned b, unsigned g, unsigned r) {
        unsigned char* p = static_cast<unsigned char*>(bits) + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
        p[0] = static_cast<unsigned char>(b), p[1] = static_cast<unsigned char>(g), p[2] = static_cast<unsigned char>(r);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(x, y, 255, 255, 255);
    // A picture over a checkerboard of 8-pixel squares, `zoom` screen pixels a picture pixel.
    auto draw = [&](const PICTURE& p, int left, int upper, int zoom) {
        for (int y = 0; y < p.height * zoom; ++y)
            for (int x = 0; x < p.width * zoom; ++x) {
                const uint32_t q = p.pixels[static_cast<size_t>(y / zoom) * p.width + x / zoom];
                const double a = Channel(q, 3) / 255.0, back = ((x / 8 + y / 8) & 1) ? 204 : 255;
                put(left + x, upper + y, Byte(a * Channel(q, 0) + (1 - a) * back), Byte(a * Channel(q, 1) + (1 - a) * back),
                    Byte(a * Channel(q, 2) + (1 - a) * back));
            }
    };
    draw(StoredShrink(master, panel), gap, top, 1);
    draw(stored, 2 * gap + panel, top, 10);
    draw(linear, 3 * gap + 2 * panel, top, 10);
    draw(stored, 2 * gap + panel, top + panel + gap, 1);
    draw(linear, 3 * gap + 2 * panel, top + panel + gap, 1);
    GdiFlush();
    {
        ScopedMemoryDC dc(nullptr);
        ScopedSelectObject select(dc.dc, canvas.handle);
        ScopedGdiObject<HFONT> font(CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma"));
        ScopedSelectObject selectFont(dc.dc, font.handle);
        SetBkMode(dc.dc, TRANSPARENT);
        const char* labels[] = {"master, 1024 x 1024", "sRGB values, 16 x 16", "linear light, 16 x 16"};
        for (int i = 0; i < 3; ++i) TextOutA(dc.dc, gap + i * (panel + gap), 8, labels[i], static_cast<int>(strlen(labels[i])));
        const char* actual = "actual size";
        for (int i = 1; i < 3; ++i)
            TextOutA(dc.dc, gap + i * (panel + gap) + 26, top + panel + gap + 2, actual, static_cast<int>(strlen(actual)));
    }
    GdiFlush();
    DataStream png;
    if (!EncodePng(png, canvas.handle)) return false;
    return WriteWholeFile(FromUtf8(path), png.data, png.size);
}

}  // namespace

int main(int argc, char** argv)
{
    const int sides[] = {16, 32, 48};

    // Flat shapes on transparency: the two agree, both near the exact coverage.
    const SHAPES shapes = ShapesFor(1024, 1024);
    ScopedGdiObject<HBITMAP> section(MakeShapesMaster(shapes, 1024, 1024));
    const PICTURE onClear = FromSection(section.handle);
    std::printf("shapes on transparency, RMS error against the exact coverage (16, 32, 48):\n");
    for (bool linear : {false, true}) {
        std::printf("  %-14s", linear ? "linear light" : "stored values");
        for (int n : sides)
            std::printf(" %6.2f", ErrorAgainstShapes(linear ? LinearShrink(onClear, n) : StoredShrink(onClear, n), shapes, 1024, 0));
        std::printf("\n");
    }

    // The same shapes drawn on an opaque background inside the picture, against
    // the exact coverage blended over that background the way Windows blends
    // an icon's alpha over what lies behind it.
    for (uint32_t background : {0xFFFFFFFFu, 0xFF000000u}) {
        const PICTURE opaque = Over(onClear, background);
        std::printf("shapes on %s inside the picture, RMS error against the coverage blended as Windows draws alpha:\n",
                    background == 0xFFFFFFFFu ? "white" : "black");
        for (bool linear : {false, true}) {
            std::printf("  %-14s", linear ? "linear light" : "stored values");
            for (int n : sides)
                std::printf(" %6.2f", ErrorAgainstShapes(linear ? LinearShrink(opaque, n) : StoredShrink(opaque, n), shapes, 1024,
                                                         background));
            std::printf("\n");
        }
    }

    // Fine black and white stripes: the mean light each keeps.
    const PICTURE stripes = MakeStripes();
    std::printf("fine black and white stripes at 16 x 16, mean light (linear, 0-1): master %.3f, stored values %.3f, "
                "linear light %.3f\n",
                MeanLight(stripes), MeanLight(StoredShrink(stripes, 16)), MeanLight(LinearShrink(stripes, 16)));

    if (argc > 1) {
        const PICTURE master = MakeComparisonMaster();
        const bool written = WriteComparison(argv[1], master, StoredShrink(master, 16), LinearShrink(master, 16));
        std::printf("%s %s\n", written ? "wrote" : "could not write", argv[1]);
        return written ? 0 : 1;
    }
    return 0;
}
