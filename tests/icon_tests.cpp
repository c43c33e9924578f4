// tests/icon_tests.cpp - icon entries and files: every builder equal to the
// per-pixel reference, the byte layout, the safe replace of the target, the
// system's own icon loader reading back what was written, and palette images
// drawn with the background at their transparent pixels. The icons written
// here are also left in icon-readers/ for the readers outside Wine.
#include <gtest/gtest.h>

#include <windows.h>
#include <cderr.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>

#include "window/add_files.h"

#include "commandline/command_line_list.h"
#include "document/add_file.h"
#include "document/failure.h"
#include "document/icon_document.h"
#include "document/item_title.h"
#include "document/write_icon.h"
#include "icon/ani_reader.h"
#include "icon/sized_images.h"
#include "icon/entry_builders.h"
#include "icon/entry_canvas.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "icon/palette_black.h"
#include "imaging/bitmap_utils.h"
#include "imaging/png_writer.h"
#include "model/colors.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/icon_samples.h"
#include "support/reference_entries.h"
#include "support/test_support.h"
#include "window/create_icon.h"
#include "window/hotspot_dialog.h"

namespace {

// The tests' pattern picture with a palette of colour keys.
HBITMAP PatternImage(int width, int height, int bits, bool withBlack = true, bool alpha = true)
{
    return MakePatternImage(width, height, bits, withBlack, alpha, true);
}

std::vector<unsigned char> Block(const unsigned char* p, uint32_t n) { return std::vector<unsigned char>(p, p + n); }

void ExpectSameEntry(const BUILTENTRY& entry, const REFERENCEENTRY& reference)
{
    ASSERT_TRUE(reference.ok);
    EXPECT_EQ(std::memcmp(&entry.header, &reference.header, sizeof entry.header), 0);
    ASSERT_EQ(entry.colorCount, reference.colors.size());
    EXPECT_EQ(std::memcmp(entry.colorTable, reference.colors.data(), reference.colors.size() * 4), 0);
    EXPECT_EQ(entry.headerSize, 40 + 4 * entry.colorCount);
    EXPECT_EQ(entry.bytesInRes, entry.headerSize + entry.xorSize + entry.andSize);
    EXPECT_EQ(Block(entry.xorBits, entry.xorSize), reference.xorBits);
    EXPECT_EQ(Block(entry.andBits, entry.andSize), reference.andBits);
}

struct IMAGECASE {
    const char* name;
    int bits;
    bool withBlack, alpha, topDown;
};
const IMAGECASE imageCases[] = {
    {"1-bit", 1, true, false, false},                {"1-bit without black", 1, false, false, false},
    {"4-bit", 4, true, false, false},                {"4-bit without black", 4, false, false, false},
    {"8-bit", 8, true, false, false},                {"8-bit without black", 8, false, false, false},
    {"16-bit", 16, true, false, false},              {"24-bit", 24, true, false, false},
    {"32-bit", 32, true, true, false},               {"32-bit without alpha", 32, true, false, false},
    {"16-bit top-down", 16, true, false, true},      {"24-bit top-down", 24, true, false, true},
    {"32-bit top-down", 32, true, true, true},
};
const SIZE sizes[] = {{1, 1}, {16, 16}, {33, 5}};

TEST(IconEntries, ColorKeyAndOpaqueEntriesEqualThePerPixelRoute)
{
    for (const IMAGECASE& c : imageCases) {
        for (const SIZE& size : sizes) {
            HBITMAP image = PatternImage(size.cx, size.cy, c.bits, c.withBlack, c.alpha);
            if (c.topDown) image = TopDown(image);
            const COLORREF present = GetIndexColor(0, RGB(0, 0, 0)) == 0 ? RGB(0xFF, 0xFF, 0xFF) : 0;
            const struct {
                int corner;
                COLORREF key;
            } keys[] = {{0, CLR_INVALID}, {1, CLR_INVALID}, {2, CLR_INVALID}, {3, CLR_INVALID},
                        {-1, present},    {-1, RGB(1, 2, 3)}, {-1, RGB(0, 0, 0)}};
            for (const auto& k : keys) {
                SCOPED_TRACE(testing::Message() << c.name << " " << size.cx << "x" << size.cy << " corner " << k.corner
                                                << " key " << std::hex << k.key);
                BUILTENTRY entry;
                ASSERT_TRUE(BuildColorKeyEntry(entry, image, k.corner, k.key));
                ExpectSameEntry(entry, ReferenceColorKeyEntry(image, k.corner, k.key));
            }
            SCOPED_TRACE(testing::Message() << c.name << " opaque");
            BUILTENTRY opaque;
            ASSERT_TRUE(BuildOpaqueEntry(opaque, image));
            ExpectSameEntry(opaque, ReferenceOpaqueEntry(image));
            EXPECT_EQ(opaque.header.biBitCount, c.bits == 32 ? 24 : c.bits);
            DeleteObject(image);
        }
    }
}

TEST(IconEntries, AlphaMaskEntriesEqualThePerPixelRoute)
{
    for (int imageBits : {8, 24, 32}) {
        for (int maskBits : {1, 4, 8, 24, 32}) {
            SCOPED_TRACE(testing::Message() << imageBits << "-bit image, " << maskBits << "-bit mask");
            HBITMAP image = PatternImage(33, 7, imageBits);
            HBITMAP mask = PatternImage(33, 7, maskBits, true, true);
            BUILTENTRY entry;
            ASSERT_TRUE(BuildAlphaMaskEntry(entry, image, mask));
            ExpectSameEntry(entry, ReferenceAlphaMaskEntry(image, mask));
            DeleteObject(image);
            DeleteObject(mask);
        }
    }
}

TEST(IconEntries, KnownPixelsOfEachBuilder)
{
    // 24-bit image 2 x 1: red, and 254, 255, 255 next to white's key.
    HBITMAP image = MakeSection(3, 1, 24);
    unsigned char* p = SectionBits(image);
    const unsigned char pixels[] = {0, 0, 255, 255, 255, 254, 255, 255, 255};
    std::memcpy(p, pixels, sizeof pixels);
    BUILTENTRY white;
    ASSERT_TRUE(BuildColorKeyEntry(white, image, -1, RGB(255, 255, 255)));
    EXPECT_EQ(white.andBits[0], 0x20);  // only the third pixel
    EXPECT_EQ(Block(white.xorBits, 9), std::vector<unsigned char>({0, 0, 255, 255, 255, 254, 0, 0, 0}));
    EXPECT_EQ(white.header.biHeight, 2);

    // Alpha mask: (30, 60, 90) gives alpha 60, (2, 2, 2) gives 2 and stays opaque, black is transparent.
    HBITMAP mask = MakeSection(3, 1, 24);
    const unsigned char maskPixels[] = {90, 60, 30, 2, 2, 2, 0, 0, 0};
    std::memcpy(SectionBits(mask), maskPixels, sizeof maskPixels);
    BUILTENTRY masked;
    ASSERT_TRUE(BuildAlphaMaskEntry(masked, image, mask));
    EXPECT_EQ(Block(masked.xorBits, 12), std::vector<unsigned char>({0, 0, 255, 60, 255, 255, 254, 2, 0, 0, 0, 0}));
    EXPECT_EQ(masked.andBits[0], 0x20);

    // Alpha channel: 128 stays, 0 becomes 0, 0, 0, 0 with its AND bit.
    HBITMAP alpha = MakeSection(2, 1, 32);
    const unsigned char alphaPixels[] = {30, 20, 10, 128, 30, 20, 10, 0};
    std::memcpy(SectionBits(alpha), alphaPixels, sizeof alphaPixels);
    BUILTENTRY channel;
    ASSERT_TRUE(BuildAlphaChannelEntry(channel, alpha));
    EXPECT_EQ(Block(channel.xorBits, 8), std::vector<unsigned char>({30, 20, 10, 128, 0, 0, 0, 0}));
    EXPECT_EQ(channel.andBits[0], 0x40);

    // Images without 32 bits have no alpha channel to store; the entry stays empty.
    for (auto build : {BuildAlphaChannelEntry, BuildAlphaPngEntry}) {
        BUILTENTRY refused;
        EXPECT_FALSE(build(refused, image));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADALPHA));
        EXPECT_EQ(refused.xorBits, nullptr);
        EXPECT_EQ(refused.pngData.size, 0u);
    }
    for (HBITMAP b : {image, mask, alpha}) DeleteObject(b);
}

// ---- icon files ----

struct ITEMS {
    std::vector<ICONITEM> list;
    ~ITEMS()
    {
        for (ICONITEM& item : list) DeleteItemBitmaps(item);
    }
    ICONITEM& Add(HBITMAP image, int mode, uint32_t flags = 0)
    {
        ICONITEM item;
        item.image = image;
        item.mode = mode;
        item.flags = flags;
        list.push_back(item);
        return list.back();
    }
};

uint32_t U16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<unsigned char>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

struct DIRENTRY {
    uint32_t width, height, colors, reserved, planes, bitCount, bytes, offset;
};

std::vector<DIRENTRY> Directory(const std::vector<unsigned char>& file)
{
    std::vector<DIRENTRY> entries;
    // An icon's, or a cursor's (whose planes and bit count hold the hot spot).
    if (file.size() < 6 || U16(file, 0) != 0 || (U16(file, 2) != 1 && U16(file, 2) != 2)) return entries;
    for (uint32_t i = 0; i < U16(file, 4); ++i) {
        const size_t at = 6 + 16 * i;
        entries.push_back({file[at], file[at + 1], file[at + 2], file[at + 3], U16(file, at + 4), U16(file, at + 6),
                           U32(file, at + 8), U32(file, at + 12)});
    }
    return entries;
}

