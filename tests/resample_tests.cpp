// tests/resample_tests.cpp - the area resampler (known answers, an exact
// reference, and flat shapes whose coverage is known from their geometry)
// and the sizes command's images (each mode's transparency, depth, mode and
// flags, fitting a picture that isn't square, refusals).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "icon/entry_builders.h"

#include "icon/icon_builder.h"
#include "icon/size_source.h"
#include "icon/sized_images.h"
#include "imaging/area_resample.h"
#include "model/colors.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"
#include "support/bitmaps.h"
#include "support/icon_samples.h"
#include "support/shapes.h"
#include "support/test_support.h"

namespace {

// The colour of the colour table's "Custom..." row in these tests.
constexpr COLORREF kCustom = RGB(0x80, 0x80, 0x80);

// Packs blue into the lowest byte, so on little-endian Windows the bytes lie in memory as blue,
// green, red, alpha, the order of a 32-bit DIB. Bgra(1, 2, 3, 255) is 0xFF030201. The arguments
// aren't masked, so a value above 255 would spill into the next channel.
uint32_t Bgra(unsigned b, unsigned g, unsigned r, unsigned a) { return a << 24 | r << 16 | g << 8 | b; }
// Undoes Bgra: c is 0 for blue, 1 for green, 2 for red and 3 for alpha. The shift binds tighter
// than the &, so the byte is moved down first and then cut out.
unsigned Channel(uint32_t pixel, int c) { return pixel >> (8 * c) & 0xFF; }

// The source shrunk by the resampler into a target of 4 bytes a pixel; rows top first.
std::vector<uint32_t> Shrink(const std::vector<uint32_t>& source, int width, int height, int toWidth, int toHeight)
{
    // The filler makes a pixel that the resampler skips differ from the expected values; a zero
    // fill could pass for a transparent result.
    std::vector<uint32_t> out(static_cast<size_t>(toWidth) * toHeight, 0xDEADBEEF);
    const AREATARGET target = {out.data(), toWidth * 4, toWidth, toHeight, 4};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a vector. After a failure the caller still gets its buffer, and its own
    // comparison runs on it.
    EXPECT_TRUE(ResampleArea(source.data(), width * 4, width, height, &target, 1));
    return out;
}

// The exact area average in doubles: blue, green, red (straight) and alpha, unrounded.
struct EXACTPIXEL {
    // Indexed as in Channel(): 0 blue, 1 green, 2 red, 3 alpha.
    double channel[4];
};
// The slow reference for Shrink: for each output pixel it visits every source pixel under it and
// weights it by the area they share. It works straight from the definition, with no running sums,
// so it shares no arithmetic shortcuts with the code it checks.
std::vector<EXACTPIXEL> ExactShrink(const std::vector<uint32_t>& source, int width, int height, int toWidth,
                                    int toHeight)
{
    std::vector<EXACTPIXEL> out;
    // Source pixels per output pixel on each axis. Output pixel i covers i * sx to (i + 1) * sx;
    // at 3 to 2, sx is 1.5 and the two ranges are 0 to 1.5 and 1.5 to 3.
    const double sx = static_cast<double>(width) / toWidth, sy = static_cast<double>(height) / toHeight;
    for (int j = 0; j < toHeight; ++j)
        for (int i = 0; i < toWidth; ++i) {
            double sum[4] = {0, 0, 0, 0};
            const double x0 = i * sx, x1 = (i + 1) * sx, y0 = j * sy, y1 = (j + 1) * sy;
            // Starts at the source row that holds y0, which may be only partly covered. The test
            // against height is needed besides the one against y1, as rounding in (j + 1) * sy may
            // leave y1 a hair above the last row's end.
            for (int y = static_cast<int>(y0); y < height && y < y1; ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
                for (int x = static_cast<int>(x0); x < width && x < x1; ++x) {
                    // The shared area is the overlap in height times the overlap in width. At 3 to
                    // 2 in one row, output pixel 0 takes source pixel 0 with weight 1 and pixel 1
                    // with weight 0.5.
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x)));
                    const uint32_t p = source[static_cast<size_t>(y) * width + x];
                    const double a = Channel(p, 3);
                    // Colours are summed multiplied by their alpha, so a fully transparent pixel
                    // adds nothing, whatever colour it holds.
                    for (int c = 0; c < 3; ++c) sum[c] += w * a * Channel(p, c);
                    sum[3] += w * a;
                }
            }
            EXACTPIXEL e;
            // Dividing by the summed alpha weight turns the premultiplied sum back into a straight
            // colour. Where everything underneath is transparent that sum is 0, and the colour is
            // set to 0 instead of dividing by it.
            for (int c = 0; c < 3; ++c) e.channel[c] = sum[3] > 0 ? sum[c] / sum[3] : 0;
            // Alpha is divided by the whole area of the output pixel, not by the opaque part, so
            // transparent pixels do lower it.
            e.channel[3] = sum[3] / (sx * sy);
            out.push_back(e);
        }
    return out;
}

