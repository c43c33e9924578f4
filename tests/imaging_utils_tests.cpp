// tests/imaging_utils_tests.cpp - header arithmetic, copies, scaling, the blend and the preview.
#include <gtest/gtest.h>

#include "imaging/bitmap_utils.h"

#include "imaging/image_limits.h"
#include "imaging/section_view.h"
#include "model/win32_holders.h"
#include "support/bitmaps.h"

namespace {

// Runs one table through both header calculations. The expected colour count is biClrUsed when
// that is set, even at 24 bits (7 gives 7). Otherwise it is 2 to the power of the depth up to 8
// bits, and 0 above that. The expected row size is the row's bits rounded up to whole 32-bit
// units: 33 pixels of 1 bit need two units, so 8 bytes, and 90 pixels of 24 bits are 2160 bits, so
// 68 units or 272 bytes.
TEST(BitmapHeaders, ColorTableCountAndRowBytes)
{
    struct Case {
        WORD bits;
        LONG width;
        DWORD clrUsed;
        int colors, stride;
    };
    const Case cases[] = {
        {4, 10, 5, 5, 8},   {16, 10, 0, 0, 20},   {1, 1, 0, 2, 4},      {4, 9, 0, 16, 8},
        {8, 5, 0, 256, 8},  {24, 90, 0, 0, 272},  {32, 3, 0, 0, 12},    {8, 100, 12, 12, 100},
        {24, 1, 0, 0, 4},   {1, 33, 0, 2, 8},     {24, 4, 7, 7, 12},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof header;
        header.biBitCount = c.bits;
        header.biWidth = c.width;
        header.biClrUsed = c.clrUsed;
        EXPECT_EQ(GetColorTableCount(&header), c.colors) << c.bits << " bits, used " << c.clrUsed;
        EXPECT_EQ(DibRowBytes(c.width, c.bits), static_cast<uint64_t>(c.stride)) << c.bits << " bits, width " << c.width;
    }
}

// Writes each picture into a bottom-up and a top-down section, then reads both back through the
// view, which has to give the same rows for either layout. The pictures are chosen so that
// comparing first and last rows cannot reveal the layout.
TEST(SectionView, RowOrderIsToldWhateverTheFirstAndLastRows)
{
    // Pictures of four rows, top first: a transparent border (first and last
    // rows alike in memory), a mirror image of itself, and one colour.
    const uint32_t a = 0x11223344, b = 0x55667788;
    const uint32_t pictures[][4] = {{0, a, b, 0}, {0, a, a, b}, {a, b, b, a}, {a, a, a, a}};
    for (const auto& picture : pictures) {
        for (bool topDown : {false, true}) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = 2;
            // A negative height is how a DIB header asks for rows stored top first; a positive one
            // stores the bottom row first.
            info.bmiHeader.biHeight = topDown ? -4 : 4;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            ScopedGdiObject<HBITMAP> section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            ASSERT_NE(section.handle, nullptr);
            for (int y = 0; y < 4; ++y) {
                // Two 32-bit pixels fill a row exactly, so stepping by 2 values moves one row
                // without padding. In the bottom-up section picture row 0 lands in memory row 3.
                uint32_t* row = static_cast<uint32_t*>(bits) + 2 * (topDown ? y : 3 - y);
                row[0] = row[1] = picture[y];
            }
            SECTIONVIEW view;
            ASSERT_TRUE(ViewSectionRows(section.handle, &view));
            for (int r = 0; r < 4; ++r) {
                // Row r counts upwards from the bottom of the picture, so r = 0 has to be
                // picture[3] in both layouts.
                const auto* row = reinterpret_cast<const uint32_t*>(view.bottom + r * view.stride);
                EXPECT_EQ(row[0], picture[3 - r]) << "row " << r << (topDown ? " top-down" : " bottom-up");
                EXPECT_EQ(row[1], picture[3 - r]) << "row " << r << (topDown ? " top-down" : " bottom-up");
            }
        }
    }
}