// Builds and writes the items' icon file; its bytes, empty on failure.
std::vector<unsigned char> WriteIcon(const std::vector<ICONITEM>& items, const std::wstring& path)
{
    std::vector<BUILTENTRY> entries;
    if (!BuildIconEntries(items, RGB(0, 0, 0), entries) || !WriteIconFile(path.c_str(), entries)) return {};
    return ReadWholeFile(path);
}

// An entry's picture as intended: RGBA, top row first, alpha from the alpha
// channel where the entry has one, else from the AND mask.
struct PICTURE {
    int width = 0, height = 0;
    std::vector<uint32_t> rgba;  // 0xAARRGGBB
    bool alphaChannel = true;     // else alpha 0 marks an AND bit, drawn as screen XOR colour
};

PICTURE DecodePngEntry(const unsigned char* data, uint32_t size)
{
    PICTURE picture;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return picture;
    image.format = PNG_FORMAT_BGRA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) picture.rgba.clear();
    return picture;
}

PICTURE DecodeEntry(const std::vector<unsigned char>& file, const DIRENTRY& d)
{
    const unsigned char* data = file.data() + d.offset;
    if (d.bytes >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) return DecodePngEntry(data, d.bytes);
    PICTURE picture;
    const int w = static_cast<int>(U32(file, d.offset + 4)), h = static_cast<int>(U32(file, d.offset + 8)) / 2;
    const int bits = static_cast<int>(U16(file, d.offset + 14));
    const int colors = bits <= 8 ? 1 << bits : 0;
    const unsigned char* table = data + 40;
    const unsigned char* xorBits = table + 4 * colors;
    const int stride = (w * bits + 31) / 32 * 4, andStride = (w + 31) / 32 * 4;
    const unsigned char* andBits = xorBits + static_cast<size_t>(stride) * h;
    bool hasAlpha = false;
    if (bits == 32)
        for (int i = 0; i < w * h && !hasAlpha; ++i) hasAlpha = xorBits[4 * i + 3] != 0;
    picture.width = w;
    picture.height = h;
    picture.alphaChannel = hasAlpha;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = xorBits + static_cast<size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0, a = 255;
            if (bits <= 8) {
                const int bit = x * bits;
                const unsigned index = row[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1);
                c = table[4 * index] | table[4 * index + 1] << 8 | table[4 * index + 2] << 16;
            } else if (bits == 16) {
                const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
                auto expand = [](uint32_t f) { return f << 3 | f >> 2; };
                c = expand(v & 31) | expand(v >> 5 & 31) << 8 | expand(v >> 10 & 31) << 16;
            } else {
                const unsigned char* p = row + x * (bits / 8);
                c = p[0] | p[1] << 8 | p[2] << 16;
                if (hasAlpha) a = p[3];
            }
            const bool transparent = andBits[static_cast<size_t>(h - 1 - y) * andStride + x / 8] & (0x80 >> (x % 8));
            if (!hasAlpha && transparent) a = 0;
            picture.rgba.push_back(a << 24 | c);
        }
    }
    return picture;
}

// Draws one entry with the system's own icon loader on black and on white and
// compares with the picture `want`, channel by channel within `tolerance`. A
// cursor's entry is loaded as a cursor resource (its hot spot before the
// entry), and the hot spot the loader reports must be its record's.
void ExpectDrawnAs(const std::vector<unsigned char>& file, const DIRENTRY& d, const PICTURE& want, int tolerance)
{
    ASSERT_FALSE(want.rgba.empty());
    const bool cursor = U16(file, 2) == 2;
    std::vector<unsigned char> resource;
    if (cursor) resource = {static_cast<unsigned char>(d.planes), static_cast<unsigned char>(d.planes >> 8),
                            static_cast<unsigned char>(d.bitCount), static_cast<unsigned char>(d.bitCount >> 8)};
    resource.insert(resource.end(), file.begin() + d.offset, file.begin() + d.offset + d.bytes);
    HICON icon = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), !cursor, 0x00030000,
                                          want.width, want.height, 0);
    ASSERT_NE(icon, nullptr) << d.width << "x" << d.height << " " << d.bitCount;
    if (cursor) {
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, d.planes);
        EXPECT_EQ(info.yHotspot, d.bitCount);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    for (uint32_t background : {0x000000u, 0xFFFFFFu}) {
        HBITMAP canvas = MakeSection(want.width, want.height, 32);
        auto* pixels = reinterpret_cast<uint32_t*>(SectionBits(canvas));
        for (int i = 0; i < want.width * want.height; ++i) pixels[i] = background;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, canvas);
        DrawIconEx(dc, 0, 0, icon, want.width, want.height, 0, nullptr, DI_NORMAL);
        SelectObject(dc, old);
        DeleteDC(dc);
        GdiFlush();
        int mismatches = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x) {
                const uint32_t w = want.rgba[static_cast<size_t>(y) * want.width + x], a = w >> 24;
                const uint32_t got = pixels[static_cast<size_t>(want.height - 1 - y) * want.width + x];
                for (int shift : {0, 8, 16}) {
                    const int c = w >> shift & 0xFF, bg = background >> shift & 0xFF;
                    const int expected =
                        want.alphaChannel ? (c * static_cast<int>(a) + bg * (255 - static_cast<int>(a)) + 127) / 255
                                          : (a ? 0 : bg) ^ c;
                    if (std::abs(static_cast<int>(got >> shift & 0xFF) - expected) > tolerance && mismatches++ < 3)
                        ADD_FAILURE() << "entry " << want.width << "x" << want.height << "x" << d.bitCount << " pixel "
                                      << x << "," << y << " on " << std::hex << background << ": got " << got
                                      << " want " << w;
                }
            }
        EXPECT_EQ(mismatches, 0);
        DeleteObject(canvas);
    }
    DestroyIcon(icon);
}

// Every entry drawn as the entry itself says: alpha, AND mask and colour all show.
void ExpectSystemLoaderAgrees(const std::vector<unsigned char>& file)
{
    for (const DIRENTRY& d : Directory(file)) ExpectDrawnAs(file, d, DecodeEntry(file, d), 2);
}

// Leaves the icon and its intended pictures for the readers outside Wine:
// NAME.ico (or NAME.cur) and NAME.expect (per entry: width, height, bits, then
// RGBA top row first). The pictures are the entries' own unless `pictures` gives them.
void KeepForOtherReaders(const std::vector<unsigned char>& file, const char* name,
                         const std::vector<PICTURE>& pictures = {})
{
    const std::wstring folder = BinaryPath(L"icon-readers");
    CreateDirectoryW(folder.c_str(), nullptr);
    const bool cursor = U16(file, 2) == 2;
    WriteWholeFile(folder + L"/" + FromUtf8(name) + (cursor ? L".cur" : L".ico"), file.data(), file.size());
    std::vector<unsigned char> expect;
    const std::vector<DIRENTRY> directory = Directory(file);
    for (size_t i = 0; i < directory.size(); ++i) {
        const DIRENTRY& d = directory[i];
        const PICTURE p = i < pictures.size() ? pictures[i] : DecodeEntry(file, d);
        // A cursor's record holds its hot spot: the bits are the entry's own.
        const bool png = std::memcmp(file.data() + d.offset, "\x89PNG", 4) == 0;
        const uint32_t bits = !cursor ? d.bitCount : png ? 32 : U16(file, d.offset + 14);
        for (uint32_t v : {static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), bits})
            for (int k = 0; k < 4; ++k) expect.push_back(static_cast<unsigned char>(v >> (8 * k)));
        for (uint32_t px : p.rgba)
            for (int shift : {16, 8, 0, 24}) expect.push_back(static_cast<unsigned char>(px >> shift));
    }
    WriteWholeFile(folder + L"/" + FromUtf8(name) + L".expect", expect.data(), expect.size());
}

TEST(IconFile, OneOpaqueImageHasTheTextbookLayout)
{
    ITEMS items;
    items.Add(PatternImage(32, 32, 24), MODE_OPAQUE);
    const std::wstring path = TempFilePath(L"one.ico");
    const std::vector<unsigned char> file = WriteIcon(items.list, path);
    DeleteFileW(path.c_str());
    ASSERT_EQ(file.size(), 3262u);
    const std::vector<DIRENTRY> d = Directory(file);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].width, 32u);
    EXPECT_EQ(d[0].height, 32u);
    EXPECT_EQ(d[0].colors, 0u);
    EXPECT_EQ(d[0].reserved, 0u);
    EXPECT_EQ(d[0].planes, 1u);
    EXPECT_EQ(d[0].bitCount, 24u);
    EXPECT_EQ(d[0].bytes, 3240u);
    EXPECT_EQ(d[0].offset, 22u);
    EXPECT_EQ(U32(file, 22), 40u);
    EXPECT_EQ(U32(file, 22 + 8), 64u);  // the header height covers colour and mask
    EXPECT_EQ(std::vector<unsigned char>(file.end() - 128, file.end()), std::vector<unsigned char>(128, 0));
    ExpectSystemLoaderAgrees(file);
    KeepForOtherReaders(file, "one-opaque");
}

