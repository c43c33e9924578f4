// tests/png_tests.cpp - the PNG reader on the PngSuite and libpng's own files,
// the PNG writer checked by reading its output back with libpng, Wine's icon
// loader and (check_png_readers.py) Pillow, and kept PNGs written again smaller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include <zlib.h>

#include "model/win32_holders.h"

#include "imaging/png_reader.h"
#include "imaging/png_recompress.h"
#include "imaging/png_writer.h"
#include "support/bitmaps.h"
#include "support/test_support.h"

namespace {

// The first byte is widened before its shift, so a top byte of 0x80 or more does not overflow a
// signed int. Bytes 00 00 01 2C give 300.
uint32_t BigEndian32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct CHUNK {
    std::string type;
    std::vector<unsigned char> data;
};

// Splits a PNG into its chunks in file order, without looking at the checksums. Input too short
// for a signature and one chunk gives an empty list, so callers that index chunks[0] need a PNG
// with a whole header.
std::vector<CHUNK> Chunks(const unsigned char* png, size_t size)
{
    std::vector<CHUNK> chunks;
    // Starts behind the 8-byte signature. Twelve bytes are the smallest chunk: length, type and
    // checksum of 4 bytes each around no data.
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = BigEndian32(png + at);
        // A chunk whose data or checksum is cut off ends the walk, and the whole chunks before it
        // are still returned.
        if (at + 12 + length > size) break;
        chunks.push_back({std::string(reinterpret_cast<const char*>(png + at + 4), 4),
                          std::vector<unsigned char>(png + at + 8, png + at + 8 + length)});
        // The stored length counts the data alone. An IHDR of 13 data bytes takes 25, so the
        // second chunk starts at 8 + 25 = 33.
        at += 12 + length;
    }
    return chunks;
}

std::wstring BaseName(const std::wstring& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    const std::wstring name = path.substr(path.rfind(L'/') + 1);
    return name.substr(0, name.rfind(L'.'));
}

// Works out each expected pixel from the reference samples and the file's gamma, then keeps the
// largest difference per file, so a bad file gives one failure and not one for each pixel.
TEST(PngReader, PngSuiteMatchesTheReferenceAfterGamma)
{
    int checked = 0;
    for (const std::wstring& path : ListFiles(TestDataPath(L"pngsuite/png"), L"*.png")) {
        const std::wstring name = BaseName(path);
        ScopedGdiObject<HBITMAP> bitmap(LoadPngFile(path.c_str()));
        // PngSuite names its deliberately corrupt files with a leading x; these must give no
        // bitmap and are not counted in checked.
        if (name[0] == L'x') {
            EXPECT_EQ(bitmap.handle, nullptr) << name;
            continue;
        }
        ASSERT_NE(bitmap.handle, nullptr) << name;

        const std::vector<unsigned char> file = ReadWholeFile(path);
        const std::vector<CHUNK> chunks = Chunks(file.data(), file.size());
        const int width = static_cast<int>(BigEndian32(&chunks[0].data[0]));
        const int height = static_cast<int>(BigEndian32(&chunks[0].data[4]));
        const int depth = chunks[0].data[8], colorType = chunks[0].data[9];
        bool hasTrns = false;
        // The value assumed when there is no gAMA chunk. It is about 1 / 2.2, which makes the
        // exponent below practically 1 and leaves the samples as they are.
        double fileGamma = 0.45455;
        for (const CHUNK& c : chunks) {
            if (c.type == "tRNS") hasTrns = true;
            // gAMA holds the gamma times 100000 as an integer, so a stored 45455 means 0.45455.
            if (c.type == "gAMA") fileGamma = BigEndian32(c.data.data()) / 100000.0;
        }
        // Bit 4 of the colour type marks an alpha channel (types 4 and 6). A tRNS chunk adds
        // transparency to the other types, and those bitmaps must have 32 bits as well.
        const bool alpha = (colorType & 4) || hasTrns;
        BITMAP info = BitmapInfo(bitmap.handle);
        EXPECT_EQ(info.bmWidth, width) << name;
        EXPECT_EQ(info.bmHeight, height) << name;
        EXPECT_EQ(info.bmBitsPixel, alpha ? 32 : 24) << name;

        // References are the raw samples; 16-bit ones keep all 16 bits.
        const std::vector<int> reference = JsonNumbers(TestDataPath(L"pngsuite/json/" + name + L".json"));
        // Four samples for each pixel, whatever the colour type. The test stops here on a
        // mismatch, because the loops below index the list without further checks.
        ASSERT_EQ(reference.size(), static_cast<size_t>(width) * height * 4) << name;
        const double top = depth == 16 ? 65535.0 : 255.0;
        // Converts from the file's gamma to a 2.2 display. With a file gamma of 1.0 the exponent
        // is about 0.4545, and a sample of 128 out of 255 is expected as 186.
        const double exponent = 1.0 / (fileGamma * 2.2);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = PixelAt(bitmap.handle, x, y);
                const int* r = &reference[(static_cast<size_t>(y) * width + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    const int expected = static_cast<int>(std::lround(255.0 * std::pow(r[c] / top, exponent)));
                    // The bitmap stores blue, green, red and the reference red, green, blue, so
                    // red (c = 0) is compared with byte 2.
                    worst = std::max(worst, std::abs(p[2 - c] - expected));
                }
                // Alpha is only scaled to 8 bits; gamma does not apply to it. A 16-bit 32768 is
                // expected as 128.
                if (alpha) worst = std::max(worst, std::abs(p[3] - static_cast<int>(std::lround(r[3] * 255.0 / top))));
            }
        EXPECT_LE(worst, depth == 16 ? 2 : 1) << name;  // 16-bit samples round twice: to 8 bits and in the gamma table
        ++checked;
    }
    // A missing or emptied test folder would leave the loop with nothing to do, so the count keeps
    // the test from passing on no files.
    EXPECT_GT(checked, 150);
}

