// tests/bmp_reader_tests.cpp - the BMP reader on made files and on the corpora.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "resources/resource.h"

#include "imaging/bmp_reader.h"
#include "imaging/dib_header.h"
#include "model/win32_holders.h"
#include "support/bitmaps.h"
#include "support/icon_samples.h"
#include "support/test_support.h"

namespace {

const DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);

// Decodes the bytes as the program does once it has read a file, placed to
// end where an inaccessible page begins: a read past them faults.
struct LOADRESULT {
    HBITMAP bitmap;
    DWORD error;
};
LOADRESULT LoadBytes(const std::vector<unsigned char>& bytes)
{
    GUARDEDBYTES guarded(bytes.size());
    const unsigned char* placed = guarded.Place(bytes);
    SetLastError(0xBAD);
    HBITMAP bitmap = DecodeBmpBytes(placed, bytes.size());
    return {bitmap, GetLastError()};
}

// The file read whole and decoded, as the program reads a BMP file.
HBITMAP LoadThroughAddPath(const std::wstring& path) { return LoadBitmapFile(path.c_str()); }

// The reader's first route, kept as the reference for the one that reads
// pixels straight into the section: every pixel through SetDIBits.
HBITMAP LoadThroughSetDIBits(const std::wstring& path)
{
    const std::vector<unsigned char> file = ReadWholeFile(path);
    if (file.size() < 14 + 4) return nullptr;
    const uint32_t offset = file[10] | file[11] << 8 | file[12] << 16 | static_cast<uint32_t>(file[13]) << 24;
    if (offset <= 14 || offset >= file.size()) return nullptr;
    // The header and colour table as the system's functions read them from a
    // file in memory: a table longer than the room before the pixels runs on
    // into them. Room for the longest header, its masks and a full table.
    const size_t infoEnd = std::min(file.size(), std::max<size_t>(offset, 14 + 124 + 16 + 1024));
    std::vector<unsigned char> info(file.begin() + 14, file.begin() + infoEnd);
    info.resize(std::max<size_t>(info.size(), 124 + 16 + 1024));
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    // No DIB section is compressed: the section has the header without its compression.
    std::vector<unsigned char> sectionInfo = info;
    auto* sectionHeader = reinterpret_cast<BITMAPINFO*>(sectionInfo.data());
    if (header->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) &&
        (header->bmiHeader.biCompression == BI_RLE8 || header->bmiHeader.biCompression == BI_RLE4)) {
        sectionHeader->bmiHeader.biCompression = BI_RGB;
        sectionHeader->bmiHeader.biSizeImage = 0;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, sectionHeader, DIB_RGB_COLORS, &bits, nullptr, 0);
    BITMAP described = {};
    if (bitmap && GetObjectW(bitmap, sizeof described, &described) &&
        !SetDIBits(dc, bitmap, 0, described.bmHeight, file.data() + offset, header, DIB_RGB_COLORS)) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    DeleteDC(dc);
    return bitmap;
}

// A 3 x 2 24-bit image, rows padded to 12 bytes, bottom row first.
std::vector<unsigned char> Rgb24Pixels()
{
    std::vector<unsigned char> pixels(24, 0);
    for (int i = 0; i < 24; ++i) pixels[i] = static_cast<unsigned char>(i * 10 + 1);
    return pixels;
}

TEST(BmpReader, ReadsBottomUpAndTopDownFiles)
{
    const std::vector<unsigned char> pixels = Rgb24Pixels();
    for (int height : {2, -2}) {
        LOADRESULT r = LoadBytes(MakeBmp(3, height, 24, BI_RGB, {}, pixels));
        ScopedGdiObject<HBITMAP> bitmap(r.bitmap);
        ASSERT_NE(bitmap.handle, nullptr) << height;
        EXPECT_EQ(BitmapInfo(bitmap.handle).bmBitsPixel, 24);
        EXPECT_EQ(BitmapInfo(bitmap.handle).bmHeight, 2);
        // A bottom-up file stores its top row last, a top-down file first.
        const std::vector<uint32_t> read = ReadPixels32(bitmap.handle);
        ASSERT_EQ(read.size(), 6u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const int fileRow = height > 0 ? 1 - y : y;
                const unsigned char* p = &pixels[fileRow * 12 + x * 3];
                EXPECT_EQ(read[y * 3 + x] & 0xFFFFFF, uint32_t(p[0] | p[1] << 8 | p[2] << 16)) << height << ": " << x << "," << y;
            }
    }
}