TEST(IconFile, EveryKindOfEntryInOneFile)
{
    const std::wstring png = TempFilePath(L"rgba256.png");
    {
        HBITMAP source = PatternImage(256, 256, 32);
        DataStream bytes;
        ASSERT_TRUE(EncodePng(bytes, source));
        WriteWholeFile(png, bytes.data, bytes.size);
        DeleteObject(source);
    }
    ITEMS items;
    ICONITEM& stored = items.Add(PatternImage(256, 256, 32), MODE_ALPHA, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA);
    const std::vector<unsigned char> pngFile = ReadWholeFile(png);
    stored.pngData.Append(pngFile.data(), static_cast<uint32_t>(pngFile.size()));
    DeleteFileW(png.c_str());
    items.Add(PatternImage(1, 1, 1, false), MODE_OPAQUE);
    items.Add(PatternImage(31, 3, 4), MODE_EDGE).corner = 3;
    items.Add(PatternImage(32, 2, 8, false), MODE_COLOR).colorIndex = 5;
    items.Add(PatternImage(33, 4, 16), MODE_EDGE).corner = 1;
    items.Add(PatternImage(48, 48, 32), MODE_ALPHA);
    items.Add(PatternImage(48, 48, 32), MODE_ALPHA, ITEM_EMBED_PNG);
    items.Add(PatternImage(20, 20, 24), MODE_OPAQUE, ITEM_EMBED_PNG);
    items.Add(PatternImage(16, 16, 32, true, false), MODE_EDGE);  // 32 bits without alpha
    ICONITEM& masked = items.Add(PatternImage(12, 10, 24), MODE_ALPHAMASK);
    masked.mask = PatternImage(12, 10, 8);
    const std::wstring path = TempFilePath(L"all.ico");
    const std::vector<unsigned char> file = WriteIcon(items.list, path);
    ASSERT_FALSE(file.empty());

    const std::vector<DIRENTRY> d = Directory(file);
    ASSERT_EQ(d.size(), items.list.size());
    EXPECT_EQ(d[0].offset, 6u + 16 * d.size());
    uint64_t end = d[0].offset;
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].offset, end) << i;
        end += d[i].bytes;
    }
    EXPECT_EQ(end, file.size());
    // The stored PNG is the file itself; 256 is written as 0.
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + d[0].offset, file.begin() + d[0].offset + d[0].bytes), pngFile);
    EXPECT_EQ(d[0].width, 0u);
    EXPECT_EQ(d[0].height, 0u);
    const uint32_t colors[] = {0, 2, 16, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t bitCounts[] = {32, 1, 4, 8, 16, 32, 32, 32, 32, 32};
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].colors, colors[i]) << i;
        EXPECT_EQ(d[i].bitCount, bitCounts[i]) << i;
        EXPECT_EQ(d[i].planes, 1u) << i;
    }
    // Colour tables of 2, 16 and 256 entries; AND rows padded to 4 bytes.
    EXPECT_EQ(d[1].bytes, 40u + 8 + 4 + 4);
    EXPECT_EQ(d[2].bytes, 40u + 64 + 16 * 3 + 4 * 3);
    EXPECT_EQ(d[3].bytes, 40u + 1024 + 32 * 2 + 4 * 2);
    EXPECT_EQ(d[4].bytes, 40u + 68 * 4 + 8 * 4);
    // PNG entries are 8-bit RGBA, also for an opaque 24-bit image.
    for (size_t i : {0, 6, 7}) EXPECT_EQ(file[d[i].offset + 25], 6) << i;

    // A second Create of the same list writes the same bytes.
    EXPECT_EQ(WriteIcon(items.list, path), file);
    DeleteFileW(path.c_str());
    ExpectSystemLoaderAgrees(file);
    KeepForOtherReaders(file, "all-kinds");
}

TEST(IconFile, AFailingItemLeavesTheExistingFileAsItWas)
{
    const std::wstring path = TempFilePath(L"kept.ico");
    const std::vector<unsigned char> before = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(path, before.data(), before.size()));

    ITEMS items;
    items.Add(PatternImage(8, 8, 24), MODE_OPAQUE);
    items.Add(PatternImage(8, 8, 32), MODE_ALPHA);
    items.Add(PatternImage(8, 8, 24), MODE_ALPHA);  // no alpha channel: the third of five fails
    items.Add(PatternImage(8, 8, 24), MODE_OPAQUE);
    items.Add(PatternImage(8, 8, 24), MODE_OPAQUE);
    std::vector<BUILTENTRY> entries;
    EXPECT_FALSE(BuildIconEntries(items.list, RGB(0, 0, 0), entries));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADALPHA));
    for (const BUILTENTRY& e : entries) EXPECT_TRUE(e.xorBits == nullptr && e.andBits == nullptr);

    // Targets that can't be replaced: held open without sharing, read-only, a folder.
    items.list[2].mode = MODE_OPAQUE;
    ASSERT_TRUE(BuildIconEntries(items.list, RGB(0, 0, 0), entries));
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(WriteIconFile(path.c_str(), entries));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(WriteIconFile(path.c_str(), entries));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadWholeFile(path), before);

    const std::wstring folder = TempFilePath(L"folder.ico");
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_FALSE(WriteIconFile(folder.c_str(), entries));
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    RemoveDirectoryW(folder.c_str());

    // And a good write replaces it, leaving nothing else beside it.
    EXPECT_TRUE(WriteIconFile(path.c_str(), entries));
    EXPECT_EQ(Directory(ReadWholeFile(path)).size(), 5u);
    DeleteFileW(path.c_str());
    EXPECT_TRUE(ListFiles(TempFilePath(L"").substr(0, TempFilePath(L"").find_last_of(L'\\')), L"~pictavor-*").empty());
}

TEST(IconFile, SidesOf256AndMoreAreRecordedAsZero)
{
    ITEMS items;
    items.Add(PatternImage(255, 17, 24), MODE_OPAQUE);
    items.Add(PatternImage(256, 300, 32), MODE_ALPHA);
    items.Add(PatternImage(300, 300, 32), MODE_ALPHA);
    items.Add(PatternImage(512, 512, 32), MODE_ALPHA, ITEM_EMBED_PNG);
    const std::wstring path = TempFilePath(L"large-sides.ico");
    const std::vector<unsigned char> file = WriteIcon(items.list, path);
    DeleteFileW(path.c_str());
    const std::vector<DIRENTRY> d = Directory(file);
    ASSERT_EQ(d.size(), 4u);
    const uint32_t expected[][2] = {{255, 17}, {0, 0}, {0, 0}, {0, 0}};
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].width, expected[i][0]) << i;
        EXPECT_EQ(d[i].height, expected[i][1]) << i;
    }
    EXPECT_EQ(U32(file, d[2].offset + 4), 300u);  // the entry's own header keeps the size
}

TEST(IconFile, TooManyEntriesAreRefusedNotWrapped)
{
    std::vector<BUILTENTRY> entries(65536);
    std::vector<unsigned char> directory;
    EXPECT_FALSE(MakeIconDirectory(entries, directory));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    std::vector<BUILTENTRY> large(2);
    large[0].bytesInRes = large[1].bytesInRes = 0x80000000u;
    EXPECT_FALSE(MakeIconDirectory(large, directory));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
}

// ---- palette images in the transparent modes ----

// A colour table of `count` colours: fuchsia (the chosen colour of the cases)
// first, black last when `black`, one colour at two indexes, and no other black.
std::vector<RGBQUAD> KeyPalette(int count, bool black)
{
    std::vector<RGBQUAD> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(
            {static_cast<BYTE>(20 + i * 7 % 200), static_cast<BYTE>(255 - i), static_cast<BYTE>(10 + i % 50), 0});
    colors[0] = {255, 0, 255, 0};
    if (count > 5) colors[count - 2] = colors[3];
    if (black) colors[count - 1] = {0, 0, 0, 0};
    return colors;
}

// A palette section of `colors` (biClrUsed is their number) whose pixels use
// every index when there are as many; the top left pixel has index 1 if there is one.
HBITMAP KeyImage(int width, int height, int bits, const std::vector<RGBQUAD>& colors)
{
    HBITMAP image = MakeSection(width, height, bits, colors);
    const int count = static_cast<int>(colors.size());
    for (int y = 0; y < height; ++y) {
        unsigned char* row = SectionBits(image) + static_cast<size_t>(height - 1 - y) * SectionStride(image);
        for (int x = 0; x < width; ++x) {
            const int index = ((y * width + x) * 7 + 1) % count, bit = x * bits;
            row[bit / 8] |= static_cast<unsigned char>(index << (8 - bits - bit % 8));
        }
    }
    GdiFlush();
    return image;
}