// Each byte is the exact value rounded to nearest (either way at a tie);
// pixels whose alpha rounds to 0 are 0 throughout. Reports the first pixel that isn't.
void ExpectRoundedExact(const std::vector<uint32_t>& ours, const std::vector<EXACTPIXEL>& exact, const std::string& what)
{
    // ASSERT leaves this function on a mismatch, which keeps the loop from indexing past the end
    // of the shorter vector.
    ASSERT_EQ(ours.size(), exact.size());
    for (size_t k = 0; k < ours.size(); ++k) {
        bool good = true;
        // The 1e-6 absorbs the rounding error of the doubles around a tie. A pixel with alpha 0 is
        // held to two things: its exact alpha is at most a half, and its colour bytes are 0 too.
        if (Channel(ours[k], 3) == 0)
            good = exact[k].channel[3] <= 0.5 + 1e-6 && ours[k] == 0;
        else
            for (int c = 0; c < 4; ++c) good = good && std::fabs(Channel(ours[k], c) - exact[k].channel[c]) <= 0.5 + 1e-6;
        if (good) continue;
        ADD_FAILURE() << what << " pixel " << k << ": " << std::hex << ours[k] << std::dec << " for " << exact[k].channel[0]
                      << ", " << exact[k].channel[1] << ", " << exact[k].channel[2] << ", " << exact[k].channel[3];
        // One report per picture is enough; a systematic error would otherwise print a line for
        // nearly every pixel.
        return;
    }
}

TEST(AreaResample, KnownAverages)
{
    // 2 x 2 to 1: the mean of each channel, rounded to nearest.
    const std::vector<uint32_t> square = {Bgra(10, 0, 255, 255), Bgra(20, 0, 255, 255), Bgra(30, 0, 255, 255),
                                          Bgra(41, 255, 254, 255)};
    EXPECT_EQ(Shrink(square, 2, 2, 1, 1), std::vector<uint32_t>{Bgra(25, 64, 255, 255)});  // 25.25, 63.75, 254.75

    // 3 to 2 across and down: each output pixel takes one pixel whole and half of the middle one.
    const std::vector<uint32_t> row = {Bgra(0, 0, 0, 255), Bgra(90, 90, 90, 255), Bgra(180, 180, 180, 255)};
    // Left: (0 * 1 + 90 * 0.5) / 1.5 = 30. Right: (90 * 0.5 + 180 * 1) / 1.5 = 150. The next line
    // reads the same three pixels as a column, so the vertical weights must give the same numbers.
    EXPECT_EQ(Shrink(row, 3, 1, 2, 1), (std::vector<uint32_t>{Bgra(30, 30, 30, 255), Bgra(150, 150, 150, 255)}));
    EXPECT_EQ(Shrink(row, 1, 3, 1, 2), (std::vector<uint32_t>{Bgra(30, 30, 30, 255), Bgra(150, 150, 150, 255)}));

    // A white centre pixel in 3 x 3 black, to 2 x 2: a quarter of it in each output pixel of 2.25 pixels.
    std::vector<uint32_t> dot(9, Bgra(0, 0, 0, 255));
    dot[4] = Bgra(255, 255, 255, 255);
    EXPECT_EQ(Shrink(dot, 3, 3, 2, 2), std::vector<uint32_t>(4, Bgra(28, 28, 28, 255)));  // 255 / 9 = 28.3

    // Partial alpha at a fractional border: 5 to 2, a coverage of 2.5 pixels each.
    const std::vector<uint32_t> fade = {Bgra(0, 0, 200, 255), Bgra(0, 0, 200, 255), Bgra(0, 0, 200, 100),
                                        Bgra(0, 0, 0, 0), Bgra(0, 0, 0, 0)};
    // Alpha (255 + 255 + 50) / 2.5 = 224 and (50) / 2.5 = 20; red stays 200 on both.
    EXPECT_EQ(Shrink(fade, 5, 1, 2, 1), (std::vector<uint32_t>{Bgra(0, 0, 200, 224), Bgra(0, 0, 200, 20)}));

    // The whole picture to 1 x 1 is its mean.
    const std::vector<uint32_t> whole = {Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255), Bgra(255, 255, 255, 255)};
    EXPECT_EQ(Shrink(whole, 3, 1, 1, 1), std::vector<uint32_t>{Bgra(170, 170, 170, 255)});
}