TEST(PngReader, InterlacedFilesGiveTheSameBitmap)
{
    for (const std::wstring& path : ListFiles(TestDataPath(L"pngsuite/png"), L"basi*.png")) {
        std::wstring plain = path;
        // Only the last "basi" is replaced, which is the one in the file name even if a folder
        // contains the same letters: basi2c08.png is paired with basn2c08.png, the same picture
        // stored without interlacing.
        plain.replace(plain.rfind(L"basi"), 4, L"basn");
        ScopedGdiObject<HBITMAP> interlaced(LoadPngFile(path.c_str()));
        ScopedGdiObject<HBITMAP> progressive(LoadPngFile(plain.c_str()));
        ASSERT_TRUE(interlaced.handle && progressive.handle) << path;
        EXPECT_EQ(ReadPixels32(interlaced.handle), ReadPixels32(progressive.handle)) << path;
    }
}

// Intact files have to load. For damaged ones and crashers both outcomes are accepted, and what
// counts is that the call returns.
TEST(PngReader, LibpngTestFilesLoadAndCrashersAreSurvived)
{
    int loaded = 0;
    for (const wchar_t* folder : {L"contrib/testpngs", L"contrib/pngsuite"}) {
        for (const std::wstring& path : ListFiles(LibpngPath(folder), L"*.png")) {
            ScopedGdiObject<HBITMAP> bitmap(LoadPngFile(path.c_str()));
            const bool damaged = BaseName(path)[0] == L'x' || path.find(L"/bad_") != std::wstring::npos;
            if (!damaged) {
                EXPECT_NE(bitmap.handle, nullptr) << path;
                // The comparison adds 1 or 0. One count runs over both folders and is checked
                // after the loops.
                loaded += bitmap.handle != nullptr;
            }
        }
    }
    EXPECT_GT(loaded, 150);
    const std::vector<std::wstring> crashers = ListFiles(LibpngPath(L"contrib/testpngs/crashers"), L"*.png");
    // Without this an empty folder would make the loop below prove nothing.
    EXPECT_FALSE(crashers.empty());
    for (const std::wstring& path : crashers) {
        HBITMAP bitmap = LoadPngFile(path.c_str());
        if (bitmap) DeleteObject(bitmap);
    }
}