// White where `keep`, black (transparent) elsewhere.
HBITMAP MaskImage(int width, int height, const std::vector<bool>& keep)
{
    HBITMAP mask = MakeSection(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (keep[static_cast<size_t>(y) * width + x]) std::memset(PixelAt(mask, x, y), 0xFF, 3);
    GdiFlush();
    return mask;
}

uint64_t Fnv1a(const unsigned char* bytes, size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

const int32_t paletteModes[] = {MODE_EDGE, MODE_COLOR, MODE_ALPHAMASK};
const int kFuchsia = 15;  // the chosen colour's row in the colour combo box

struct PALETTECASE {
    const char* name;
    int bits, colors;
    bool black;
    uint32_t keyedBits;  // the depth of the colour-key entries
    // FNV-1a of the entries of modes 108, 109 and 110 as the builders wrote
    // them before palettes without black had a black entry; 0 where they change.
    uint64_t before[3];
};
const PALETTECASE paletteCases[] = {
    {"1-bit with black", 1, 2, true, 1,
     {0xAE49AE1FD080F2C6ull, 0x958F1FCD188C93ECull, 0x3907BD8CE226EDBDull}},
    {"1-bit without black", 1, 2, false, 4,
     {0, 0, 0x8FF9F8C6CF41B93Dull}},
    {"1-bit short with black", 1, 1, true, 1,
     {0xDC84B7ACEF95A04Eull, 0x404E4F1E573B685Aull, 0x4C5C02C9D01B79D5ull}},
    {"1-bit short without black", 1, 1, false, 1,
     {0xB81FD0F146CC2C2Aull, 0xB81FD0F146CC2C2Aull, 0x81BCBC42743589BDull}},
    {"4-bit with black", 4, 16, true, 4,
     {0x800C8C734CB6E000ull, 0xEBAB749EF13DD10Bull, 0x896C93339366F460ull}},
    {"4-bit without black", 4, 16, false, 8,
     {0, 0, 0x57A613EB3B2D4BECull}},
    {"4-bit short with black", 4, 6, true, 4,
     {0x76AE533E01F7E09Bull, 0x0FD4D847C0E87892ull, 0x6482D2F3DD5CE5ECull}},
    {"4-bit short without black", 4, 6, false, 4,
     {0x9F4F391B981EE5B0ull, 0x20F6B7F1A9E5A719ull, 0x2242699FACCBDF94ull}},
    {"8-bit with black", 8, 256, true, 8,
     {0x94147153BEEEC4A6ull, 0x2BCC61169BA61D2Dull, 0xC1C12DE432ADC089ull}},
    {"8-bit without black", 8, 256, false, 24,
     {0, 0, 0x56216877EDD42B5Bull}},
    {"8-bit short with black", 8, 20, true, 8,
     {0x8C00E31F4FFF30A5ull, 0xB7B6E8F0A023CA42ull, 0x4F1D67D10F0328F0ull}},
    {"8-bit short without black", 8, 20, false, 8,
     {0x706E8E0CE8C060DFull, 0x69CD477D441DC5DDull, 0x49F457FC307C0F20ull}},
};

// Transparent pixels of palette images show the background in every
// transparent mode, whatever the colour table; every other pixel keeps its
// colour. Entries whose table had a black entry are written as before.
TEST(PaletteImages, TransparentPixelsShowTheBackgroundInEveryMode)
{
    const int width = 19, height = 14;  // rows padded at every depth; more pixels than 256
    ITEMS items;
    std::vector<PICTURE> pictures;
    for (const PALETTECASE& c : paletteCases) {
        const std::vector<RGBQUAD> colors = KeyPalette(c.colors, c.black);
        HBITMAP probe = KeyImage(width, height, c.bits, colors);
        const std::vector<uint32_t> source = ReadPixels32(probe);
        DeleteObject(probe);
        for (int32_t mode : paletteModes) {
            const uint32_t key = mode == MODE_EDGE ? source[0] & 0xFFFFFF : 0xFF00FF;
            PICTURE want;
            want.width = width;
            want.height = height;
            std::vector<bool> keep;
            for (size_t i = 0; i < source.size(); ++i) {
                keep.push_back(mode == MODE_ALPHAMASK ? i % 3 != 0 : (source[i] & 0xFFFFFF) != key);
                want.rgba.push_back((keep.back() ? 0xFF000000u : 0) | (source[i] & 0xFFFFFF));
            }
            pictures.push_back(want);
            ICONITEM& item = items.Add(KeyImage(width, height, c.bits, colors), mode);
            item.corner = 0;
            item.colorIndex = kFuchsia;
            if (mode == MODE_ALPHAMASK) item.mask = MaskImage(width, height, keep);
        }
    }
    ASSERT_EQ(GetIndexColor(kFuchsia, RGB(0, 0, 0)), RGB(255, 0, 255));
    const std::wstring path = TempFilePath(L"palette-keys.ico");
    const std::vector<unsigned char> file = WriteIcon(items.list, path);
    DeleteFileW(path.c_str());
    const std::vector<DIRENTRY> d = Directory(file);
    ASSERT_EQ(d.size(), items.list.size());
    for (size_t i = 0; i < d.size(); ++i) {
        const PALETTECASE& c = paletteCases[i / 3];
        const size_t mode = i % 3;
        SCOPED_TRACE(testing::Message() << c.name << " mode " << paletteModes[mode]);
        EXPECT_EQ(d[i].bitCount, mode == 2 ? 32u : c.keyedBits);
        EXPECT_EQ(d[i].colors, d[i].bitCount <= 4 ? 1u << d[i].bitCount : 0u);
        const uint64_t hash = Fnv1a(file.data() + d[i].offset, d[i].bytes);
        if (c.before[mode]) {
            EXPECT_EQ(hash, c.before[mode]);
        }
        ExpectDrawnAs(file, d[i], pictures[i], 0);
    }
    KeepForOtherReaders(file, "palette-keys", pictures);
}

// Windows and Wine report a short colour table as full, its unused entries
// black, so such a table already has black. Where a GDI kept the short count
// and reported other colours there, black goes into the first free slot and
// nothing else changes.
TEST(PaletteImages, AShortTableGetsBlackInItsFirstFreeSlot)
{
    HBITMAP image = KeyImage(19, 14, 4, KeyPalette(6, false));
    EXPECT_EQ(ImageColorCount(image, 4), 16u);
    BUILTENTRY entry;
    ASSERT_TRUE(PrepareBitmapEntry(entry, image, 4));
    for (int i = 6; i < 16; ++i) {
        const RGBQUAD& c = entry.colorTable[i];
        EXPECT_EQ(c.rgbRed | c.rgbGreen | c.rgbBlue, 0) << i;
    }

    for (int i = 6; i < 16; ++i) entry.colorTable[i] = {255, 255, 255, 0};
    RGBQUAD table[16];
    std::memcpy(table, entry.colorTable, sizeof table);
    const std::vector<unsigned char> indexes = Block(entry.xorBits, entry.xorSize);
    unsigned index = 0;
    ASSERT_TRUE(PlaceTransparentBlack(entry, image, 6, &index));
    EXPECT_EQ(index, 6u);
    table[6] = {0, 0, 0, 0};
    EXPECT_EQ(entry.header.biBitCount, 4);
    EXPECT_EQ(entry.colorCount, 16u);
    EXPECT_EQ(std::memcmp(entry.colorTable, table, sizeof table), 0);
    EXPECT_EQ(Block(entry.xorBits, entry.xorSize), indexes);
    DeleteObject(image);
}

// ---- cursors ----

// Builds the items' entries and writes them as a file of `type`; its bytes, empty on failure.
std::vector<unsigned char> WriteItems(const std::vector<ICONITEM>& items, const std::wstring& path, ICONFILETYPE type)
{
    std::vector<BUILTENTRY> entries;
    if (!BuildIconEntries(items, RGB(0, 0, 0), entries) || !WriteIconFile(path.c_str(), entries, type)) return {};
    return ReadWholeFile(path);
}

// Every kind of entry the builder writes, each with a hot spot in a corner, the
// centre or an odd place: the system's loader reports each hot spot, from the
// entry as a resource and from a file of its own, and draws the entry as the
// icon's; the file is the icon file but for its type and the records' two fields.
TEST(CursorFile, EveryEntryKindCarriesItsHotspot)
{
    const struct {
        const char* name;
        int width, height, bits, mode;
        uint32_t flags;
        int32_t x, y;
        uint32_t entryBits;  // as written
    } kinds[] = {
        {"1-bit, top left", 32, 32, 1, MODE_OPAQUE, 0, 0, 0, 1},
        {"4-bit, bottom right", 32, 32, 4, MODE_EDGE, 0, 31, 31, 4},
        {"8-bit, centre", 32, 32, 8, MODE_COLOR, 0, 16, 16, 8},
        {"24-bit, odd", 33, 17, 24, MODE_OPAQUE, 0, 5, 3, 24},
        {"32-bit, top right", 48, 48, 32, MODE_ALPHA, 0, 47, 0, 32},
        {"PNG, bottom left", 64, 64, 32, MODE_ALPHA, ITEM_EMBED_PNG, 0, 63, 32},
    };
    ITEMS items;
    for (const auto& k : kinds) {
        ICONITEM& item = items.Add(PatternImage(k.width, k.height, k.bits, k.bits != 8), k.mode, k.flags);
        item.corner = 3;
        item.colorIndex = 5;
        item.hotspotX = k.x;
        item.hotspotY = k.y;
    }
    const std::wstring path = TempFilePath(L"kinds.cur");
    const std::vector<unsigned char> cursor = WriteItems(items.list, path, ICONFILE_CURSOR);
    const std::vector<unsigned char> icon = WriteItems(items.list, TempFilePath(L"kinds.ico"), ICONFILE_ICON);
    DeleteFileW(TempFilePath(L"kinds.ico").c_str());
    ASSERT_EQ(cursor.size(), icon.size());
    const std::vector<DIRENTRY> d = Directory(cursor), iconRecords = Directory(icon);
    ASSERT_EQ(d.size(), std::size(kinds));
    EXPECT_EQ(U16(cursor, 2), 2u);
    std::vector<unsigned char> asIcon = cursor;
    asIcon[2] = 1;
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        EXPECT_EQ(d[i].planes, static_cast<uint32_t>(kinds[i].x));
        EXPECT_EQ(d[i].bitCount, static_cast<uint32_t>(kinds[i].y));
        EXPECT_EQ(iconRecords[i].bitCount, kinds[i].entryBits);
        std::memcpy(&asIcon[6 + 16 * i + 4], &icon[6 + 16 * i + 4], 4);
        ExpectDrawnAs(cursor, d[i], DecodeEntry(cursor, d[i]), 2);

        // A file of this entry alone, through LoadImageW as a program loads its cursor.
        std::vector<unsigned char> one(22 + d[i].bytes);
        const unsigned char header[6] = {0, 0, 2, 0, 1, 0};
        std::memcpy(one.data(), header, 6);
        std::memcpy(&one[6], &cursor[6 + 16 * i], 12);  // the record up to its offset
        one[18] = 22;
        std::memcpy(&one[22], &cursor[d[i].offset], d[i].bytes);
        const std::wstring onePath = TempFilePath(L"one.cur");
        ASSERT_TRUE(WriteWholeFile(onePath, one.data(), one.size()));
        HCURSOR loaded = static_cast<HCURSOR>(LoadImageW(nullptr, onePath.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
        DeleteFileW(onePath.c_str());
        ASSERT_NE(loaded, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(loaded, &info));
        EXPECT_EQ(info.xHotspot, static_cast<DWORD>(kinds[i].x));
        EXPECT_EQ(info.yHotspot, static_cast<DWORD>(kinds[i].y));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyCursor(loaded);
    }
    EXPECT_EQ(asIcon, icon);

    // An icon ignores the hot spots: the same items without them give the same icon.
    for (ICONITEM& item : items.list) item.hotspotX = item.hotspotY = 0;
    EXPECT_EQ(WriteItems(items.list, TempFilePath(L"kinds.ico"), ICONFILE_ICON), icon);
    DeleteFileW(TempFilePath(L"kinds.ico").c_str());
    DeleteFileW(path.c_str());
    KeepForOtherReaders(cursor, "cursor-kinds");
}

// A cursor read and written back unchanged is the same file; written as an
// icon its records hold planes and bit count again; --list shows the hot spots.
TEST(CursorFile, ReadAndWrittenBackIsTheSameFile)
{
    ITEMS items;
    const int32_t spots[][2] = {{3, 7}, {0, 0}, {15, 1}};
    items.Add(PatternImage(32, 32, 32), MODE_ALPHA);
    items.Add(PatternImage(24, 24, 4), MODE_EDGE);
    items.Add(PatternImage(16, 16, 24), MODE_OPAQUE, ITEM_EMBED_PNG);
    for (size_t i = 0; i < 3; ++i) items.list[i].hotspotX = spots[i][0], items.list[i].hotspotY = spots[i][1];
    const std::wstring path = TempFilePath(L"source.cur"), copy = TempFilePath(L"copy.cur");
    const std::vector<unsigned char> original = WriteItems(items.list, path, ICONFILE_CURSOR);
    ASSERT_FALSE(original.empty());

    ICONDOCUMENT document;
    ADDRESULT added;
    FAILURE failure;
    ASSERT_EQ(AddFileToDocument(document, path.c_str(), nullptr, nullptr, &added, &failure), OUTCOME_DONE);
    ASSERT_EQ(added.count, 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(document.items[i].hotspotX, spots[i][0]);
        EXPECT_EQ(document.items[i].hotspotY, spots[i][1]);
    }
    ASSERT_TRUE(WriteCursorDocument(document, copy.c_str()));
    EXPECT_EQ(ReadWholeFile(copy), original);

    const std::wstring asIcon = TempFilePath(L"copy.ico");
    ASSERT_TRUE(WriteIconDocument(document, asIcon.c_str()));
    const std::vector<unsigned char> icon = ReadWholeFile(asIcon);
    EXPECT_EQ(U16(icon, 2), 1u);
    const uint32_t bits[] = {32, 4, 32};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Directory(icon)[i].planes, 1u);
        EXPECT_EQ(Directory(icon)[i].bitCount, bits[i]);
    }

    std::wstring out, messages;
    EXPECT_EQ(ListIconFile(path.c_str(), out, messages), 0);
    const std::vector<DIRENTRY> d = Directory(original);
    std::wstring expected;
    const wchar_t* const kinds[] = {L" 32 32 32 BMP ", L" 24 24 4 BMP ", L" 16 16 32 PNG "};
    for (size_t i = 0; i < 3; ++i)
        expected += std::to_wstring(i) + kinds[i] + std::to_wstring(d[i].bytes) + L" " + std::to_wstring(d[i].offset) +
                    L" " + std::to_wstring(spots[i][0]) + L"," + std::to_wstring(spots[i][1]) + L"\r\n";
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(messages.empty());
    for (const std::wstring& f : {path, copy, asIcon}) DeleteFileW(f.c_str());
}

// The sizes carry the hot spot: round(at * n / 512) for a 512-pixel master,
// halves up, kept inside each size.
TEST(CursorFile, SizesScaleTheHotspot)
{
    const int sides[] = {256, 128, 96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16, 1};
    const struct {
        int32_t x, y;
    } spots[] = {{100, 37}, {0, 511}, {511, 256}};
    for (const auto& spot : spots) {
        ITEMS items;
        ICONITEM& master = items.Add(PatternImage(512, 512, 32), MODE_ALPHA);
        master.hotspotX = spot.x;
        master.hotspotY = spot.y;
        SIZEDIMAGE images[std::size(sides)];
        ASSERT_TRUE(MakeSizedImages(master, RGB(0, 0, 0), sides, std::size(sides), images));
        for (size_t i = 0; i < std::size(sides); ++i) {
            const int n = sides[i];
            auto scaled = [n](int32_t at) { return std::min((2 * at * n + 512) / 1024, n - 1); };
            EXPECT_EQ(images[i].hotspotX, scaled(spot.x)) << n << " from " << spot.x;
            EXPECT_EQ(images[i].hotspotY, scaled(spot.y)) << n << " from " << spot.y;
            DeleteObject(images[i].image);
        }
    }
}

// ---- animated cursors ----

// The chunks of an animated cursor, read by the test itself.
struct ANICHUNKS {
    bool ok = false;
    uint32_t header[9] = {};           // anih: size, frames, steps, width, height, bits, planes, rate, flags
    std::vector<uint32_t> rates;       // the "rate" chunk, when there is one
    bool hasRates = false, hasSequence = false;
    std::vector<std::vector<unsigned char>> icons;  // each "icon" chunk of LIST "fram"
};

ANICHUNKS ReadChunks(const std::vector<unsigned char>& file)
{
    ANICHUNKS a;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) || std::memcmp(&file[8], "ACON", 4) ||
        U32(file, 4) != file.size() - 8)
        return a;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id(reinterpret_cast<const char*>(&file[at]), 4);
        const uint32_t size = U32(file, at + 4);
        if (at + 8 + size > file.size()) return a;
        const size_t data = at + 8;
        if (id == "anih") {
            if (size != 36) return a;
            for (int i = 0; i < 9; ++i) a.header[i] = U32(file, data + 4 * i);
        } else if (id == "rate") {
            a.hasRates = true;
            for (uint32_t i = 0; i < size / 4; ++i) a.rates.push_back(U32(file, data + 4 * i));
        } else if (id == "seq ") {
            a.hasSequence = true;
        } else if (id == "LIST") {
            if (std::memcmp(&file[data], "fram", 4)) return a;
            for (size_t f = data + 4; f + 8 <= data + size;) {
                const uint32_t length = U32(file, f + 4);
                if (std::memcmp(&file[f], "icon", 4) || f + 8 + length > data + size) return a;
                a.icons.emplace_back(file.begin() + f + 8, file.begin() + f + 8 + length);
                f += 8 + length + (length & 1);
            }
        }
        at = data + size + (size & 1);
    }
    a.ok = true;
    return a;
}