TEST(AreaResample, TransparentPixelsNeverBleed)
{
    // Fully transparent pixels hold green; none of it may reach the result.
    const uint32_t clear = Bgra(0, 255, 0, 0);
    // Alpha is 255 / 2 = 127.5, a tie that is expected to round up to 128. Red stays 255, because
    // the clear pixel has no weight in the colour.
    EXPECT_EQ(Shrink({Bgra(0, 0, 255, 255), clear}, 2, 1, 1, 1), std::vector<uint32_t>{Bgra(0, 0, 255, 128)});
    // Two colours weighted by their alpha: red 200/250 of the colour, blue 50/250.
    EXPECT_EQ(Shrink({Bgra(0, 0, 255, 200), Bgra(255, 0, 0, 50)}, 2, 1, 1, 1),
              std::vector<uint32_t>{Bgra(51, 0, 204, 125)});
    // An edge at a fractional border, 3 to 2: red over transparent green keeps its colour.
    EXPECT_EQ(Shrink({Bgra(0, 0, 255, 255), clear, clear}, 3, 1, 2, 1),
              (std::vector<uint32_t>{Bgra(0, 0, 255, 170), 0u}));
    // A faint pixel among transparent ones: alpha rounds to 0, so the result is 0 throughout.
    std::vector<uint32_t> faint(16, clear);
    // 7 / 16 is about 0.44, just under the half at which alpha would round to 1.
    faint[5] = Bgra(0, 0, 255, 7);
    EXPECT_EQ(Shrink(faint, 4, 4, 1, 1), std::vector<uint32_t>{0u});
    EXPECT_EQ(Shrink(std::vector<uint32_t>(4, clear), 2, 2, 1, 1), std::vector<uint32_t>{0u});
}

TEST(AreaResample, EqualsTheExactAverageRoundedOnRandomPictures)
{
    // A fixed seed repeats the same pictures from run to run, so a failure can be reproduced.
    std::mt19937 random(14);
    // Both ends are included. The generator is captured by reference, so every call moves the one
    // sequence on, and adding or removing a call changes all the pictures after it.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 150; ++round) {
        const int width = pick(1, 48), height = pick(1, 48);
        std::vector<uint32_t> source(static_cast<size_t>(width) * height);
        for (uint32_t& p : source) {
            // Kinds 2 and 3 both give partial alpha, so about half the pixels are partial, a
            // quarter transparent and a quarter opaque.
            const int kind = pick(0, 3);  // transparent, opaque, or partial alpha
            const unsigned a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<unsigned>(pick(1, 254));
            // Transparent pixels get a random colour as well, so any leak of it into the result
            // shows against the reference. C++ doesn't fix the order in which the three picks are
            // evaluated, so another compiler may swap channels.
            p = Bgra(pick(0, 255), pick(0, 255), pick(0, 255), a);
        }
        // Never larger than the source on either axis, since ResampleArea refuses to enlarge.
        // Equal sides can come up, which covers an axis that is copied rather than averaged.
        const int toWidth = pick(1, width), toHeight = pick(1, height);
        ExpectRoundedExact(Shrink(source, width, height, toWidth, toHeight),
                           ExactShrink(source, width, height, toWidth, toHeight),
                           std::to_string(width) + "x" + std::to_string(height) + " to " + std::to_string(toWidth) +
                               "x" + std::to_string(toHeight));
    }
    // Wide rows, whose running sums and weights wrap around 32 bits.
    const int width = 20011, height = 3;
    std::vector<uint32_t> source(static_cast<size_t>(width) * height);
    for (uint32_t& p : source) p = Bgra(pick(200, 255), pick(0, 255), pick(0, 40), pick(0, 1) ? 255 : pick(0, 255));
    // 1 averages whole rows, 7 and 1000 don't divide 20011 and so give fractional borders, and
    // 20011 keeps the width while the three rows still shrink to two.
    for (int toWidth : {1, 7, 1000, 20011})
        ExpectRoundedExact(Shrink(source, width, height, toWidth, 2), ExactShrink(source, width, height, toWidth, 2),
                           "wide to " + std::to_string(toWidth));
    // The largest side that is accepted, filled with the largest values. A flat white source must
    // stay exactly white, so any sum that overflows for good would show.
    // RefusesEnlargingAndBadTargetsBeforeWriting checks that one pixel more is refused.
    const std::vector<uint32_t> widest(kMaxAreaSourceSide, Bgra(255, 255, 255, 255));
    EXPECT_EQ(Shrink(widest, kMaxAreaSourceSide, 1, 3, 1), std::vector<uint32_t>(3, Bgra(255, 255, 255, 255)));
}