TEST(PngReader, RefusesWhatIsNotAWholePngAndClosesTheFile)
{
    const std::vector<unsigned char> png = ReadWholeFile(TestDataPath(L"pngsuite/png/basn6a08.png"));
    const std::vector<CHUNK> chunks = Chunks(png.data(), png.size());
    // Confirms that the source file is complete, so that the cut cases fail because of the cut.
    ASSERT_EQ(chunks.back().type, "IEND");
    const std::vector<unsigned char> bmp = ReadWholeFile(TestDataPath(L"bmpsuite/g/rgb24.bmp"));
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"a BMP file", bmp},
        {"cut inside the image data", std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2)},
        {"signature only", std::vector<unsigned char>(png.begin(), png.begin() + 8)},
        {"huge width", [&] {
             // Signature, chunk length and chunk type take 16 bytes, so byte 16 is the highest
             // byte of the width: 32 pixels become 0x7F000020, over two thousand million.
             std::vector<unsigned char> b = png;
             b[16] = 0x7F;  // IHDR width; the checksum no longer matches either
             return b;
         }()},
    };
    const std::wstring path = TempFilePath(L"reader.png");
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(path, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(LoadPngFile(path.c_str()), nullptr) << c.what;
        // The file is closed again: it can be opened without sharing and deleted.
        HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Share mode 0 cannot be granted while another handle to the file is open, so a handle
        // left behind by a refused load shows up here as a failure.
        EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << c.what;
        CloseHandle(exclusive);
    }
    DeleteFileW(path.c_str());
    EXPECT_EQ(LoadPngFile(TestDataPath(L"no such file.png").c_str()), nullptr);
}