// The undocumented user32 call that gives an animated cursor's frame of a step, its rate and the step count.
typedef HCURSOR(WINAPI* GETCURSORFRAMEINFO)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);

// Animated cursors of 1, 2 and 12 frames, of one size and of several, at one
// rate and at several: the chunks are as the format says, each frame a whole
// cursor file of its items, and Wine's loader shows each step's frame with
// its rate and hot spot.
TEST(AnimatedCursorFile, FramesRatesAndHotspotsAsTheSystemReadsThem)
{
    const auto frameInfo = reinterpret_cast<GETCURSORFRAMEINFO>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    ASSERT_NE(frameInfo, nullptr);
    const struct {
        const char* name;
        size_t frames;
        bool multiSize, oneRate;
    } cases[] = {
        {"one frame", 1, false, true},
        {"two frames of three sizes, one rate", 2, true, true},
        {"two frames, two rates", 2, false, false},
        {"twelve frames, sizes and rates varied", 12, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ICONDOCUMENT document;
        std::vector<DOCUMENTFRAME> frames;
        for (size_t f = 0; f < c.frames; ++f) {
            // Every frame holds a 32 x 32 entry, the one the loader is asked for;
            // in the varied case every other frame has it alone.
            std::vector<int> sides = {32};
            if (c.multiSize && (c.frames < 3 || f % 2 == 0)) sides = {48, 32, 16};
            const DOCUMENTFRAME frame = {document.items.size(), sides.size(),
                                         c.oneRate ? 6u : static_cast<uint32_t>(3 + f % 4)};
            for (int side : sides) {
                ICONITEM item;
                item.image = PatternImage(side, side, 32);
                item.mode = MODE_ALPHA;
                // Each frame's own hot spot, inside the smallest size.
                item.hotspotX = static_cast<int32_t>(f % 16);
                item.hotspotY = static_cast<int32_t>(15 - f % 16);
                AppendImageItem(document, std::move(item));
            }
            frames.push_back(frame);
        }
        const std::wstring path = TempFilePath(L"frames.ani");
        ASSERT_TRUE(WriteAnimatedCursorDocument(document, path.c_str(), frames));
        const std::vector<unsigned char> file = ReadWholeFile(path);

        const ANICHUNKS chunks = ReadChunks(file);
        ASSERT_TRUE(chunks.ok);
        const uint32_t n = static_cast<uint32_t>(c.frames);
        const uint32_t header[9] = {36, n, n, 0, 0, 0, 0, frames[0].jiffies, 1};
        EXPECT_EQ(std::vector<uint32_t>(chunks.header, chunks.header + 9), std::vector<uint32_t>(header, header + 9));
        EXPECT_FALSE(chunks.hasSequence);
        EXPECT_EQ(chunks.hasRates, !c.oneRate);
        ASSERT_EQ(chunks.icons.size(), c.frames);
        for (size_t f = 0; f < c.frames; ++f) {
            if (!c.oneRate) {
                EXPECT_EQ(chunks.rates.at(f), frames[f].jiffies);
            }
            // Each frame is the cursor file of its items.
            std::vector<ICONITEM> own(document.items.begin() + frames[f].first,
                                      document.items.begin() + frames[f].first + frames[f].count);
            EXPECT_EQ(chunks.icons[f], WriteItems(own, TempFilePath(L"frame.cur"), ICONFILE_CURSOR)) << f;
        }
        DeleteFileW(TempFilePath(L"frame.cur").c_str());

        HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE));
        ASSERT_NE(cursor, nullptr);
        for (DWORD step = 0; step < n; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            DWORD rate = 0, steps = 0;
            HCURSOR frame = frameInfo(cursor, 0, step, &rate, &steps);
            ASSERT_NE(frame, nullptr);
            if (n > 1) {
                EXPECT_EQ(steps, n);
                EXPECT_EQ(rate, frames[step].jiffies);
            }
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(frame, &info));
            EXPECT_EQ(info.xHotspot, step % 16);
            EXPECT_EQ(info.yHotspot, 15 - step % 16);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            // DrawIconEx's step argument draws this step's frame: its 32 x 32 entry.
            const std::vector<unsigned char>& own = chunks.icons[step];
            const std::vector<DIRENTRY> d = Directory(own);
            const DIRENTRY* entry = nullptr;
            for (const DIRENTRY& e : d)
                if (e.width == 32) entry = &e;
            ASSERT_NE(entry, nullptr);
            const PICTURE want = DecodeEntry(own, *entry);
            HBITMAP canvas = MakeSection(32, 32, 32);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, canvas);
            EXPECT_TRUE(DrawIconEx(dc, 0, 0, cursor, 32, 32, step, nullptr, DI_NORMAL));
            SelectObject(dc, old);
            DeleteDC(dc);
            GdiFlush();
            const auto* pixels = reinterpret_cast<const uint32_t*>(SectionBits(canvas));
            int mismatches = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const uint32_t w = want.rgba[static_cast<size_t>(y) * 32 + x], a = w >> 24;
                    const uint32_t got = pixels[static_cast<size_t>(31 - y) * 32 + x];
                    for (int shift : {0, 8, 16}) {
                        const int expected = (static_cast<int>(w >> shift & 0xFF) * static_cast<int>(a) + 127) / 255;
                        if (std::abs(static_cast<int>(got >> shift & 0xFF) - expected) > 2) ++mismatches;
                    }
                }
            EXPECT_EQ(mismatches, 0);
            DeleteObject(canvas);
        }
        DestroyCursor(cursor);

        // Listed: each frame's line, then its entries with their hot spots.
        std::wstring out, messages;
        EXPECT_EQ(ListIconFile(path.c_str(), out, messages), 0);
        std::wstring expected;
        for (size_t f = 0; f < c.frames; ++f) {
            expected += L"frame " + std::to_wstring(f + 1) + L" rate " +
                        std::to_wstring(JiffiesToMilliseconds(frames[f].jiffies)) + L"\r\n";
            const std::vector<DIRENTRY> d = Directory(chunks.icons[f]);
            for (size_t e = 0; e < d.size(); ++e)
                expected += std::to_wstring(e) + L" " + std::to_wstring(d[e].width) + L" " +
                            std::to_wstring(d[e].width) + L" 32 BMP " + std::to_wstring(d[e].bytes) + L" " +
                            std::to_wstring(d[e].offset) + L" " + std::to_wstring(f % 16) + L"," +
                            std::to_wstring(15 - f % 16) + L"\r\n";
        }
        EXPECT_EQ(out, expected);

        // Read back: one item per frame, in order, with its hot spot.
        ICONDOCUMENT back;
        ADDRESULT added;
        FAILURE failure;
        ASSERT_EQ(AddFileToDocument(back, path.c_str(), nullptr, nullptr, &added, &failure), OUTCOME_DONE);
        EXPECT_TRUE(added.frames);
        ASSERT_EQ(back.items.size(), c.frames);
        for (size_t f = 0; f < c.frames; ++f) {
            EXPECT_EQ(back.items[f].hotspotX, static_cast<int32_t>(f % 16));
            EXPECT_EQ(back.items[f].hotspotY, static_cast<int32_t>(15 - f % 16));
            EXPECT_EQ(BitmapInfo(back.items[f].image).bmWidth, static_cast<LONG>(frames[f].count == 3 ? 48 : 32));
        }
        DeleteFileW(path.c_str());
    }
}