TEST(AreaResample, TargetsKeepTheirRowOrderPlaceAndDepth)
{
    std::mt19937 random(7);
    const int width = 37, height = 29;
    std::vector<uint32_t> source(static_cast<size_t>(width) * height);
    for (uint32_t& p : source) p = random() | 0xFF000000u;  // opaque, for the 3-byte target
    // The reference for the three targets below: same source and size, in a plain top-down buffer.
    const std::vector<uint32_t> plain = Shrink(source, width, height, 10, 7);

    // Several targets in one call: one upside down (negative stride), one of 3
    // bytes a pixel inside a larger block, one with padded rows.
    std::vector<uint32_t> flipped(70, 0);
    // A block of 12 x 9 pixels, one pixel larger on each side than the 10 x 7 target, so that the
    // border can show stray writes.
    std::vector<unsigned char> narrow(12 * 9 * 3, 0xAB);
    std::vector<uint32_t> padded(13 * 7, 0x12345678);
    // Each target gives its first pixel, stride in bytes, width, height and bytes per pixel. The
    // first one points at row 6, the last in memory, and steps back 40 bytes a row, so the
    // picture's top row lands at the end. The second starts at pixel (1, 1) of its block.
    const AREATARGET targets[] = {
        {flipped.data() + 6 * 10, -40, 10, 7, 4},
        {narrow.data() + (1 * 12 + 1) * 3, 12 * 3, 10, 7, 3},
        {padded.data(), 13 * 4, 10, 7, 4},
    };
    ASSERT_TRUE(ResampleArea(source.data(), width * 4, width, height, targets, 3));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t expected = plain[y * 10 + x];
            // The picture's row y lies at row 6 - y in the flipped buffer.
            EXPECT_EQ(flipped[(6 - y) * 10 + x], expected);
            EXPECT_EQ(padded[y * 13 + x], expected);
            const unsigned char* p = &narrow[((y + 1) * 12 + x + 1) * 3];
            // A 3-byte target holds blue, green, red in that order, which reassembles to the low
            // 24 bits of the 4-byte pixel.
            EXPECT_EQ(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16), expected & 0xFFFFFF);
        }
    // Nothing outside the targets was written.
    for (int y = 0; y < 7; ++y)
        for (int x = 10; x < 13; ++x) EXPECT_EQ(padded[y * 13 + x], 0x12345678u);
    // Three samples of the border: the top left corner, the pixel just right of the first written
    // row, which fills columns 1 to 10, and the pixel just below the first written column.
    EXPECT_EQ(narrow[0], 0xAB);
    EXPECT_EQ(narrow[(12 + 11) * 3], 0xAB);
    EXPECT_EQ(narrow[(8 * 12 + 1) * 3], 0xAB);
}