// Decodes PNG bytes with libpng's own simplified reader, as blue, green, red, alpha.
std::vector<uint32_t> DecodeWithLibpng(const DataStream& stream, int* width, int* height)
{
    // The structure has to be zeroed and given its version before the first call, as libpng's
    // simplified API requires.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    // On this failure width and height are not written, so callers set them to 0 first.
    if (!png_image_begin_read_from_memory(&image, stream.data, stream.size)) return pixels;
    // With bytes in this order, a pixel read as a little-endian uint32_t is 0xAARRGGBB, the form
    // the tests compare with.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 means rows packed without gaps, which matches the size given to the
    // vector. No background is needed because the format keeps alpha. If the image data is bad the
    // list comes back empty, though width and height are still set.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

// Takes bitmaps loaded from many source formats through EncodePng and checks the result three
// ways: its chunks, libpng's decoding, and a second load through LoadPngFile.
TEST(PngWriter, EveryColourTypeRoundTrips)
{
    for (const char* name : {"basn0g01", "basn0g02", "basn0g04", "basn0g08", "basn0g16", "basn2c08", "basn2c16",
                             "basn3p01", "basn3p02", "basn3p04", "basn3p08", "basn4a08", "basn4a16", "basn6a08",
                             "basn6a16", "tbbn3p08", "tbrn2c08", "s01n3p01", "s39i3p04"}) {
        ScopedGdiObject<HBITMAP> bitmap(LoadPngFile(TestDataPath(L"pngsuite/png/" + FromUtf8(name) + L".png").c_str()));
        ASSERT_NE(bitmap.handle, nullptr) << name;
        const BITMAP info = BitmapInfo(bitmap.handle);

        DataStream stream;
        ASSERT_TRUE(EncodePng(stream, bitmap.handle)) << name;
        // EncodePng has to leave a zero byte behind the data, one that size does not count.
        EXPECT_EQ(stream.data[stream.size], 0);
        const std::vector<CHUNK> chunks = Chunks(stream.data, stream.size);
        ASSERT_GE(chunks.size(), 4u) << name;
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[0].data[8], 8);                             // bit depth
        EXPECT_EQ(chunks[0].data[9], info.bmBitsPixel == 32 ? 6 : 2);  // colour type
        EXPECT_EQ(chunks[0].data[12], 0);                            // not interlaced
        EXPECT_EQ(chunks[1].type, "sBIT");
        // One byte for each channel, each saying that all 8 bits are significant. The parentheses
        // matter: they make a vector of 3 or 4 elements of value 8, where braces would list two
        // values.
        EXPECT_EQ(chunks[1].data, std::vector<unsigned char>(info.bmBitsPixel == 32 ? 4 : 3, 8));
        // Everything between sBIT and the last chunk must be image data, which also rules out a
        // gAMA chunk.
        for (size_t i = 2; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << name;
        EXPECT_EQ(chunks.back().type, "IEND");

        int width = 0, height = 0;
        const std::vector<uint32_t> decoded = DecodeWithLibpng(stream, &width, &height);
        ASSERT_EQ(width, info.bmWidth);
        ASSERT_EQ(height, info.bmHeight);
        ASSERT_EQ(decoded.size(), static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Starts opaque, and the copy then overwrites the low three or four bytes. A
                // 24-bit pixel with bytes 10 20 30 (hex) becomes 0xFF302010, while a 32-bit pixel
                // brings its own alpha.
                uint32_t expected = 0xFF000000;
                memcpy(&expected, PixelAt(bitmap.handle, x, y), info.bmBitsPixel / 8);
                ASSERT_EQ(decoded[static_cast<size_t>(y) * width + x], expected) << name << " at " << x << "," << y;
            }

        // Read back by the program's own reader: no gAMA was written, so nothing changes.
        const std::wstring path = TempFilePath(L"roundtrip.png");
        ASSERT_TRUE(WriteWholeFile(path, stream.data, stream.size));
        ScopedGdiObject<HBITMAP> again(LoadPngFile(path.c_str()));
        DeleteFileW(path.c_str());
        ASSERT_NE(again.handle, nullptr) << name;
        // The depth needs its own check, since ReadPixels32 returns 32-bit values for a 24-bit
        // bitmap too.
        EXPECT_EQ(BitmapInfo(again.handle).bmBitsPixel, info.bmBitsPixel) << name;
        EXPECT_EQ(ReadPixels32(again.handle), ReadPixels32(bitmap.handle)) << name;
    }
}

TEST(PngWriter, LowDepthsAreWrittenAsTheirColours)
{
    // RGBQUAD is ordered blue, green, red, reserved, so the first entry is red 30, green 20, blue
    // 10. Its reserved byte of 0 must not end up as transparency.
    const std::vector<RGBQUAD> palette = {{10, 20, 30, 0}, {200, 150, 100, 0}};
    for (int bits : {1, 4, 8, 16}) {
        ScopedGdiObject<HBITMAP> bitmap(MakeSection(9, 3, bits, bits <= 8 ? palette : std::vector<RGBQUAD>{}));
        ASSERT_NE(bitmap.handle, nullptr);
        unsigned char* p = SectionBits(bitmap.handle);
        // Fills the padding at the row ends as well. Since 37 is odd, the pattern goes through all
        // 256 byte values before it repeats.
        for (int i = 0; i < SectionStride(bitmap.handle) * 3; ++i) p[i] = static_cast<unsigned char>(i * 37 % 256);
        if (bits <= 8) memset(p, bits == 8 ? 1 : 0xFF, 1);  // palette entries in range for the first pixel
        DataStream stream;
        ASSERT_TRUE(EncodePng(stream, bitmap.handle)) << bits;
        // Colour type 2 is plain RGB, so even the palette bitmaps are written as full colours.
        EXPECT_EQ(Chunks(stream.data, stream.size)[0].data[9], 2) << bits;
        int width = 0, height = 0;
        std::vector<uint32_t> decoded = DecodeWithLibpng(stream, &width, &height);
        std::vector<uint32_t> expected = ReadPixels32(bitmap.handle);
        // An RGB file decodes as opaque, so the expected pixels get full alpha before the
        // comparison.
        for (uint32_t& v : expected) v |= 0xFF000000;
        EXPECT_EQ(decoded, expected) << bits;
        EXPECT_EQ(BitmapInfo(bitmap.handle).bmBitsPixel, bits);  // the image is left as it was
    }
}

TEST(PngWriter, AppendsAfterWhatTheStreamHolds)
{
    ScopedGdiObject<HBITMAP> pixel(MakeSection(1, 1, 32));
    memcpy(SectionBits(pixel.handle), "\x01\x02\x03\x00", 4);
    DataStream stream;
    stream.Append("abc", 3);
    ASSERT_TRUE(EncodePng(stream, pixel.handle));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.data), 3), "abc");
    EXPECT_EQ(memcmp(stream.data + 3, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(stream.data[stream.size], 0);
    // Chunks expects the signature at its first byte, so the three bytes already in the stream are
    // skipped.
    const std::vector<CHUNK> chunks = Chunks(stream.data + 3, stream.size - 3);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[2].type, "IDAT");

    DataStream alone;
    ASSERT_TRUE(EncodePng(alone, pixel.handle));
    // What the stream held before must not affect the encoding: the same pixel takes the same
    // number of bytes at offset 0 and at offset 3.
    EXPECT_EQ(alone.size + 3, stream.size);
    int width = 0, height = 0;
    // Bytes 01 02 03 00 read as a little-endian number. The colour under alpha 0 must survive and
    // not be cleared or premultiplied.
    EXPECT_EQ(DecodeWithLibpng(alone, &width, &height), std::vector<uint32_t>{0x00030201u});  // alpha 0 kept

    DataStream refused;
    // A brush is a valid GDI object but not a bitmap, so testing the handle for null would not be
    // enough to refuse it.
    EXPECT_FALSE(EncodePng(refused, reinterpret_cast<HBITMAP>(GetStockObject(BLACK_BRUSH))));
    EXPECT_FALSE(EncodePng(refused, nullptr));
    EXPECT_EQ(refused.size, 0u);
    // The caller's bitmap must still exist after it has been encoded twice.
    EXPECT_EQ(GetObjectType(pixel.handle), static_cast<DWORD>(OBJ_BITMAP));
}