// A sound two-frame file, then each kind of damage: every one refused as no
// image, nothing kept.
TEST(AnimatedCursorFile, DamagedFilesAreRefused)
{
    ICONDOCUMENT document;
    for (int i = 0; i < 2; ++i) {
        ICONITEM item;
        item.image = PatternImage(16, 16, 24);
        item.mode = MODE_OPAQUE;
        AppendImageItem(document, std::move(item));
    }
    const std::wstring path = TempFilePath(L"sound.ani");
    ASSERT_TRUE(WriteAnimatedCursorDocument(document, path.c_str(), {{0, 1, 6}, {1, 1, 9}}));
    const std::vector<unsigned char> sound = ReadWholeFile(path);
    DeleteFileW(path.c_str());
    ANICURSOR ani;
    ASSERT_TRUE(ReadAniBytes(sound.data(), sound.size(), ani));
    ASSERT_EQ(ani.frames.size(), 2u);
    EXPECT_EQ(ani.frames[0].jiffies, 6u);
    EXPECT_EQ(ani.frames[1].jiffies, 9u);

    // Where the chunks lie in the sound file.
    auto find = [&sound](const char* id) {
        for (size_t at = 12; at + 4 <= sound.size(); ++at)
            if (std::memcmp(&sound[at], id, 4) == 0) return at;
        return sound.size();
    };
    const size_t anih = find("anih"), rate = find("rate"), list = find("LIST"), secondIcon = find("icon") + 8 +
                                                                                               U32(sound, find("icon") + 4);
    auto with = [&sound](size_t at, uint32_t value) {
        std::vector<unsigned char> b = sound;
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>(value >> (8 * k));
        return b;
    };
    std::vector<unsigned char> noFrame = with(anih + 8 + 4, 0);
    std::vector<unsigned char> listPastEnd = with(list + 4, U32(sound, list + 4) + 100);
    std::vector<unsigned char> oneIconLess = sound;
    oneIconLess.erase(oneIconLess.begin() + static_cast<ptrdiff_t>(secondIcon), oneIconLess.end());
    oneIconLess = [&] {
        std::vector<unsigned char> b = oneIconLess;
        const uint32_t cut = static_cast<uint32_t>(sound.size() - b.size());
        for (size_t at : {size_t(4), list + 4}) {
            const uint32_t v = U32(b, at) - cut;
            for (int k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>(v >> (8 * k));
        }
        return b;
    }();
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } damaged[] = {
        {"no frame", noFrame},
        {"more frames claimed than held", oneIconLess},
        {"a chunk running past the file", listPastEnd},
        {"a rate chunk too short", with(rate + 4, 4)},
        {"frames not stored as cursors", with(anih + 8 + 32, 0)},
        {"a header too short", with(anih + 4, 20)},
        {"RIFF longer than the file", with(4, static_cast<uint32_t>(sound.size()))},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(ReadAniBytes(d.bytes.data(), d.bytes.size(), ani));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADIMAGE));
        EXPECT_TRUE(ani.frames.empty());
    }
    // Cut anywhere: never read, never outside the bytes kept.
    for (size_t length = 0; length < sound.size(); ++length) {
        const std::vector<unsigned char> cut(sound.begin(), sound.begin() + static_cast<ptrdiff_t>(length));
        EXPECT_FALSE(ReadAniBytes(cut.data(), cut.size(), ani)) << length;
    }
}

class CreateCommand : public MainDialog {};

TEST_F(CreateCommand, SaveDialogAnswersDecideWhatHappens)
{
    AddItem(L"a", 24, MODE_OPAQUE, 8, 8);
    AddItem(L"b", 32, MODE_ALPHA, 8, 8);
    AddItem(L"c", 24, MODE_ALPHA, 8, 8);
    Select(0);
    const std::wstring path = TempFilePath(L"created.ico");
    FILEDIALOGCALL seen = {};
    answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
        seen = RecordFileDialog(ofn);
        std::wcscpy(ofn->lpstrFile, path.c_str());
        return TRUE;
    };
    Command(IDC_CREATE);  // the third item has no alpha channel
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, L"\u201Cc\u201D\uFF1AAlpha 通道无效。");  // the item that failed
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(seen.ofn.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(seen.ofn.Flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_EQ(std::wstring(seen.ofn.lpstrDefExt), L"ico");
    EXPECT_GE(seen.ofn.nMaxFile, 32768u);
    EXPECT_EQ(seen.initial, L"a.ico");  // the first item's name
    EXPECT_EQ(seen.title, L"创建图标");
    EXPECT_EQ(seen.filter, L"图标文件 (*.ico)|*.ico|光标文件 (*.cur)|*.cur|动画光标文件 (*.ani)|*.ani|程序 (*.exe;*.dll)|*.exe;*.dll|所有文件 (*.*)|*.*|");

    Document().items[2].mode = MODE_OPAQUE;
    messageBoxCalls.clear();
    Command(IDC_CREATE);
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_EQ(Directory(ReadWholeFile(path)).size(), 3u);
    DeleteFileW(path.c_str());

    // A target that can't be written is named by its full path, before the system's reason.
    const std::wstring readOnly = TempFilePath(L"read only %s.ico");
    const std::vector<unsigned char> old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(readOnly, old.data(), old.size()));
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
        std::wcscpy(ofn->lpstrFile, readOnly.c_str());
        return TRUE;
    };
    messageBoxCalls.clear();
    Command(IDC_CREATE);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadWholeFile(readOnly), old);
    DeleteFileW(readOnly.c_str());
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text.find(L"无法写入\u201C" + readOnly + L"\u201D\uFF1A"), 0u) << Utf8(messageBoxCalls[0].text);
    EXPECT_GT(messageBoxCalls[0].text.size(), readOnly.size() + 8);
    messageBoxCalls.clear();

    answerSaveDialog = nullptr;  // cancelled: nothing written, nothing said
    Command(IDC_CREATE);
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    commonDialogError = FNERR_BUFFERTOOSMALL;
    Command(IDC_CREATE);
    const std::wstring text = SystemText(ERROR_INSUFFICIENT_BUFFER);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, text);
}