// Copies one 32-bit bitmap in three ways and compares every pixel. The 32-bit results must match
// in all four bytes, while the 24-bit copy has no room for alpha and is compared in three.
TEST(BitmapCopies, ConvertDepthAndCarryAlphaOnlyBetween32BitBitmaps)
{
    ScopedGdiObject<HBITMAP> source(MakeSection(3, 2, 32));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = PixelAt(source.handle, x, y);
            // Blue varies with x, green with y, red is constant, and alpha differs in each of the
            // six pixels (0, 1, 100, 101, 200, 201). A swapped row, column or channel therefore
            // shows up in the comparison below.
            p[0] = static_cast<unsigned char>(10 * x);
            p[1] = static_cast<unsigned char>(50 + y);
            p[2] = 200;
            p[3] = static_cast<unsigned char>(x * 100 + y);
        }
    ScopedGdiObject<HBITMAP> copy32(CreateCopy32(source.handle, 3, 2));
    ScopedGdiObject<HBITMAP> copy24(CreateCopy24(source.handle, 3, 2));
    ScopedGdiObject<HBITMAP> duplicate(DuplicateBitmap(source.handle));
    ASSERT_TRUE(copy32.handle && copy24.handle && duplicate.handle);
    EXPECT_EQ(BitmapInfo(copy32.handle).bmBitsPixel, 32);
    EXPECT_EQ(BitmapInfo(copy24.handle).bmBitsPixel, 24);
    EXPECT_EQ(BitmapInfo(duplicate.handle).bmBitsPixel, 32);
    // The duplicate has to be a bitmap of its own. Handing back the source handle would pass all
    // the pixel comparisons below.
    EXPECT_NE(duplicate.handle, source.handle);
    EXPECT_GT(BitmapInfo(copy24.handle).bmHeight, 0);  // bottom-up sections
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const unsigned char* s = PixelAt(source.handle, x, y);
            EXPECT_EQ(0, memcmp(PixelAt(copy32.handle, x, y), s, 4)) << x << "," << y;
            EXPECT_EQ(0, memcmp(PixelAt(duplicate.handle, x, y), s, 4)) << x << "," << y;
            EXPECT_EQ(0, memcmp(PixelAt(copy24.handle, x, y), s, 3)) << x << "," << y;
        }
}

TEST(BitmapCopies, PaletteImageBecomesItsColours)
{
    // Colour table entries are stored blue, green, red, the same order as the bytes of a 24-bit
    // pixel, so the expected bytes are the entries unchanged.
    ScopedGdiObject<HBITMAP> source(MakeSection(2, 1, 8, {{1, 2, 3, 0}, {200, 100, 50, 0}}));
    SectionBits(source.handle)[0] = 1;
    SectionBits(source.handle)[1] = 0;
    ScopedGdiObject<HBITMAP> copy(CreateCopy24(source.handle, 2, 1));
    ASSERT_NE(copy.handle, nullptr);
    const unsigned char* p = SectionBits(copy.handle);
    // Indices 1 and 0 turn into the second entry followed by the first. Only the 6 pixel bytes are
    // compared, since the 24-bit row is padded to 8.
    EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{200, 100, 50, 1, 2, 3}));
}