TEST(AreaResample, RefusesEnlargingAndBadTargetsBeforeWriting)
{
    const std::vector<uint32_t> source(6 * 4, Bgra(1, 2, 3, 255));
    std::vector<uint32_t> out(64, 0x55555555u);
    const AREATARGET good = {out.data(), 16, 4, 4, 4};
    const AREATARGET bad[] = {
        {out.data(), 28, 7, 2, 4},    // wider than the source
        {out.data(), 16, 4, 5, 4},    // taller
        {out.data(), 16, 0, 2, 4},    // empty
        {out.data(), 16, 4, 2, 2},    // no such depth
        {nullptr, 16, 4, 2, 4},       // no pixels
        {out.data(), 8, 4, 2, 4},     // rows overlapping
    };
    for (const AREATARGET& b : bad) {
        // The good target goes first on purpose. If targets were checked one at a time while
        // writing, it would be filled before the bad one is found, and the comparison of `out`
        // below would fail.
        const AREATARGET both[] = {good, b};
        SetLastError(0);
        EXPECT_FALSE(ResampleArea(source.data(), 24, 6, 4, both, 2)) << b.width << "x" << b.height;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(out, std::vector<uint32_t>(64, 0x55555555u));
    }
    EXPECT_FALSE(ResampleArea(source.data(), 24, 0, 4, &good, 1));
    EXPECT_FALSE(ResampleArea(nullptr, 24, 6, 4, &good, 1));
    // The source holds only 24 pixels, so this call depends on the width being refused before a
    // row is read.
    EXPECT_FALSE(ResampleArea(source.data(), 24, kMaxAreaSourceSide + 1, 1, &good, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // No targets is a success with nothing to do, and the array may then be null.
    EXPECT_TRUE(ResampleArea(source.data(), 24, 6, 4, nullptr, 0));
}

TEST(AreaResample, RowProcedureThatFailsStopsWithItsError)
{
    // The context passed through the resampler. `asked` counts the calls and so is also the number
    // of the row that must be asked for next.
    struct ROWS {
        std::vector<uint32_t> row;
        int asked;
    } rows = {std::vector<uint32_t>(8, Bgra(9, 9, 9, 255)), 0};
    // A lambda without captures converts to the plain function pointer that AREAROWPROC is; its
    // state therefore has to travel through `context`.
    const AREAROWPROC failAtThree = [](void* context, int row) -> const uint32_t* {
        ROWS& r = *static_cast<ROWS*>(context);
        EXPECT_EQ(row, r.asked++);  // in order, each once
        if (row < 3) return r.row.data();
        // The row procedure sets the error and returns null; ResampleAreaRows must pass on that
        // same error rather than one of its own.
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    };
    std::vector<uint32_t> out(4);
    const AREATARGET target = {out.data(), 8, 2, 2, 4};
    // Six rows to two means three source rows for each output row, so the failure at row 3 comes
    // just as the second output row begins.
    EXPECT_FALSE(ResampleAreaRows(failAtThree, &rows, 8, 6, &target, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
    // Rows 0, 1, 2 and the failing 3 make four calls: no retry, and rows 4 and 5 are not asked
    // for.
    EXPECT_EQ(rows.asked, 4);
}

TEST(AreaResampleQuality, FlatShapesMatchTheirExactCoverage)
{
    // Powers of two and round thousands give different fractions of a pixel at the borders, and
    // the 2 : 1 masters also go through fitting and centring.
    const SIZE masters[] = {{1024, 1024}, {1000, 1000}, {1024, 512}, {1000, 500}};
    const size_t sideCount = sizeof kStandardSides / sizeof kStandardSides[0];
    for (const SIZE& size : masters) {
        const int width = size.cx, height = size.cy, longer = std::max(width, height);
        const SHAPES shapes = ShapesFor(width, height);
        ScopedGdiObject<HBITMAP> master(MakeShapesMaster(shapes, width, height));
        ICONITEM item;
        item.image = master.handle;
        item.mode = MODE_ALPHA;
        SIZEDIMAGE images[sideCount];
        ASSERT_TRUE(MakeSizedImages(item, kCustom, kStandardSides, sideCount, images));
        std::string figures;
        for (const SIZEDIMAGE& image : images) {
            ScopedGdiObject<HBITMAP> owned(image.image);
            const int n = image.side;
            SCOPED_TRACE(testing::Message() << width << "x" << height << " to " << n);
            // The fitted picture's place, as documented: whole pixels, centred.
            const int fw = static_cast<int>(std::lround(static_cast<double>(n) * width / longer));
            const int fh = static_cast<int>(std::lround(static_cast<double>(n) * height / longer));
            // A 1000 x 500 master at n = 16 gives fw = 16, fh = 8, left = 0 and top = 4. When the
            // spare rows are odd in number, the division drops the half and the extra row goes
            // below.
            const int left = (n - fw) / 2, top = (n - fh) / 2;
            const double sx = static_cast<double>(width) / fw, sy = static_cast<double>(height) / fh;
            double squares = 0;
            int edgePixels = 0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Stays 0 in the margins around the fitted picture, so those pixels are
                    // expected to be fully transparent.
                    double area[3] = {0, 0, 0};
                    if (x >= left && x < left + fw && y >= top && y < top + fh)
                        ShapeAreas(shapes, (x - left) * sx, (y - top) * sy, (x - left + 1) * sx, (y - top + 1) * sy,
                                   area);
                    double exact[4] = {0, 0, 0, 0};
                    int shapesHere = 0, shape = 0;
                    for (int k = 0; k < 3; ++k) {
                        // The shape's area is in source pixels, so dividing by the sx * sy source
                        // pixels under one output pixel gives a share from 0 to 1.
                        const double coverage = area[k] / (sx * sy);
                        // Colour times coverage, so `exact` is premultiplied. A pixel a quarter
                        // covered by one shape gets a quarter of its colour and alpha 63.75.
                        for (int c = 0; c < 3; ++c) exact[c] += coverage * Channel(shapes.color[k], c);
                        exact[3] += coverage * 255;
                        // The comma keeps both steps under the if. `shape` ends as the last shape
                        // found and identifies the pixel's colour only when shapesHere is 1.
                        if (area[k] > 0) ++shapesHere, shape = k;
                    }
                    const unsigned char* p = PixelAt(image.image, x, y);
                    for (int c = 0; c < 4; ++c) {
                        // The image holds straight colours, so they are multiplied by alpha before
                        // the comparison. This way a colour error in a faint pixel counts only as
                        // much as it can be seen.
                        const double premultiplied = c == 3 ? p[3] : p[c] * p[3] / 255.0;
                        squares += (premultiplied - exact[c]) * (premultiplied - exact[c]);
                    }
                    // Pixels of one shape keep its colour, whatever the transparent pixels hold.
                    if (p[3] >= 32 && shapesHere == 1) {
                        if (p[3] < 255) ++edgePixels;
                        for (int c = 0; c < 3; ++c)
                            EXPECT_NEAR(p[c], Channel(shapes.color[shape], c), 2) << "pixel " << x << "," << y;
                    }
                }
            // The mean is over four channels of n * n pixels, margins included, in steps of the 0
            // to 255 scale.
            const double rms = std::sqrt(squares / (4.0 * n * n));
            EXPECT_LE(rms, 1.0);
            // Makes sure the colour check above met partly covered pixels; on solid ones alone it
            // would say nothing about edges.
            EXPECT_GT(edgePixels, 0);
            char figure[32];
            std::snprintf(figure, sizeof figure, " %d:%.2f", n, rms);
            figures += figure;
        }
        std::printf("RMS error against the exact coverage, %dx%d master:%s\n", width, height, figures.c_str());
    }
}

// The tests' pattern picture, a top-down section when `topDown`.
HBITMAP PatternImage(int width, int height, int bits, bool alpha, bool topDown = false)
{
    HBITMAP image = MakePatternImage(width, height, bits, true, alpha);
    return topDown ? TopDown(image) : image;
}

// The alpha the item's entry gives pixel (x, bottom-up row): 0 where its AND
// mask is set, else a 32-bit entry's fourth byte, else 255.
int EntryAlpha(const BUILTENTRY& entry, int x, int row)
{
    // Mask rows have one bit a pixel and are padded to 4 bytes: a width of 19 gives (19 + 31) / 32
    // * 4 = 4, a width of 33 gives 8.
    const uint32_t maskStride = (static_cast<uint32_t>(entry.bitmap.bmWidth) + 31) / 32 * 4;
    // The leftmost pixel is the highest bit of its byte: x = 10 is bit 0x20 of byte 1.
    if (entry.andBits[row * maskStride + x / 8] & (0x80 >> (x % 8))) return 0;
    if (entry.header.biBitCount != 32) return 255;
    // Rows of 4-byte pixels need no padding, so the row offset is simply row * width.
    return entry.xorBits[(static_cast<size_t>(row) * entry.bitmap.bmWidth + x) * 4 + 3];
}

TEST(SizeSource, EachModeGivesTheAlphaItsEntryGives)
{
    struct IMAGE {
        int bits;
        bool alpha, topDown;
    };
    const IMAGE images[] = {{1, false, false},  {4, false, false}, {8, false, false}, {16, false, false},
                            {24, false, false}, {32, true, false}, {32, false, false}, {24, false, true},
                            {32, true, true}};
    for (const IMAGE& im : images) {
        // A width of 19 fills no whole number of 4-byte units at 1, 4, 8, 16 or 24 bits, so a
        // reader that forgets the row padding goes wrong from the second row on.
        ScopedGdiObject<HBITMAP> image(PatternImage(19, 6, im.bits, im.alpha, im.topDown));
        // The mask is top-down while most of the images are not, so reading both in memory order
        // would pair the wrong rows.
        ScopedGdiObject<HBITMAP> mask(PatternImage(19, 6, 24, false, true));
        const std::vector<uint32_t> colors = ReadPixels32(image.handle);  // top row first
        struct SETTING {
            int32_t mode;
            int corner, colorIndex;
        };
        std::vector<SETTING> settings = {{MODE_EDGE, 0, 0},  {MODE_EDGE, 1, 0},   {MODE_EDGE, 2, 0},
                                         {MODE_EDGE, 3, 0},  {MODE_COLOR, 0, 1},  {MODE_COLOR, 0, 5},
                                         {MODE_COLOR, 0, 16}, {MODE_ALPHAMASK, 0, 0}, {MODE_OPAQUE, 0, 0}};
        // Only 32-bit images have an alpha of their own; for a 24-bit one OpenSizeSource fails, as
        // ItemsThatFormNoAlphaFailAsTheirEntriesDo checks.
        if (im.bits == 32) settings.push_back({MODE_ALPHA, 0, 0});
        for (const SETTING& s : settings) {
            SCOPED_TRACE(testing::Message() << im.bits << "-bit" << (im.alpha ? " with alpha" : "")
                                            << (im.topDown ? " top-down" : "") << ", mode " << s.mode << " corner "
                                            << s.corner << " colour " << s.colorIndex);
            ICONITEM item;
            item.image = image.handle;
            item.mask = mask.handle;
            item.mode = s.mode;
            item.corner = s.corner;
            item.colorIndex = s.colorIndex;
            BUILTENTRY entry;
            // The entry built from the same item is the reference: the size source has to agree
            // with it pixel by pixel on what is transparent.
            ASSERT_TRUE(BuildIconEntry(entry, item, kCustom));
            SIZESOURCE source;
            ASSERT_TRUE(OpenSizeSource(item, kCustom, source));
            ASSERT_EQ(source.width, 19);
            ASSERT_EQ(source.height, 6);
            EXPECT_EQ(source.opaque, s.mode == MODE_OPAQUE);
            int transparent = 0;
            for (int row = 0; row < 6; ++row) {
                const uint32_t* pixel = SizeSourceRow(source, row);
                for (int x = 0; x < 19; ++x) {
                    const int alpha = s.mode == MODE_OPAQUE ? 255 : EntryAlpha(entry, x, row);
                    ASSERT_EQ(static_cast<int>(Channel(pixel[x], 3)), alpha) << "pixel " << x << ", row " << row;
                    if (alpha) {
                        // Rows of the size source count from the bottom, `colors` from the top,
                        // hence 5 - row. Colour is compared only where alpha isn't 0.
                        EXPECT_EQ(pixel[x] & 0xFFFFFF, colors[(5 - row) * 19 + x] & 0xFFFFFF);
                    } else {
                        ++transparent;
                    }
                }
            }
            // A corner is always its own key, and the mask has black.
            if (s.mode == MODE_EDGE || s.mode == MODE_ALPHAMASK) {
                // Guards against a loop that passes because nothing was transparent. MODE_COLOR is
                // left out, since the pattern need not contain the chosen colour.
                EXPECT_GT(transparent, 0);
            }
        }
    }
}

TEST(SizeSource, KnownAlphaOfAMaskAndAKey)
{
    // A 2 x 1 image; the mask's grey (30, 60, 91) gives alpha 60, black 0.
    ScopedGdiObject<HBITMAP> image(MakeSection(2, 1, 24));
    ScopedGdiObject<HBITMAP> mask(MakeSection(2, 1, 24));
    // Bytes run blue, green, red, so the grey is written 91, 60, 30. The 6 bytes are the single
    // row's two pixels, without its padding.
    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6}, greys[] = {91, 60, 30, 0, 0, 0};
    std::memcpy(SectionBits(image.handle), pixels, 6);
    std::memcpy(SectionBits(mask.handle), greys, 6);
    ICONITEM item;
    item.image = image.handle;
    item.mask = mask.handle;
    item.mode = MODE_ALPHAMASK;
    SIZESOURCE masked;
    ASSERT_TRUE(OpenSizeSource(item, kCustom, masked));
    EXPECT_EQ(SizeSourceRow(masked, 0)[0], Bgra(1, 2, 3, 60));
    EXPECT_EQ(Channel(SizeSourceRow(masked, 0)[1], 3), 0u);

    // Corner 2 (top right) is the key.
    item.mode = MODE_EDGE;
    // With one row, the top right pixel is simply pixel 1. The mask is still set on the item, but
    // pixel 0 must now have alpha 255 instead of 60, so the mask plays no part in this mode.
    item.corner = 2;
    SIZESOURCE keyed;
    ASSERT_TRUE(OpenSizeSource(item, kCustom, keyed));
    EXPECT_EQ(SizeSourceRow(keyed, 0)[0], Bgra(1, 2, 3, 255));
    EXPECT_EQ(SizeSourceRow(keyed, 0)[1], 0u);
}

TEST(SizeSource, ItemsThatFormNoAlphaFailAsTheirEntriesDo)
{
    ScopedGdiObject<HBITMAP> image24(MakeSection(4, 4, 24));
    ScopedGdiObject<HBITMAP> smallMask(MakeSection(4, 3, 24));
    struct CASE {
        const char* what;
        HBITMAP image, mask;
        int32_t mode;
        DWORD error;
    };
    // An error of the program's own is the negated message id, cast to DWORD; the other rows
    // expect Windows error codes.
    const CASE cases[] = {
        {"own alpha of a 24-bit image", image24.handle, nullptr, MODE_ALPHA, static_cast<DWORD>(-IDS_ERR_BADALPHA)},
        {"a mask of another size", image24.handle, smallMask.handle, MODE_ALPHAMASK, ERROR_INVALID_DATA},
        {"no mask", image24.handle, nullptr, MODE_ALPHAMASK, ERROR_INVALID_HANDLE},
        {"no such mode", image24.handle, nullptr, 112, ERROR_INVALID_DATA},
        {"no image", nullptr, nullptr, MODE_OPAQUE, ERROR_INVALID_HANDLE},
    };
    for (const CASE& c : cases) {
        ICONITEM item;
        item.image = c.image;
        item.mask = c.mask;
        item.mode = c.mode;
        SIZESOURCE source;
        SetLastError(0);
        EXPECT_FALSE(OpenSizeSource(item, kCustom, source)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        // A side of 2 fits the 4 x 4 image, so the size can't be the reason for the failure, and
        // the item's own error must come through unchanged.
        const int sides[] = {2};
        SIZEDIMAGE images[1];
        EXPECT_FALSE(MakeSizedImages(item, kCustom, sides, 1, images)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(images[0].image, nullptr) << c.what;
    }
}

TEST(SizedImages, DepthModeAndFlagsFollowTheSource)
{
    struct CASE {
        const char* what;
        int width, height, bits;
        int32_t mode;
        int expectedBits;
        int32_t expectedMode;
    };
    // The 300 x 299 picture fits to 256 x 255 at side 256, but at 16 its height, 15.95, rounds to
    // a full 16. It is still expected at 32 bits there: the source's shape decides, not whether a
    // margin is left.
    const CASE cases[] = {
        {"opaque square", 300, 300, 24, MODE_OPAQUE, 24, MODE_OPAQUE},
        {"opaque square of 32 bits", 300, 300, 32, MODE_OPAQUE, 24, MODE_OPAQUE},
        {"opaque, not square", 300, 299, 24, MODE_OPAQUE, 32, MODE_ALPHA},
        {"own alpha", 300, 300, 32, MODE_ALPHA, 32, MODE_ALPHA},
        {"corner key", 300, 300, 8, MODE_EDGE, 32, MODE_ALPHA},
    };
    // Unsorted and with 16 twice: each request must get its own image, in the order asked.
    const int sides[] = {256, 16, 48, 16};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedGdiObject<HBITMAP> image(PatternImage(c.width, c.height, c.bits, true));
        ICONITEM item;
        item.image = image.handle;
        item.mode = c.mode;
        SIZEDIMAGE images[4];
        ASSERT_TRUE(MakeSizedImages(item, kCustom, sides, 4, images));
        for (int i = 0; i < 4; ++i) {
            ScopedGdiObject<HBITMAP> owned(images[i].image);
            EXPECT_EQ(images[i].side, sides[i]);
            EXPECT_EQ(images[i].mode, c.expectedMode);
            EXPECT_EQ(images[i].flags, sides[i] == 256 ? static_cast<uint32_t>(ITEM_EMBED_PNG) : 0u);
            DIBSECTION section = {};
            // GetObject returns the full DIBSECTION size only for a bitmap that is a DIB section,
            // so this also checks the kind of bitmap made.
            ASSERT_EQ(GetObjectA(images[i].image, sizeof section, &section), static_cast<int>(sizeof section));
            EXPECT_EQ(section.dsBm.bmWidth, sides[i]);
            EXPECT_EQ(section.dsBm.bmHeight, sides[i]);
            EXPECT_EQ(section.dsBm.bmBitsPixel, c.expectedBits);
            // Bottom-up as the readers make them; the item's entry builds from it.
            EXPECT_GT(section.dsBmih.biHeight, 0);
            ICONITEM made;
            made.image = images[i].image;
            made.mode = images[i].mode;
            made.flags = images[i].flags;
            BUILTENTRY entry;
            EXPECT_TRUE(BuildIconEntry(entry, made, kCustom));
        }
    }
}

TEST(SizedImages, PictureThatIsNotSquareIsCentredOnTransparency)
{
    // 12 x 4, left half red, right half blue, opaque: to 6 it becomes 6 x 2 at
    // rows 2-3 (top 2, bottom 2); to 4, 4 x 1 at row 1 (the odd row below it).
    ScopedGdiObject<HBITMAP> image(MakeSection(12, 4, 24));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) {
            unsigned char* p = PixelAt(image.handle, x, y);
            p[0] = x < 6 ? 0 : 255, p[1] = 0, p[2] = x < 6 ? 255 : 0;
        }
    ICONITEM item;
    item.image = image.handle;
    item.mode = MODE_OPAQUE;
    // Side 12 equals the longer side, so nothing is scaled there and only the centring is at work.
    const int sides[] = {6, 4, 12};
    SIZEDIMAGE images[3];
    ASSERT_TRUE(MakeSizedImages(item, kCustom, sides, 3, images));
    const int firstRow[] = {2, 1, 4}, rows[] = {2, 1, 4};
    for (int i = 0; i < 3; ++i) {
        ScopedGdiObject<HBITMAP> owned(images[i].image);
        const int n = sides[i];
        SCOPED_TRACE(testing::Message() << "side " << n);
        EXPECT_EQ(images[i].mode, MODE_ALPHA);
        ASSERT_EQ(BitmapInfo(images[i].image).bmBitsPixel, 32);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, PixelAt(images[i].image, x, y), 4);
                const bool inside = y >= firstRow[i] && y < firstRow[i] + rows[i];
                // The colours meet at source column 6, which falls between output pixels at every
                // side: pixels cover 2, 3 and 1 columns at sides 6, 4 and 12. No mixed pixel is
                // expected, so the match can be exact.
                const uint32_t expected = !inside ? 0u : x < n / 2 ? Bgra(0, 0, 255, 255) : Bgra(255, 0, 0, 255);
                EXPECT_EQ(pixel, expected) << "pixel " << x << "," << y;
            }
    }
}