// "设置热点...": a click on the enlarged item, an arrow key and the typed
// numbers move the hot spot; OK gives it to the item, Cancel leaves it, and
// the item's information shows it.
TEST_F(CreateCommand, TheHotspotDialogSetsTheSelectedItemsHotspot)
{
    AddItem(L"arrow", 32, MODE_ALPHA, 32, 32);
    AddItem(L"wide", 24, MODE_OPAQUE, 40, 10);
    Select(0);
    MarkDocumentWritten(Document());
    std::vector<std::wstring> seen;
    answerDialogBox = [&](HWND box) {
        HWND picture = GetDlgItem(box, IDC_HOTSPOT_PICTURE);
        RECT client;
        GetClientRect(picture, &client);
        const RECT place = HotspotImageRect(32, 32, client.right, client.bottom);
        const int cell = (place.right - place.left) / 32;
        EXPECT_GE(cell, 2);  // enlarged by a whole factor
        // The middle of pixel (5, 3), then one step right and one down.
        SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(place.left + 5 * cell + cell / 2, place.top + 3 * cell + cell / 2));
        SendMessageW(picture, WM_LBUTTONUP, 0, 0);
        seen.push_back(ControlText(box, IDC_HOTSPOT_X) + L"," + ControlText(box, IDC_HOTSPOT_Y));
        SendMessageW(picture, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageW(picture, WM_KEYDOWN, VK_DOWN, 0);
        seen.push_back(ControlText(box, IDC_HOTSPOT_X) + L"," + ControlText(box, IDC_HOTSPOT_Y));
        // Past the edge it stays inside.
        for (int i = 0; i < 40; ++i) SendMessageW(picture, WM_KEYDOWN, VK_LEFT, 0);
        seen.push_back(ControlText(box, IDC_HOTSPOT_X) + L"," + ControlText(box, IDC_HOTSPOT_Y));
        SetDlgItemTextW(box, IDC_HOTSPOT_X, L"31");
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        return IDOK;
    };
    Command(IDC_HOTSPOT);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"5,3", L"6,4", L"0,4"}));
    EXPECT_EQ(Document().items[0].hotspotX, 31);
    EXPECT_EQ(Document().items[0].hotspotY, 4);
    EXPECT_EQ(ControlText(dialog, IDC_INFO), L"宽度:\t32\r\n高度:\t32\r\n位深:\t32\r\n热点:\t31, 4\r\n");
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_TRUE(DocumentHasUnsavedWork(Document()));  // a cursor written before would now differ
    MarkDocumentWritten(Document());

    // A number outside the image is not taken: OK leaves the dialog open on it.
    Select(1);
    bool stayed = false;
    answerDialogBox = [&](HWND box) {
        SetDlgItemTextW(box, IDC_HOTSPOT_Y, L"10");  // 10 rows: 0 to 9
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        stayed = GetFocus() == GetDlgItem(box, IDC_HOTSPOT_Y);
        return IDCANCEL;
    };
    Command(IDC_HOTSPOT);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Document().items[1].hotspotX, 0);
    EXPECT_EQ(Document().items[1].hotspotY, 0);
    EXPECT_FALSE(DocumentHasUnsavedWork(Document()));
}

// The Save dialog's kind of file decides what Create writes: the name's
// extension, or the kind listed for a name without one; an animated cursor
// asks its rate once, and Cancel there writes nothing.
TEST_F(CreateCommand, TheSaveDialogWritesIconsCursorsAndAnimatedCursors)
{
    AddItem(L"a", 32, MODE_ALPHA, 32, 32).hotspotX = 7;
    AddItem(L"b", 24, MODE_OPAQUE, 16, 16).hotspotY = 9;
    Select(0);
    const std::wstring folder = TempFilePath(L"kinds");
    CreateDirectoryW(folder.c_str(), nullptr);
    const struct {
        const wchar_t* name;
        DWORD filter;
        uint16_t type;  // 1 icon, 2 cursor, 0 animated cursor
    } cases[] = {{L"x.ico", 3, 1}, {L"x.cur", 1, 2}, {L"X.ANI", 1, 0}, {L"plain", 2, 2}, {L"moving", 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        const std::wstring path = folder + L"\\" + c.name;
        answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
            std::wcscpy(ofn->lpstrFile, path.c_str());
            ofn->nFilterIndex = c.filter;
            return TRUE;
        };
        dialogBoxCalls.clear();
        answerDialogBox = [](HWND box) {
            EXPECT_EQ(ControlText(box, IDC_RATE), L"100");
            SetDlgItemTextW(box, IDC_RATE, L"250");
            SendMessageW(box, WM_COMMAND, IDOK, 0);
            return IDOK;
        };
        Command(IDC_CREATE);
        EXPECT_TRUE(messageBoxCalls.empty());
        const std::vector<unsigned char> file = ReadWholeFile(path);
        DeleteFileW(path.c_str());
        EXPECT_EQ(dialogBoxCalls.size(), c.type == 0 ? 1u : 0u);
        if (c.type == 0) {
            const ANICHUNKS chunks = ReadChunks(file);
            ASSERT_TRUE(chunks.ok);
            EXPECT_EQ(chunks.header[1], 2u);
            EXPECT_EQ(chunks.header[7], 15u);  // 250 ms
            ASSERT_EQ(chunks.icons.size(), 2u);
            EXPECT_EQ(Directory(chunks.icons[0])[0].planes, 7u);
            EXPECT_EQ(Directory(chunks.icons[1])[0].bitCount, 9u);
            continue;
        }
        ASSERT_EQ(Directory(file).size(), 2u);
        EXPECT_EQ(U16(file, 2), c.type);
        EXPECT_EQ(Directory(file)[0].planes, c.type == 2 ? 7u : 1u);
        EXPECT_EQ(Directory(file)[1].bitCount, c.type == 2 ? 9u : 24u);
    }
    // The rate's Cancel: no file.
    const std::wstring path = folder + L"\\cancelled.ani";
    answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
        std::wcscpy(ofn->lpstrFile, path.c_str());
        return TRUE;
    };
    answerDialogBox = [](HWND) { return IDCANCEL; };
    Command(IDC_CREATE);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(messageBoxCalls.empty());
    RemoveDirectoryW(folder.c_str());
}

// An image larger than 256 on a side makes Create ask first; only Yes writes.
TEST_F(CreateCommand, ImagesLargerThan256AskFirst)
{
    const struct {
        int width, height, answer;
        bool asks, writes;
    } cases[] = {{300, 20, IDYES, true, true}, {20, 257, IDNO, true, false}, {512, 512, IDNO, true, false},
                 {256, 256, IDNO, false, true}};
    const std::wstring path = TempFilePath(L"large.ico");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.answer == IDYES ? ", yes" : ", no"));
        TearDown();
        SetUp();
        DeleteFileW(path.c_str());
        messageBoxCalls.clear();
        AddItem(L"small", 24, MODE_OPAQUE, 16, 16);
        AddItem(L"large", 32, MODE_ALPHA, c.width, c.height);
        answerMessageBox = [&c](const MESSAGEBOXCALL&) { return c.answer; };
        int saveDialogs = 0;
        answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
            ++saveDialogs;
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        Command(IDC_CREATE);
        ASSERT_EQ(messageBoxCalls.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            const MESSAGEBOXCALL& box = messageBoxCalls[0];
            EXPECT_EQ(box.owner, dialog);
            EXPECT_TRUE(box.hasCaption);
            EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
            for (const wchar_t* said : {L"256", L"图标读取程序", L"“生成标准尺寸...”", L"仍要创建图标吗？"})
                EXPECT_NE(box.text.find(said), std::wstring::npos) << Utf8(said);
            const std::wstring row = L"\r\n“large”：" + std::to_wstring(c.width) + L" × " + std::to_wstring(c.height) +
                                     L"\r\n";
            EXPECT_NE(box.text.find(row), std::wstring::npos) << Utf8(box.text);
            EXPECT_EQ(box.text.find(L"small"), std::wstring::npos);
        }
        EXPECT_EQ(saveDialogs, c.writes ? 1 : 0);  // No asks for no file name either
        const std::vector<unsigned char> file = ReadWholeFile(path);
        if (!c.writes) {
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
            continue;
        }
        const std::vector<DIRENTRY> d = Directory(file);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[1].width, 0u);
        EXPECT_EQ(U32(file, d[1].offset + 4), static_cast<uint32_t>(c.width));
    }
    DeleteFileW(path.c_str());
}

