// tests/png_tests.cpp - the PNG reader on the PngSuite and libpng's own files,
// and the PNG writer checked by reading its output back with libpng.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/win32_holders.h"

#include "imaging/png_reader.h"
#include "imaging/png_writer.h"
#include "support/bitmaps.h"
#include "support/test_support.h"

namespace {

uint32_t BigEndian32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct CHUNK {
    std::string type;
    std::vector<unsigned char> data;
};

std::vector<CHUNK> Chunks(const unsigned char* png, size_t size)
{
    std::vector<CHUNK> chunks;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = BigEndian32(png + at);
        if (at + 12 + length > size) break;
        chunks.push_back({std::string(reinterpret_cast<const char*>(png + at + 4), 4),
                          std::vector<unsigned char>(png + at + 8, png + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

std::wstring BaseName(const std::wstring& path)
{
    const std::wstring name = path.substr(path.rfind(L'/') + 1);
    return name.substr(0, name.rfind(L'.'));
}

TEST(PngReader, PngSuiteMatchesTheReferenceAfterGamma)
{
    int checked = 0;
    for (const std::wstring& path : ListFiles(TestDataPath(L"pngsuite/png"), L"*.png")) {
        const std::wstring name = BaseName(path);
        ScopedGdiObject<HBITMAP> bitmap(LoadPngFile(path.c_str()));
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
        double fileGamma = 0.45455;
        for (const CHUNK& c : chunks) {
            if (c.type == "tRNS") hasTrns = true;
            if (c.type == "gAMA") fileGamma = BigEndian32(c.data.data()) / 100000.0;
        }
        const bool alpha = (colorType & 4) || hasTrns;
        BITMAP info = BitmapInfo(bitmap.handle);
        EXPECT_EQ(info.bmWidth, width) << name;
        EXPECT_EQ(info.bmHeight, height) << name;
        EXPECT_EQ(info.bmBitsPixel, alpha ? 32 : 24) << name;

        // References are the raw samples; 16-bit ones keep all 16 bits.
        const std::vector<int> reference = JsonNumbers(TestDataPath(L"pngsuite/json/" + name + L".json"));
        ASSERT_EQ(reference.size(), static_cast<size_t>(width) * height * 4) << name;
        const double top = depth == 16 ? 65535.0 : 255.0;
        const double exponent = 1.0 / (fileGamma * 2.2);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = PixelAt(bitmap.handle, x, y);
                const int* r = &reference[(static_cast<size_t>(y) * width + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    const int expected = static_cast<int>(std::lround(255.0 * std::pow(r[c] / top, exponent)));
                    worst = std::max(worst, std::abs(p[2 - c] - expected));
                }
                if (alpha) worst = std::max(worst, std::abs(p[3] - static_cast<int>(std::lround(r[3] * 255.0 / top))));
            }
        EXPECT_LE(worst, depth == 16 ? 2 : 1) << name;  // 16-bit samples round twice: to 8 bits and in the gamma table
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

TEST(PngReader, InterlacedFilesGiveTheSameBitmap)
{
    for (const std::wstring& path : ListFiles(TestDataPath(L"pngsuite/png"), L"basi*.png")) {
        std::wstring plain = path;
        plain.replace(plain.rfind(L"basi"), 4, L"basn");
        ScopedGdiObject<HBITMAP> interlaced(LoadPngFile(path.c_str()));
        ScopedGdiObject<HBITMAP> progressive(LoadPngFile(plain.c_str()));
        ASSERT_TRUE(interlaced.handle && progressive.handle) << path;
        EXPECT_EQ(ReadPixels32(interlaced.handle), ReadPixels32(progressive.handle)) << path;
    }
}

TEST(PngReader, LibpngTestFilesLoadAndCrashersAreSurvived)
{
    int loaded = 0;
    for (const wchar_t* folder : {L"contrib/testpngs", L"contrib/pngsuite"}) {
        for (const std::wstring& path : ListFiles(LibpngPath(folder), L"*.png")) {
            ScopedGdiObject<HBITMAP> bitmap(LoadPngFile(path.c_str()));
            const bool damaged = BaseName(path)[0] == L'x' || path.find(L"/bad_") != std::wstring::npos;
            if (!damaged) {
                EXPECT_NE(bitmap.handle, nullptr) << path;
                loaded += bitmap.handle != nullptr;
            }
        }
    }
    EXPECT_GT(loaded, 150);
    const std::vector<std::wstring> crashers = ListFiles(LibpngPath(L"contrib/testpngs/crashers"), L"*.png");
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
        EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << c.what;
        CloseHandle(exclusive);
    }
    DeleteFileW(path.c_str());
    EXPECT_EQ(LoadPngFile(TestDataPath(L"no such file.png").c_str()), nullptr);
}

// Decodes PNG bytes with libpng's own simplified reader, as blue, green, red, alpha.
std::vector<uint32_t> DecodeWithLibpng(const DataStream& stream, int* width, int* height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_memory(&image, stream.data, stream.size)) return pixels;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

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
        EXPECT_EQ(stream.data[stream.size], 0);
        const std::vector<CHUNK> chunks = Chunks(stream.data, stream.size);
        ASSERT_GE(chunks.size(), 4u) << name;
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[0].data[8], 8);                             // bit depth
        EXPECT_EQ(chunks[0].data[9], info.bmBitsPixel == 32 ? 6 : 2);  // colour type
        EXPECT_EQ(chunks[0].data[12], 0);                            // not interlaced
        EXPECT_EQ(chunks[1].type, "sBIT");
        EXPECT_EQ(chunks[1].data, std::vector<unsigned char>(info.bmBitsPixel == 32 ? 4 : 3, 8));
        for (size_t i = 2; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << name;
        EXPECT_EQ(chunks.back().type, "IEND");

        int width = 0, height = 0;
        const std::vector<uint32_t> decoded = DecodeWithLibpng(stream, &width, &height);
        ASSERT_EQ(width, info.bmWidth);
        ASSERT_EQ(height, info.bmHeight);
        ASSERT_EQ(decoded.size(), static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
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
        EXPECT_EQ(BitmapInfo(again.handle).bmBitsPixel, info.bmBitsPixel) << name;
        EXPECT_EQ(ReadPixels32(again.handle), ReadPixels32(bitmap.handle)) << name;
    }
}

TEST(PngWriter, LowDepthsAreWrittenAsTheirColours)
{
    const std::vector<RGBQUAD> palette = {{10, 20, 30, 0}, {200, 150, 100, 0}};
    for (int bits : {1, 4, 8, 16}) {
        ScopedGdiObject<HBITMAP> bitmap(MakeSection(9, 3, bits, bits <= 8 ? palette : std::vector<RGBQUAD>{}));
        ASSERT_NE(bitmap.handle, nullptr);
        unsigned char* p = SectionBits(bitmap.handle);
        for (int i = 0; i < SectionStride(bitmap.handle) * 3; ++i) p[i] = static_cast<unsigned char>(i * 37 % 256);
        if (bits <= 8) memset(p, bits == 8 ? 1 : 0xFF, 1);  // palette entries in range for the first pixel
        DataStream stream;
        ASSERT_TRUE(EncodePng(stream, bitmap.handle)) << bits;
        EXPECT_EQ(Chunks(stream.data, stream.size)[0].data[9], 2) << bits;
        int width = 0, height = 0;
        std::vector<uint32_t> decoded = DecodeWithLibpng(stream, &width, &height);
        std::vector<uint32_t> expected = ReadPixels32(bitmap.handle);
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
    const std::vector<CHUNK> chunks = Chunks(stream.data + 3, stream.size - 3);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[2].type, "IDAT");

    DataStream alone;
    ASSERT_TRUE(EncodePng(alone, pixel.handle));
    EXPECT_EQ(alone.size + 3, stream.size);
    int width = 0, height = 0;
    EXPECT_EQ(DecodeWithLibpng(alone, &width, &height), std::vector<uint32_t>{0x00030201u});  // alpha 0 kept

    DataStream refused;
    EXPECT_FALSE(EncodePng(refused, reinterpret_cast<HBITMAP>(GetStockObject(BLACK_BRUSH))));
    EXPECT_FALSE(EncodePng(refused, nullptr));
    EXPECT_EQ(refused.size, 0u);
    EXPECT_EQ(GetObjectType(pixel.handle), static_cast<DWORD>(OBJ_BITMAP));
}

}  // namespace