TEST(SizedImages, RefusedSidesLeaveNothingBehind)
{
    ScopedGdiObject<HBITMAP> image(PatternImage(48, 40, 32, true));
    ICONITEM item;
    item.image = image.handle;
    item.mode = MODE_ALPHA;
    // Taken once the source image exists, so the comparison at the end concerns only what
    // MakeSizedImages creates.
    const size_t before = GdiCapacity();
    // The longer side is 48, so 49 and 64 would enlarge, and 0 and -3 are no sizes. In two of the
    // lists the bad side comes last, after sides that are fine on their own.
    const std::vector<std::vector<int>> lists = {{16, 24, 32, 49}, {0, 16}, {16, -3}, {64}};
    for (const std::vector<int>& sides : lists) {
        SIZEDIMAGE images[4];
        SetLastError(0);
        EXPECT_FALSE(MakeSizedImages(item, kCustom, sides.data(), sides.size(), images));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // Checks all four elements, including those past the end of a shorter list.
        for (const SIZEDIMAGE& made : images) EXPECT_EQ(made.image, nullptr);
    }
    // The longer side itself is allowed; nothing stays once the images are deleted.
    const int sides[] = {48, 16};
    SIZEDIMAGE images[2];
    ASSERT_TRUE(MakeSizedImages(item, kCustom, sides, 2, images));
    // The caller owns the images and deletes them itself.
    for (const SIZEDIMAGE& made : images) DeleteObject(made.image);
    EXPECT_EQ(GdiCapacity(), before);
    // An empty list of sides is a success, not a refusal.
    EXPECT_TRUE(MakeSizedImages(item, kCustom, sides, 0, images));
}

}  // namespace