// Enlarges 2 x 2 to 6 x 4, so each source pixel must fill a block 3 wide and 2 high with its exact
// value. Any averaging between neighbours, in colour or alpha, would fail the comparison.
TEST(BitmapCopies, ScalingPicksPixelsAndMovesAlphaWithThem)
{
    ScopedGdiObject<HBITMAP> source(MakeSection(2, 2, 32));
    // The top byte is alpha. 0x00FFFFFF is fully transparent yet white, so its colour must survive
    // scaling even though alpha is zero.
    const uint32_t colours[2][2] = {{0x10203040, 0xFF000080}, {0x00FFFFFF, 0x80A0B0C0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) memcpy(PixelAt(source.handle, x, y), &colours[y][x], 4);
    ScopedGdiObject<HBITMAP> scaled(CreateScaled32(source.handle, 6, 4));
    ASSERT_NE(scaled.handle, nullptr);
    EXPECT_EQ(BitmapInfo(scaled.handle).bmWidth, 6);
    EXPECT_EQ(BitmapInfo(scaled.handle).bmHeight, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            uint32_t value;
            memcpy(&value, PixelAt(scaled.handle, x, y), 4);
            EXPECT_EQ(value, colours[y / 2][x / 3]) << x << "," << y;
        }
    // Shrinking to one pixel checks only that a 24-bit bitmap comes back; which source pixel is
    // picked is left open.
    ScopedGdiObject<HBITMAP> scaled24(CreateScaled24(source.handle, 1, 1));
    ASSERT_NE(scaled24.handle, nullptr);
    EXPECT_EQ(BitmapInfo(scaled24.handle).bmBitsPixel, 24);
}

// The expected values follow (source * alpha + destination * (256 - alpha)) >> 8, with one shift
// for the whole sum. Source 255 at alpha 255 over 136 gives 65025 + 136 = 65161, which becomes
// 254, so full alpha still lets a trace of the destination through. Shifting each product
// separately would turn 255 over 255 into 254 instead of 255.
TEST(BitmapBlend, DividesBy256AndRoundsDown)
{
    struct Case {
        unsigned char source, alpha, destination, expected;
    };
    const Case cases[] = {
        {255, 255, 136, 254}, {0, 128, 255, 127}, {0, 128, 136, 68}, {77, 0, 136, 136},
        {255, 255, 255, 255}, {0, 255, 255, 0},   {200, 1, 100, 100}, {0, 1, 100, 99},
    };
    for (const Case& c : cases) {
        ScopedGdiObject<HBITMAP> source(MakeSection(1, 1, 32));
        ScopedGdiObject<HBITMAP> destination(MakeSection(1, 1, 24));
        // All three colour bytes get the same value, so each case checks every channel; alpha is
        // set separately in the fourth byte.
        memset(SectionBits(source.handle), c.source, 3);
        SectionBits(source.handle)[3] = c.alpha;
        memset(SectionBits(destination.handle), c.destination, 3);
        BITMAP s = BitmapInfo(source.handle), d = BitmapInfo(destination.handle);
        BlendBitmapBits(&d, 0, 0, 1, 1, &s, 0, 0);
        const unsigned char* p = SectionBits(destination.handle);
        EXPECT_EQ(std::vector<int>(p, p + 3), std::vector<int>(3, c.expected))
            << int(c.source) << " at alpha " << int(c.alpha) << " over " << int(c.destination);
    }
}

// Blends with a rectangle that overhangs on every side, then with origins that leave nothing to
// draw. Each source pixel has its own grey, from 10 to 160, so an offset error shows up as a wrong
// value.
TEST(BitmapBlend, ClipsToBothBitmaps)
{
    ScopedGdiObject<HBITMAP> source(MakeSection(4, 4, 32));
    ScopedGdiObject<HBITMAP> destination(MakeSection(3, 3, 24));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = PixelAt(source.handle, x, y);
            p[0] = p[1] = p[2] = static_cast<unsigned char>(10 * (y * 4 + x) + 10);
            p[3] = 255;
        }
    BITMAP s = BitmapInfo(source.handle), d = BitmapInfo(destination.handle);
    // A rectangle that starts left of and above the destination and runs past both bitmaps.
    BlendBitmapBits(&d, -1, -2, 100, 100, &s, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Starting at (-1, -2) cuts one column and two rows off the source, so destination (0,
            // 0) shows source (1, 2).
            const int sx = x + 1, sy = y + 2;
            // Source (1, 2) holds 100, and 100 * 255 >> 8 is 99 over a black destination.
            // Destination row 2 would need source row 4, which does not exist, so it must keep its
            // initial 0.
            const int expected = sy < 4 ? (10 * (sy * 4 + sx) + 10) * 255 >> 8 : 0;
            EXPECT_EQ(PixelAt(destination.handle, x, y)[0], expected) << x << "," << y;
        }
    // Origins outside their bitmaps draw nothing.
    memset(SectionBits(destination.handle), 7, d.bmWidthBytes * 3);
    BlendBitmapBits(&d, 3, 0, 2, 2, &s, 0, 0);
    // A negative source origin is not clipped the way a negative destination origin is: the whole
    // call must draw nothing.
    BlendBitmapBits(&d, 0, 0, 2, 2, &s, -1, 0);
    BlendBitmapBits(&d, 0, 0, 2, 2, &s, 4, 4);
    EXPECT_EQ(SectionBits(destination.handle)[0], 7);
    EXPECT_EQ(PixelAt(destination.handle, 2, 2)[2], 7);
}

// Fits a 180 x 90 image into 90 x 90. It is halved to 90 x 45 and centred, with (90 - 45) / 2
// rounded down to 22 rows of board above it. The left half is blue and the right half red, so
// mirrored columns or swapped channels are noticed too.
TEST(Preview, TwentyFourBitImageKeepsItsShapeCentredOverTheCheckerboard)
{
    ScopedGdiObject<HBITMAP> image(MakeSection(180, 90, 24));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 180; ++x) {
            unsigned char* p = PixelAt(image.handle, x, y);
            p[0] = x < 90 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 90 ? 0 : 255;
        }
    ScopedGdiObject<HBITMAP> preview(CreatePreview(image.handle, 90, 90));
    ASSERT_NE(preview.handle, nullptr);
    BITMAP info = BitmapInfo(preview.handle);
    EXPECT_EQ(info.bmWidth, 90);
    EXPECT_EQ(info.bmHeight, 90);
    EXPECT_EQ(info.bmBitsPixel, 24);
    // 90 x 45 at rows 22 to 66; the checkerboard above and below.
    for (int y = 0; y < 90; y += 3)
        for (int x = 0; x < 90; ++x) {
            const unsigned char* p = PixelAt(preview.handle, x, y);
            // Squares are 8 pixels wide, so bit 3 of a coordinate tells odd squares from even
            // ones. Where x and y differ in that bit the board is grey: (8, 0) is 136, (8, 8) is
            // 255.
            const unsigned char board = ((x ^ y) & 8) ? 136 : 255;
            const bool inside = y >= 22 && y < 67;
            EXPECT_EQ(p[0], !inside ? board : x < 45 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[2], !inside ? board : x < 45 ? 0 : 255) << x << "," << y;
        }
    const RECT place = PreviewImageRect(180, 90, 90, 90);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 22);
    EXPECT_EQ(place.right, 90);
    // The right and bottom edges are exclusive: 22 + 45 = 67, while the last image row is 66.
    EXPECT_EQ(place.bottom, 67);
    // However long and thin, an image keeps at least one pixel.
    const RECT line = PreviewImageRect(2000, 1, 90, 90);
    EXPECT_EQ(line.bottom - line.top, 1);
    EXPECT_EQ(line.right - line.left, 90);

    // The pixels are left at index 0, which is pure red in this palette. The image is enlarged
    // from 10 x 10 to fill the whole preview.
    ScopedGdiObject<HBITMAP> palette(MakeSection(10, 10, 8, {{0, 0, 255, 0}}));
    ScopedGdiObject<HBITMAP> palettePreview(CreatePreview(palette.handle, 90, 90));
    ASSERT_NE(palettePreview.handle, nullptr);
    EXPECT_EQ(BitmapInfo(palettePreview.handle).bmBitsPixel, 24);
    // At (0, 8) the board would be 136, so 255 there shows that the image covers it.
    for (int x : {0, 8, 89}) EXPECT_EQ(PixelAt(palettePreview.handle, x, 8)[2], 255) << x;
}