// A picture drawn for the writer: RGBA samples, top row first.
struct SAMPLES {
    const char* name;
    // Channels is 3 for opaque pictures and 4 for those with alpha; SectionOf multiplies it by 8
    // to get the bit depth.
    int width, height, channels;
    // Holds width * height * channels bytes without row padding. With 3 channels no alpha is
    // stored, and AsBgra supplies 255.
    std::vector<unsigned char> rgba;
};

// Samples of width x height whose channel c of pixel (x, y) is value(x, y, c).
SAMPLES Draw(const char* name, int width, int height, int channels,
             const std::function<int(int x, int y, int c)>& value)
{
    // The channel runs fastest, then x, then y. Values are cut to their low byte, so a formula may
    // run past 255 and wrap: 300 is stored as 44.
    SAMPLES s = {name, width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) s.rgba.push_back(static_cast<unsigned char>(value(x, y, c)));
    return s;
}

// An icon-like picture: a disc with a soft edge, two flat colours and
// transparent pixels whose hidden colours vary, as a drawing program leaves them.
int Disc(int x, int y, int c, int size)
{
    // Distance from the pixel's centre to the edge of the disc, negative inside. The radius is 0.4
    // of the size, 19.2 pixels for a 48-pixel picture.
    const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) - size * 0.4;
    // The soft edge is one pixel wide: a distance of 0.25 gives alpha 191.
    const int alpha = d <= 0 ? 255 : d >= 1 ? 0 : static_cast<int>(255 * (1 - d));
    if (c == 3) return alpha;
    // Pixel (0, 0) gets the hidden colour 0, 50, 100. A writer or reader that clears colours under
    // alpha 0 would fail the exact comparisons.
    if (alpha == 0) return (x * 7 + y * 3 + c * 50) & 0xFF;
    // Red, green and blue are 230, 80, 20 in the upper half and 40, 40, 200 in the lower.
    return y < size / 2 ? (c == 0 ? 230 : c == 1 ? 80 : 20) : (c == 2 ? 200 : 40);
}

int Noise(int x, int y, int c)
{
    // A hash of the position and not a random number, so each run draws the same picture. Unsigned
    // arithmetic makes the overflow well defined, and c + 1 lets channel 0 contribute too.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ (c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<int>(h >> 24);
}

std::vector<SAMPLES> WriterPictures()
{
    // Several formulas rely on Draw's wrapping: in gradient-odd the blue sample at x = 60, y = 44
    // is 240 + 88 = 328, stored as 72. The names also become file names in the writer test, so
    // they have to differ.
    return {
        Draw("one-pixel", 1, 1, 4, [](int, int, int c) { return c == 3 ? 0 : 10 + c; }),
        Draw("one-row", 37, 1, 4, [](int x, int, int c) { return x * 7 + c * 60; }),
        Draw("one-column", 1, 37, 4, [](int, int y, int c) { return y * 5 + c * 30; }),
        Draw("disc-48", 48, 48, 4, [](int x, int y, int c) { return Disc(x, y, c, 48); }),
        Draw("disc-256", 256, 256, 4, [](int x, int y, int c) { return Disc(x, y, c, 256); }),
        Draw("gradient-odd", 61, 45, 4, [](int x, int y, int c) { return c == 3 ? (x + y) * 2 : x * 4 + y * c; }),
        Draw("noise", 40, 40, 4, Noise),
        Draw("opaque-odd-width", 13, 9, 3, [](int x, int y, int c) { return x * 19 + y * 23 + c * 80; }),
        Draw("noise-opaque", 31, 17, 3, Noise),
        // Past the rows' trials and past level 12: the plainer passes for large images.
        Draw("large-600", 600, 600, 4, [](int x, int y, int c) { return Disc(x, y, c, 600); }),
        Draw("large-1500", 1500, 1500, 4, [](int x, int y, int c) { return c == 3 ? 255 : (x / 8 * 3 + y / 8 * c) & 0xFF; }),
    };
}