TEST(BmpReader, PaletteFilesKeepDepthAndColourTable)
{
    struct Case {
        int bits;
        std::vector<uint32_t> table;
    };
    const Case cases[] = {{1, {0x000000, 0xFF8040}}, {4, std::vector<uint32_t>(16, 0x123456)},
                          {8, std::vector<uint32_t>(256, 0x00A0B0)}};
    for (const Case& c : cases) {
        std::vector<uint32_t> table = c.table;
        table[1] = 0x00C08020;
        LOADRESULT r = LoadBytes(MakeBmp(8, 2, c.bits, BI_RGB, table, std::vector<unsigned char>(16, 0x11)));
        ScopedGdiObject<HBITMAP> bitmap(r.bitmap);
        ASSERT_NE(bitmap.handle, nullptr) << c.bits;
        EXPECT_EQ(BitmapInfo(bitmap.handle).bmBitsPixel, c.bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap.handle);
        RGBQUAD read[256] = {};
        EXPECT_EQ(GetDIBColorTable(dc, 0, 256, read), table.size());
        SelectObject(dc, old);
        DeleteDC(dc);
        uint32_t second;
        memcpy(&second, &read[1], 4);
        EXPECT_EQ(second, 0x00C08020u) << c.bits;
    }
}

TEST(BmpReader, RefusesBadHeadersAndBlocks)
{
    const std::vector<unsigned char> good = MakeBmp(3, 2, 24, BI_RGB, {}, Rgb24Pixels());
    auto with = [&](size_t offset, std::vector<unsigned char> value) {
        std::vector<unsigned char> bytes = good;
        std::copy(value.begin(), value.end(), bytes.begin() + offset);
        return bytes;
    };
    auto le32 = [](uint32_t v) { return std::vector<unsigned char>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    const uint32_t bigSide = 100000;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        DWORD error = kBadImage;
    };
    const Case cases[] = {
        {"type BA", with(0, {'B', 'A'})},
        {"offset 14", with(10, le32(14))},
        {"offset 1079", with(10, le32(1079))},
        {"pixels fewer than the rows need", with(22, le32(3))},
        {"huge width", with(18, le32(bigSide)), static_cast<DWORD>(-IDS_ERR_TOOLARGE)},
        {"negative width", with(18, le32(static_cast<uint32_t>(-3)))},
        {"header size 0", with(14, le32(0))},
        {"colour count beyond the block", with(46, le32(300))},
        {"bit fields without masks", with(30, le32(BI_BITFIELDS))},
    };
    for (const Case& c : cases) {
        LOADRESULT r = LoadBytes(c.bytes);
        EXPECT_EQ(r.bitmap, nullptr) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        if (r.bitmap) DeleteObject(r.bitmap);
    }

    // Fields the reader does not go by, as the system's loader does not: the
    // file header's size and reserved words (the pixels are where its offset
    // says), a header that runs into the pixels but not past the file, and a
    // full colour table after a long header.
    const Case read[] = {
        {"reserved 1", with(6, {1, 0})},
        {"reserved 2", with(8, {0, 1})},
        {"size 0", with(2, le32(0))},
        {"size equal to offset", with(2, le32(54))},
        {"size past the end of the file", with(2, le32(79))},
        {"header longer than its block", with(14, le32(41))},
        {"a 256-colour file with a 108-byte header",
         [] {
             Bytes b;
             b.u8('B').u8('M').u32(14 + 108 + 1024 + 4).u16(0).u16(0).u32(14 + 108 + 1024);
             b.u32(108).u32(1).u32(1).u16(1).u16(8).u32(0).u32(4).u32(0).u32(0).u32(256).u32(0).fill(68, 0);
             b.fill(1024 + 4, 0);
             return b.data;
         }()},
    };
    for (const Case& c : read) {
        ScopedGdiObject<HBITMAP> bitmap(LoadBytes(c.bytes).bitmap);
        EXPECT_NE(bitmap.handle, nullptr) << c.what;
    }

    SetLastError(0);
    EXPECT_EQ(LoadThroughAddPath(TestDataPath(L"no such file.bmp")), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(BmpReader, RefusesAFileCutAnywhere)
{
    const std::vector<unsigned char> whole = ReadWholeFile(TestDataPath(L"bmpsuite/g/pal8.bmp"));
    ASSERT_GT(whole.size(), 1000u);
    for (size_t cut = 0; cut < whole.size(); cut += cut < 1100 ? 1 : 97) {
        LOADRESULT r = LoadBytes(std::vector<unsigned char>(whole.begin(), whole.begin() + cut));
        ASSERT_EQ(r.bitmap, nullptr) << "cut at " << cut;
        ASSERT_EQ(r.error, kBadImage) << "cut at " << cut;
        ASSERT_FALSE(BmpBlocksPresent(whole.data(), cut)) << "cut at " << cut;
    }
    EXPECT_TRUE(BmpBlocksPresent(whole.data(), whole.size()));
    LOADRESULT r = LoadBytes(whole);
    EXPECT_NE(r.bitmap, nullptr);
    DeleteObject(r.bitmap);
}

// Every header length, cut anywhere, placed to end at an inaccessible page:
// no field past the end is read, and a whole header gives its fields.
TEST(DibHeader, ReadsNoFieldPastTheBytes)
{
    for (uint32_t size : {12u, 40u, 108u, 124u}) {
        Bytes b;
        if (size == 12) {
            b.u32(12).u16(300).u16(200).u16(1).u16(8);
        } else {
            b.u32(size).u32(static_cast<uint32_t>(-300)).u32(200).u16(1).u16(32).u32(BI_BITFIELDS).u32(7);
            b.u32(0).u32(0).u32(5).u32(0).fill(size - 40, 0xEE);
        }
        GUARDEDBYTES guarded(b.data.size());
        for (size_t cut = 0; cut < b.data.size(); ++cut) {
            const std::vector<unsigned char> part(b.data.begin(), b.data.begin() + cut);
            DIBHEADER header;
            EXPECT_FALSE(ReadDibHeader({guarded.Place(part), cut}, &header)) << size << " cut at " << cut;
        }
        DIBHEADER header;
        ASSERT_TRUE(ReadDibHeader({guarded.Place(b.data), b.data.size()}, &header)) << size;
        EXPECT_EQ(header.size, size);
        EXPECT_EQ(header.width, size == 12 ? 300 : -300);
        EXPECT_EQ(header.height, 200);
        EXPECT_EQ(header.bitCount, size == 12 ? 8 : 32);
        EXPECT_EQ(header.compression, size == 12 ? static_cast<uint32_t>(BI_RGB) : BI_BITFIELDS);
        EXPECT_EQ(header.sizeImage, size == 12 ? 0u : 7u);
        EXPECT_EQ(DibColorCount(header), size == 12 ? 256u : 5u);
    }
    // Sizes that are no header's.
    for (uint32_t size : {0u, 4u, 11u, 13u, 39u, 0xFFFFFFFFu}) {
        Bytes b;
        b.u32(size).fill(200, 0);
        DIBHEADER header;
        EXPECT_FALSE(ReadDibHeader({b.data.data(), b.data.size()}, &header)) << size;
    }
}

TEST(BmpReader, RleStreamsMustStayInsideTheImage)
{
    struct Case {
        const char* what;
        int bits, width, height;
        std::vector<unsigned char> stream;
        bool inside;
    };
    const Case cases[] = {
        {"runs and literals", 8, 4, 2, {2, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}, true},
        {"run past the row", 8, 4, 2, {5, 1, 0, 1}, false},
        {"literal past the row", 8, 4, 2, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, false},
        {"literal past the stream", 8, 4, 2, {0, 4, 1, 2}, false},
        {"delta past the right edge", 8, 4, 2, {0, 2, 5, 0, 0, 1}, false},
        {"delta past the last row", 8, 4, 2, {0, 2, 0, 3, 0, 1}, false},
        {"pixels after the last row", 8, 4, 2, {0, 0, 0, 0, 1, 7, 0, 1}, false},
        {"delta to the very end", 8, 4, 2, {0, 2, 0, 2, 0, 1}, true},
        {"4-bit literal", 4, 5, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, true},
        {"4-bit run past the row", 4, 5, 1, {6, 0x12, 0, 1}, false},
        {"stream cut without an end", 8, 4, 2, {2, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RleStaysInside(c.stream.data(), c.stream.size(), c.bits, c.width, c.height), c.inside) << c.what;

    // Through the reader: top-down RLE, a declared size past the data, and a bad stream are refused.
    const std::vector<uint32_t> table(256, 0x808080);
    const std::vector<unsigned char> stream = {4, 1, 0, 0, 4, 2, 0, 1};
    struct FileCase {
        const char* what;
        int height;
        uint32_t sizeImage;
        std::vector<unsigned char> pixels;
    };
    const FileCase files[] = {{"top-down", -2, 8, stream},
                              {"declared size past the data", 2, 9, stream},
                              {"run past the row", 2, 4, {5, 1, 0, 1}}};
    for (const FileCase& f : files) {
        LOADRESULT r = LoadBytes(MakeBmp(4, f.height, 8, BI_RLE8, table, f.pixels, 256, f.sizeImage));
        EXPECT_EQ(r.bitmap, nullptr) << f.what;
        EXPECT_EQ(r.error, kBadImage) << f.what;
    }
}

// Files of one picture stored in different ways, and the file each must equal.
struct SAMEPICTURE {
    const char* file;
    const char* reference;
    int tolerance;  // 16-bit files lose the low bits of each colour
};
const SAMEPICTURE samePictures[] = {
    {"pal8-0.bmp", "pal8.bmp", 0},       {"pal8os2.bmp", "pal8.bmp", 0},      {"pal8topdown.bmp", "pal8.bmp", 0},
    {"pal8rle.bmp", "pal8.bmp", 0},      {"pal8v4.bmp", "pal8.bmp", 0},       {"pal8v5.bmp", "pal8.bmp", 0},
    {"pal4rle.bmp", "pal4.bmp", 0},      {"rgb24pal.bmp", "rgb24.bmp", 0},
    {"rgb32.bmp", "rgb24.bmp", 0},       {"rgb32bf.bmp", "rgb24.bmp", 0},     {"rgb32bfdef.bmp", "rgb24.bmp", 0},
    {"rgb16.bmp", "rgb24.bmp", 7},       {"rgb16bfdef.bmp", "rgb24.bmp", 7},  {"rgb16-565.bmp", "rgb24.bmp", 7},
    {"rgb16-565pal.bmp", "rgb24.bmp", 7},
};

int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size()) return 1000;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
    return most;
}

// Section bytes, size, depth and colour table.
std::string Contents(HBITMAP bitmap)
{
    DIBSECTION section = {};
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != sizeof section) return "none";
    GdiFlush();
    std::string contents(static_cast<const char*>(section.dsBm.bmBits),
                         static_cast<size_t>(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight);
    RGBQUAD table[256] = {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const UINT colors = GetDIBColorTable(dc, 0, 256, table);
    SelectObject(dc, old);
    DeleteDC(dc);
    contents.append(reinterpret_cast<const char*>(table), colors * sizeof(RGBQUAD));
    return std::to_string(section.dsBm.bmWidth) + "x" + std::to_string(section.dsBm.bmHeight) + "x" +
           std::to_string(section.dsBm.bmBitsPixel) + ":" + contents;
}

TEST(BmpCorpus, EveryFileReadsAsThroughSetDIBits)
{
    int compared = 0;
    for (const wchar_t* folder : {L"bmpsuite/g", L"bmpsuite/q", L"bmpsuite/b", L"bmpsuite/x", L"pngsuite/bmp"}) {
        for (const std::wstring& path : ListFiles(TestDataPath(folder), L"*.bmp")) {
            HBITMAP fast = LoadThroughAddPath(path);
            if (!fast) continue;  // refused files are the other tests' business
            HBITMAP reference = LoadThroughSetDIBits(path);
            EXPECT_EQ(Contents(fast), Contents(reference)) << path;
            ++compared;
            DeleteObject(fast);
            if (reference) DeleteObject(reference);
        }
    }
    EXPECT_GT(compared, 150);
}

TEST(BmpCorpus, GoodFilesAreReadWithTheirSizeDepthAndPixels)
{
    for (const std::wstring& path : ListFiles(TestDataPath(L"bmpsuite/g"), L"*.bmp")) {
        const std::vector<unsigned char> file = ReadWholeFile(path);
        ASSERT_GE(file.size(), 30u);
        int32_t width, height;
        uint16_t bits;
        if (file[14] == 12) {  // the OS/2 core header has 16-bit sides
            width = file[18] | file[19] << 8;
            height = file[20] | file[21] << 8;
            bits = static_cast<uint16_t>(file[24] | file[25] << 8);
        } else {
            memcpy(&width, &file[18], 4);
            memcpy(&height, &file[22], 4);
            memcpy(&bits, &file[28], 2);
        }
        // Sound files pass the check that guards the system's loader.
        EXPECT_TRUE(BmpBlocksPresent(file.data(), file.size())) << path;
        ScopedGdiObject<HBITMAP> added(LoadThroughAddPath(path));
        ASSERT_NE(added.handle, nullptr) << path;
        BITMAP info = BitmapInfo(added.handle);
        EXPECT_EQ(info.bmWidth, width) << path;
        EXPECT_EQ(info.bmHeight, std::abs(height)) << path;
        EXPECT_EQ(info.bmBitsPixel, bits) << path;
        EXPECT_EQ(ReadPixels32(added.handle).size(), static_cast<size_t>(width) * std::abs(height)) << path;
    }

    // Pixels: each way of storing the picture gives the reference's colours.
    for (const SAMEPICTURE& same : samePictures) {
        const std::wstring path = TestDataPath(L"bmpsuite/g/" + FromUtf8(same.file));
        ScopedGdiObject<HBITMAP> reference(LoadThroughAddPath(TestDataPath(L"bmpsuite/g/" + FromUtf8(same.reference))));
        ASSERT_NE(reference.handle, nullptr) << same.reference;
        ScopedGdiObject<HBITMAP> added(LoadThroughAddPath(path));
        ASSERT_NE(added.handle, nullptr) << same.file;
        EXPECT_LE(MaxDifference(ReadPixels32(added.handle), ReadPixels32(reference.handle)), same.tolerance)
            << same.file;
    }
}

TEST(BmpCorpus, EditorWrittenFilesAreRead)
{
    int compared = 0;
    for (const std::wstring& path : ListFiles(TestDataPath(L"pngsuite/bmp"), L"*.bmp")) {
        ScopedGdiObject<HBITMAP> added(LoadThroughAddPath(path));
        ASSERT_NE(added.handle, nullptr) << path;
        ++compared;
    }
    EXPECT_GT(compared, 150);
}

TEST(BmpCorpus, QuestionableAndBadFilesAreReadOrRefusedCleanly)
{
    // Bad files whose damage can't hurt a reader that checks its blocks: wrong
    // densities, a wrong file size or image size for uncompressed rows, a
    // palette index past the table.
    const wchar_t* harmless[] = {L"badbitssize.bmp", L"baddens1.bmp",      L"baddens2.bmp",
                                 L"badfilesize.bmp", L"badheadersize.bmp", L"pal8badindex.bmp"};
    for (const wchar_t* folder : {L"bmpsuite/q", L"bmpsuite/x", L"bmpsuite/b"}) {
        for (const std::wstring& path : ListFiles(TestDataPath(folder), L"*.bmp")) {
            SetLastError(0);
            ScopedGdiObject<HBITMAP> own(LoadThroughAddPath(path));
            const DWORD error = GetLastError();
            if (own.handle) {
                EXPECT_GT(BitmapInfo(own.handle).bmWidth, 0) << path;
                EXPECT_FALSE(ReadPixels32(own.handle).empty()) << path;
            } else {
                EXPECT_NE(error, 0u) << path;
            }
            if (std::wstring(folder) != L"bmpsuite/b") continue;
            const std::wstring name = path.substr(path.rfind(L'/') + 1);
            const bool mayRead = std::find_if(std::begin(harmless), std::end(harmless),
                                              [&](const wchar_t* h) { return name == h; }) != std::end(harmless);
            if (!mayRead) {
                EXPECT_EQ(own.handle, nullptr) << path;
            }
        }
    }
}

}  // namespace