// Checks the preview of a 32-bit image against the same blend arithmetic, once over white (255)
// and once over grey (136). Alpha 0 leaves the board as it is, and black at alpha 128 halves it to
// 127 and 68.
TEST(Preview, ThirtyTwoBitImageIsBlendedOverACheckerboard)
{
    struct Case {
        unsigned char colour, alpha, onWhite, onGrey;
    };
    const Case cases[] = {{0, 0, 255, 136}, {255, 255, 255, 254}, {0, 128, 127, 68}, {0, 255, 0, 0}};
    for (const Case& c : cases) {
        ScopedGdiObject<HBITMAP> image(MakeSection(45, 30, 32));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 45; ++x) {
                unsigned char* p = PixelAt(image.handle, x, y);
                p[0] = p[1] = p[2] = c.colour;
                p[3] = c.alpha;
            }
        ScopedGdiObject<HBITMAP> preview(CreatePreview(image.handle, 90, 90));
        ASSERT_NE(preview.handle, nullptr);
        EXPECT_EQ(BitmapInfo(preview.handle).bmBitsPixel, 24);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x) {
                // 45 x 30 becomes 90 x 60 at rows 15 to 74.
                const bool white = ((x >> 3) & 1) == ((y >> 3) & 1);
                const bool inside = y >= 15 && y < 75;
                const unsigned char* p = PixelAt(preview.handle, x, y);
                // The colours are all greys, so one channel is enough. ASSERT ends the test at the
                // first wrong pixel instead of reporting up to 8100 of them.
                ASSERT_EQ(p[1], !inside ? (white ? 255 : 136) : white ? c.onWhite : c.onGrey)
                    << "colour " << int(c.colour) << " alpha " << int(c.alpha) << " at " << x << "," << y;
            }
    }
}