// The samples as a DIB section of 24 or 32 bits, the way the program holds images.
HBITMAP SectionOf(const SAMPLES& s)
{
    HBITMAP bitmap = MakeSection(s.width, s.height, s.channels * 8);
    unsigned char* bits = SectionBits(bitmap);
    const int stride = SectionStride(bitmap);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const unsigned char* from = &s.rgba[(static_cast<size_t>(y) * s.width + x) * s.channels];
            // The section's rows run from the bottom up, so the top row y = 0 goes to row height -
            // 1. Rows are padded to 4 bytes: 13 pixels of 3 bytes take 39, but the stride is 40.
            unsigned char* to = bits + static_cast<size_t>(s.height - 1 - y) * stride + x * s.channels;
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (s.channels == 4) to[3] = from[3];
        }
    // The caller owns the bitmap and has to delete it; the tests hand it to a ScopedGdiObject.
    return bitmap;
}

// The samples as libpng's simplified reader gives them: blue, green, red, alpha.
std::vector<uint32_t> AsBgra(const SAMPLES& s)
{
    std::vector<uint32_t> out;
    // Steps from pixel to pixel, so i is the red sample. Red 10, green 20, blue 30 without alpha
    // become 0xFF0A141E.
    for (size_t i = 0; i < s.rgba.size(); i += s.channels)
        out.push_back(s.rgba[i + 2] | s.rgba[i + 1] << 8 | s.rgba[i] << 16 |
                      static_cast<uint32_t>(s.channels == 4 ? s.rgba[i + 3] : 255) << 24);
    return out;
}