// The question names the larger images, one a line with its size: the first
// ten, then how many more.
TEST_F(CreateCommand, TheLargeImagesQuestionNamesThem)
{
    for (int large : {2, 10, 13}) {
        SCOPED_TRACE(large);
        TearDown();
        SetUp();
        messageBoxCalls.clear();
        std::wstring rows;
        for (int i = 1; i <= large; ++i) {
            AddItem(L"small", 24, MODE_OPAQUE, 16, 16);
            const std::wstring title = L"big " + std::to_wstring(i);
            AddItem(title.c_str(), 24, MODE_OPAQUE, 256 + i, 20);
            if (i <= 10) rows += L"\r\n“" + title + L"”：" + std::to_wstring(256 + i) + L" × 20";
        }
        if (large > 10) rows += L"\r\n……另有 " + std::to_wstring(large - 10) + L" 项";
        answerMessageBox = [](const MESSAGEBOXCALL&) { return IDNO; };
        Command(IDC_CREATE);
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_NE(messageBoxCalls[0].text.find(L"的图像：" + rows + L"\r\n\r\n图标读取程序"), std::wstring::npos)
            << Utf8(messageBoxCalls[0].text);
    }
}

// The Save dialog offers the file last written; else the first item's file's
// name, without its extension, as an icon; else no name. The item's title is
// composed from the parts of its name, which the offer is made from.
TEST_F(CreateCommand, TheSaveDialogOffersTheLastFileOrTheFirstItemsName)
{
    const auto name = [](const wchar_t* file, uint32_t frame, int entry, int bits, std::vector<int32_t> sides) {
        ITEMNAME made;
        made.fileTitle = file;
        made.frame = frame;
        made.entry = entry != 0;
        made.entryWidth = made.entryHeight = entry;
        made.entryBitCount = bits;
        made.entryPng = entry != 0 && bits == 0;
        made.sides = sides;
        return made;
    };
    const struct {
        ITEMNAME name;
        const wchar_t* title;
        const wchar_t* offered;
    } cases[] = {
        {name(L"photo.png", 0, 0, 0, {}), L"photo.png", L"photo.ico"},
        {name(L"app.ico", 0, 32, 8, {}), L"app.ico (32 × 32, 8 位)", L"app.ico"},
        {name(L"app.ico", 0, 256, 0, {}), L"app.ico (256 × 256, PNG)", L"app.ico"},
        {name(L"busy (1).ani", 3, 32, 32, {}), L"busy (1).ani 第 3 帧 (32 × 32, 32 位)", L"busy (1).ico"},
        {name(L"logo.png", 0, 0, 0, {48, 16}), L"logo.png (48 × 48) (16 × 16)", L"logo.ico"},  // a size of a size
        {name(L"app.ico", 0, 32, 8, {16}), L"app.ico (16 × 16)", L"app.ico"},  // an entry's size: its own size alone
        {name(L"busy.ani", 2, 48, 32, {24}), L"busy.ani 第 2 帧 (24 × 24)", L"busy.ico"},
        {name(L"photo (1)", 0, 0, 0, {}), L"photo (1)", L"photo (1).ico"},     // the file's own brackets stay
        {name(L"icon (16 × 16).png", 0, 0, 0, {}), L"icon (16 × 16).png", L"icon (16 × 16).ico"},
        {name(L"v1.2 draft", 0, 0, 0, {}), L"v1.2 draft", L"v1.2 draft.ico"},  // a space after the dot: no extension
        {name(L" <a|b>?.bmp", 0, 0, 0, {}), L" <a|b>?.bmp", L"ab.ico"},
        {name(L"con.bmp", 0, 0, 0, {}), L"con.bmp", L"*.ico"},  // a device's name
        {name(L"??.png", 0, 0, 0, {}), L"??.png", L"*.ico"},
        {name(L"..png", 0, 0, 0, {}), L"..png", L"*.ico"},
    };
    std::wstring offered;
    answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
        offered = RecordFileDialog(ofn).initial;
        return FALSE;  // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.title));
        TearDown();
        SetUp();
        EXPECT_EQ(ItemTitle(c.name), c.title);
        SetItemName(AddItem(c.title, 24, MODE_OPAQUE, 16, 16), c.name);
        AddItem(L"second.png", 24, MODE_OPAQUE, 16, 16);
        offered.clear();
        Command(IDC_CREATE);
        EXPECT_EQ(offered, c.offered);
    }

    // A file that could not be written is not offered; one written is, until the list is cleared.
    TearDown();
    SetUp();
    AddItem(L"photo.png", 24, MODE_OPAQUE, 16, 16);
    const std::wstring missing = TempFilePath(L"no such folder\\made.cur"), path = TempFilePath(L"made.cur");
    for (const std::wstring& target : {missing, path}) {
        answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
            std::wcscpy(ofn->lpstrFile, target.c_str());
            return TRUE;
        };
        Command(IDC_CREATE);
        answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
            offered = RecordFileDialog(ofn).initial;
            return FALSE;
        };
        Command(IDC_CREATE);
        EXPECT_EQ(offered, target == path ? path : L"photo.ico") << Utf8(target);
    }
    DeleteFileW(path.c_str());
    Command(IDC_CLEAR);
    AddItem(L"next.png", 24, MODE_OPAQUE, 16, 16);
    Command(IDC_CREATE);
    EXPECT_EQ(offered, L"next.ico");
}

// The sizes command's items written by Create: every size read back by the
// system's loader here, and by Pillow and icotool (check_icon_readers.py).
TEST_F(CreateCommand, StandardSizesAreReadByEveryReader)
{
    const struct {
        const char* name;
        int bits, mode, width, height;
        std::vector<uint32_t> sides, bitCounts;
    } cases[] = {
        {"sizes-alpha", 32, MODE_ALPHA, 512, 512, {256, 96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16}, {32}},
        {"sizes-opaque", 24, MODE_OPAQUE, 300, 300, {256, 96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16}, {24}},
        {"sizes-mask", 24, MODE_ALPHAMASK, 100, 60, {96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16}, {32}},
    };
    const std::wstring path = TempFilePath(L"sizes.ico");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ICONITEM& master = AddItem(L"master", c.bits, c.mode, c.width, c.height);
        DeleteObject(master.image);
        master.image = PatternImage(c.width, c.height, c.bits);
        if (c.mode == MODE_ALPHAMASK) master.mask = PatternImage(c.width, c.height, 24);
        Select(0);
        ASSERT_TRUE(CommandWithDialog(IDC_SIZES, L"生成标准尺寸", [](HWND sizes) {
            SendDlgItemMessageW(sizes, IDC_SIZES_ALL, BM_CLICK, 0, 0);
            SendDlgItemMessageW(sizes, IDOK, BM_CLICK, 0, 0);
        }));
        ASSERT_EQ(Document().items.size(), c.sides.size());  // the master went

        answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        Command(IDC_CREATE);
        EXPECT_TRUE(messageBoxCalls.empty());  // nothing above 256 is left to ask about
        const std::vector<unsigned char> file = ReadWholeFile(path);
        DeleteFileW(path.c_str());
        const std::vector<DIRENTRY> d = Directory(file);
        ASSERT_EQ(d.size(), c.sides.size());
        for (size_t i = 0; i < d.size(); ++i) {
            const bool png = std::memcmp(file.data() + d[i].offset, "\x89PNG", 4) == 0;
            EXPECT_EQ(d[i].width, c.sides[i] % 256) << i;
            EXPECT_EQ(d[i].height, c.sides[i] % 256) << i;
            EXPECT_EQ(png, c.sides[i] == 256) << i;
            if (!png) { EXPECT_EQ(U16(file, d[i].offset + 14), c.bitCounts[0]) << i; }
        }
        ExpectSystemLoaderAgrees(file);
        KeepForOtherReaders(file, c.name);
    }
}

}  // namespace

namespace {

BOOL CALLBACK FindEdit(HWND child, LPARAM found)
{
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The program of this build (in the i686 build, the shipped one) writes the file
// this process builds; the test command then compares the two builds' files.
TEST_F(CreateCommand, TheRealProgramWritesWhatTheSaveDialogIsToldByTyping)
{
    const std::vector<std::wstring> files = {TestDataPath(L"bmpsuite/g/rgb24.bmp"),
                                             TestDataPath(L"pngsuite/png/basn6a08.png"),
                                             TestDataPath(L"bmpsuite/g/pal8.bmp")};
    // A name whose characters no single ANSI code page holds.
    const std::wstring target = TempFilePath(L"图标 아이콘 εικόνα 🎨.ico");
    DeleteFileW(target.c_str());
    std::wstring line = L"\"" + BinaryPath(L"Pictavor.exe") + L"\"";
    for (const std::wstring& f : files) line += L" \"" + f + L"\"";
    RUNNING running;
    ASSERT_TRUE(Start(line, running));
    HWND main = running.window;
    PostMessageW(GetDlgItem(main, IDC_CREATE), BM_CLICK, 0, 0);

    HWND save = WaitForWindow(running, main);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(WindowText(save), L"创建图标");
    HWND edit = nullptr;
    EnumChildWindows(save, FindEdit, reinterpret_cast<LPARAM>(&edit));
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : target) SendMessageW(edit, WM_CHAR, c, 1);
    PostMessageW(save, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 2400 && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    Sleep(200);
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForExit(running), 0u);

    // The same files added here give the same file.
    for (const std::wstring& f : files) AddImageFile(dialog, f.c_str());
    const std::vector<unsigned char> written = ReadWholeFile(target);
    DeleteFileW(target.c_str());
    ASSERT_EQ(Directory(written).size(), 3u);
    EXPECT_EQ(WriteIcon(Document().items, target), written);
    DeleteFileW(target.c_str());
    ExpectSystemLoaderAgrees(written);
    KeepForOtherReaders(written, "from-the-program");
}

}  // namespace