// Making a preview must not write to the image it is given. The 4 x 4 pixels of 4 bytes fill 64
// bytes without padding, so the whole buffer is compared.
TEST(Preview, ImageIsLeftAsItWas)
{
    ScopedGdiObject<HBITMAP> image(MakeSection(4, 4, 32));
    memset(SectionBits(image.handle), 0x5A, 64);
    ScopedGdiObject<HBITMAP> preview(CreatePreview(image.handle, 90, 90));
    ASSERT_NE(preview.handle, nullptr);
    const unsigned char* p = SectionBits(image.handle);
    EXPECT_EQ(std::vector<unsigned char>(p, p + 64), std::vector<unsigned char>(64, 0x5A));
    // A GDI handle that is not a bitmap must give a null preview.
    EXPECT_EQ(CreatePreview(reinterpret_cast<HBITMAP>(GetStockObject(WHITE_BRUSH)), 90, 90), nullptr);
}

// A larger preview (a higher DPI) has a board of larger squares: 8 pixels at
// 90, as many more as the preview is larger, never fewer than 8.
TEST(Preview, TheCheckerboardGrowsWithThePreview)
{
    ScopedGdiObject<HBITMAP> image(MakeSection(4, 4, 32));
    memset(SectionBits(image.handle), 0, 64);  // wholly transparent: the board alone
    const struct {
        // The square is 8 * side / 90 rounded down, but at least 8: 105 gives 9.33 and so 9, and
        // 60 gives 5.33, which is raised to 8.
        int side, square;
    } cases[] = {{60, 8}, {90, 8}, {105, 9}, {135, 12}, {180, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        ScopedGdiObject<HBITMAP> preview(CreatePreview(image.handle, c.side, c.side));
        ASSERT_NE(preview.handle, nullptr);
        // Wrong pixels are counted so that a bad board gives one failure per size, not up to
        // 32400.
        int wrong = 0;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                // Squares of 9 or 12 are not powers of two, so the parity of the square numbers is
                // used here instead of a bit of x and y.
                const unsigned char board = ((x / c.square + y / c.square) & 1) ? 136 : 255;
                wrong += PixelAt(preview.handle, x, y)[1] != board;
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