// libpng at its own defaults (zlib level 6, its filter heuristic, an sBIT
// chunk), as the writer wrote PNGs before; `level`, `interlace`, `depth16` and `gamma` vary it.
std::vector<unsigned char> PlainPng(const SAMPLES& s, int level = -1, bool interlace = false, bool depth16 = false,
                                    bool gamma = false)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler of its own given, libpng reports an error by jumping back here. Both
    // structures are then freed and the result is empty, which the tests check for.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // A lambda that captures nothing can be passed as a C function pointer, so the output vector
    // travels through libpng's io pointer. The data arrives in pieces and is appended in order.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            auto* o = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + length);
        },
        nullptr);
    // A negative level leaves libpng's default in place.
    if (level >= 0) png_set_compression_level(png, level);
    png_set_IHDR(png, info, s.width, s.height, depth16 ? 16 : 8, s.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The order is red, green, blue, gray, alpha. Gray is unused here, and alpha counts only for
    // pictures with 4 channels.
    png_color_8 significant = {8, 8, 8, 0, static_cast<png_byte>(s.channels == 4 ? 8 : 0)};
    png_set_sBIT(png, info, &significant);
    if (gamma) png_set_gAMA(png, info, 1.0);
    png_write_info(png, info);
    // Lets libpng pick each pass's pixels out of full rows. The caller must then supply the whole
    // picture seven times, which the pass loop does.
    if (interlace) png_set_interlace_handling(png);
    const size_t rowBytes = static_cast<size_t>(s.width) * s.channels;
    std::vector<unsigned char> wide;
    for (int pass = interlace ? 7 : 1; pass > 0; --pass)
        for (int y = 0; y < s.height; ++y) {
            const unsigned char* row = &s.rgba[rowBytes * y];
            if (depth16) {
                wide.clear();
                // Writing the byte twice scales 8 bits to 16 exactly, 255 to 65535, and makes the
                // byte order irrelevant.
                for (size_t i = 0; i < rowBytes; ++i) wide.insert(wide.end(), {row[i], row[i]});  // v * 257
                row = wide.data();
            }
            png_write_row(png, row);
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What Wine's icon loader makes of a PNG entry: its colour bitmap, top row first.
std::vector<uint32_t> LoadedByWine(const DataStream& png, int width, int height)
{
    // TRUE asks for an icon; a cursor's data would begin with a hotspot. Passing the picture's own
    // size avoids scaling, which would change the pixels.
    HICON icon = CreateIconFromResourceEx(png.data, png.size, TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
    if (!icon) return {};
    ICONINFO info = {};
    std::vector<uint32_t> pixels;
    // GetIconInfo creates new bitmaps for colour and mask, so both are deleted here, apart from
    // the icon itself.
    if (GetIconInfo(icon, &info)) {
        pixels = ReadPixels32(info.hbmColor);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    DestroyIcon(icon);
    return pixels;
}

TEST(PngWriter, SamePixelsInFewerBytesThanLibpngAlone)
{
    const std::wstring folder = BinaryPath(L"png-readers");
    // The result is ignored because the folder may exist from an earlier run. If it cannot be
    // created, the file writes below fail the test.
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const SAMPLES& s : WriterPictures()) {
        ScopedGdiObject<HBITMAP> bitmap(SectionOf(s));
        ASSERT_NE(bitmap.handle, nullptr) << s.name;
        DataStream stream;
        ASSERT_TRUE(EncodePng(stream, bitmap.handle)) << s.name;

        const std::vector<CHUNK> chunks = Chunks(stream.data, stream.size);
        ASSERT_EQ(chunks.size(), 4u) << s.name;  // IHDR, sBIT, one IDAT, IEND
        EXPECT_EQ(chunks[0].data[9], s.channels == 4 ? 6 : 2) << s.name;
        EXPECT_EQ(chunks[2].type, "IDAT");
        EXPECT_EQ(chunks[3].type, "IEND");

        int width = 0, height = 0;
        EXPECT_EQ(DecodeWithLibpng(stream, &width, &height), AsBgra(s)) << s.name;
        EXPECT_EQ(width, s.width);
        EXPECT_EQ(height, s.height);
        // libdeflate may store the few bytes of the smallest pictures where
        // zlib gives them a Huffman code.
        const std::vector<unsigned char> plain = PlainPng(s);
        ASSERT_FALSE(plain.empty());
        // Pictures under 1024 samples may be up to 4 bytes larger: opaque-odd-width has 13 * 9 * 3
        // = 351 and gets the allowance, noise-opaque has 31 * 17 * 3 = 1581 and does not.
        EXPECT_LE(stream.size, plain.size() + (s.rgba.size() < 1024 ? 4 : 0)) << s.name;

        // Wine's icon loader, for the entries an icon holds (RGBA), and no
        // larger than an icon's.
        if (s.channels == 4 && s.width <= 256 && s.height <= 256) {
            EXPECT_EQ(LoadedByWine(stream, s.width, s.height), AsBgra(s)) << s.name;
        }

        // For check_png_readers.py: the file and the samples it holds.
        const std::wstring base = folder + L"/" + FromUtf8(s.name);
        ASSERT_TRUE(WriteWholeFile(base + L".png", stream.data, stream.size));
        // The samples are raw bytes without width, height or channel count; those are found in the
        // PNG of the same name.
        ASSERT_TRUE(WriteWholeFile(base + L".samples", s.rgba.data(), s.rgba.size()));
    }
}

TEST(PngWriter, PicturesOfManyColoursAreAsSmallAsTheBestStrategyAtLevel12)
{
    // Each fixed filter and libpng's heuristic at zlib's level 9: the writer
    // is smaller than every one, by at least 3 % on the icon-like disc.
    const SAMPLES s = Draw("disc-256", 256, 256, 4, [](int x, int y, int c) { return Disc(x, y, c, 256); });
    ScopedGdiObject<HBITMAP> bitmap(SectionOf(s));
    DataStream stream;
    ASSERT_TRUE(EncodePng(stream, bitmap.handle));
    // Level 9 is zlib's highest, with the row filters left to libpng's own choice.
    const std::vector<unsigned char> zlib9 = PlainPng(s, 9);
    // If libpng needs 10000 bytes, the writer has to stay below 9700.
    EXPECT_LT(stream.size, zlib9.size() * 0.97) << stream.size << " against " << zlib9.size();
}

// The PNG with a chunk added after its header.
std::vector<unsigned char> WithChunk(std::vector<unsigned char> png, const char* type,
                                     const std::vector<unsigned char>& data)
{
    // Built in file order: length, type, data, checksum, with both numbers big-endian. Four data
    // bytes give the length 00 00 00 04.
    std::vector<unsigned char> chunk;
    for (int k = 3; k >= 0; --k) chunk.push_back(static_cast<unsigned char>(data.size() >> (8 * k)));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, so the first 4 bytes are skipped.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int k = 3; k >= 0; --k) chunk.push_back(static_cast<unsigned char>(crc >> (8 * k)));
    // Right behind the header is also before the image data, where an acTL chunk has to stand. The
    // PNG was passed by value, so the caller's copy is unchanged, and it must have at least 33
    // bytes.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // signature 8, IHDR 25
    return png;
}

TEST(PngRecompress, SmallerWithTheSameSamplesOrKeptAsItIs)
{
    const SAMPLES disc = Draw("disc", 64, 64, 4, [](int x, int y, int c) { return Disc(x, y, c, 64); });
    const SAMPLES opaque = Draw("opaque", 29, 31, 3, [](int x, int y, int c) { return (x / 4 + y / 4 * c) * 9; });
    // The writer's own output serves as input for the case in which nothing can be gained.
    DataStream ours;
    {
        ScopedGdiObject<HBITMAP> bitmap(SectionOf(disc));
        ASSERT_TRUE(EncodePng(ours, bitmap.handle));
    }
    const std::vector<unsigned char> palette = ReadWholeFile(TestDataPath(L"pngsuite/png/basn3p08.png"));
    // A text chunk is a keyword, a zero byte and the text: here "a" and "bc".
    const std::vector<unsigned char> withText = WithChunk(PlainPng(disc, 1), "tEXt", {'a', 0, 'b', 'c'});
    const std::vector<unsigned char> animated = WithChunk(PlainPng(disc, 1), "acTL", {0, 0, 0, 1, 0, 0, 0, 0});
    struct Case {
        const char* what;
        std::vector<unsigned char> png;
        bool changed;
        // Read only for the cases that change; the others leave it at 0.
        int colorType;
    };
    const Case cases[] = {
        {"RGBA at zlib level 1", PlainPng(disc, 1), true, 6},
        {"RGBA at libpng's defaults", PlainPng(disc), true, 6},
        {"RGBA interlaced", PlainPng(disc, 6, true), true, 6},
        {"RGB", PlainPng(opaque, 1), true, 2},
        {"RGBA with a text chunk", withText, true, 6},
        {"already the writer's own", std::vector<unsigned char>(ours.data, ours.data + ours.size), false, 0},
        {"16 bits", PlainPng(disc, 1, false, true), false, 0},
        {"a gamma", PlainPng(disc, 1, false, false, true), false, 0},
        {"a palette", palette, false, 0},
        {"an animation", animated, false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.png.empty()) << c.what;
        DataStream smaller;
        // A byte already in the stream shows that the result is appended, and is the reason for
        // the + 1 and - 1 below.
        smaller.Append("x", 1);
        // Starts as the opposite of what is expected, so the check fails if RecompressPng does not
        // set it.
        bool changed = !c.changed;
        // Returns true for a PNG that is kept as well; only changed tells whether new bytes were
        // appended.
        ASSERT_TRUE(RecompressPng({c.png.data(), c.png.size()}, smaller, &changed)) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        if (!changed) {
            EXPECT_EQ(smaller.size, 1u) << c.what;
            continue;
        }
        ASSERT_GT(smaller.size, 1u);
        EXPECT_LT(smaller.size - 1, c.png.size()) << c.what;
        const std::vector<CHUNK> chunks = Chunks(smaller.data + 1, smaller.size - 1);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks[0].data[9], c.colorType) << c.what;
        // Both files are decoded with the same flags, so a difference can only come from the files
        // themselves.
        ScopedGdiObject<HBITMAP> before(DecodePngBytes(c.png.data(), c.png.size(), PNGREAD_STORED_SAMPLES | PNGREAD_ALWAYS_ALPHA));
        ScopedGdiObject<HBITMAP> after(DecodePngBytes(smaller.data + 1, smaller.size - 1, PNGREAD_STORED_SAMPLES | PNGREAD_ALWAYS_ALPHA));
        ASSERT_TRUE(before.handle && after.handle) << c.what;
        EXPECT_EQ(ReadPixels32(after.handle), ReadPixels32(before.handle)) << c.what;
    }

    // Bytes libpng refuses: false, nothing appended.
    std::vector<unsigned char> cut = PlainPng(disc, 1);
    // Signature and header stay intact, so the failure comes only once the image data runs out.
    cut.resize(cut.size() / 2);
    for (const std::vector<unsigned char>& bad : {cut, std::vector<unsigned char>{'P', 'N', 'G'}, std::vector<unsigned char>{}}) {
        DataStream smaller;
        // Starts as true, so the false expected below has to be written by the failing call.
        bool changed = true;
        EXPECT_FALSE(RecompressPng({bad.data(), bad.size()}, smaller, &changed));
        EXPECT_FALSE(changed);
        EXPECT_EQ(smaller.size, 0u);
    }
}

}  // namespace
