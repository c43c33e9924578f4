// tests/support/bitmaps.cpp
#include "support/bitmaps.h"

#include <cstring>

#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "imaging/png_writer.h"
#include "model/win32_holders.h"

// Builds DIB sections and BMP or PNG bytes for tests, and reads pixels back through GDI. The
// functions that need a section's size, stride or bits ask BitmapInfo for them, and blits go
// through BltBitmap, which selects both bitmaps into memory device contexts of its own. A positive
// height gives a bottom-up section; TopDown and ReadPixels32 pass a negative one to get the top
// row first. Each HBITMAP returned is a new one that the caller has to delete.
HBITMAP MakeSection(int width, int height, int bits, const std::vector<RGBQUAD>& colors)
{
    // BITMAPINFO declares room for one colour; this has the 256 that 8 bits can need, right behind
    // the header where GDI reads them. `colors` must not hold more.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    // 0 means the full table of the depth, which is then all black because `info` starts zeroed.
    info.header.biClrUsed = static_cast<DWORD>(colors.size());
    if (!colors.empty()) std::memcpy(info.table, colors.data(), colors.size() * sizeof(RGBQUAD));
    void* pixels = nullptr;
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
}

BITMAP BitmapInfo(HBITMAP bitmap)
{
    // If GetObjectW refuses the handle, the caller sees a size of 0 and a null bit pointer.
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    return info;
}

BOOL BltBitmap(HBITMAP destination, HBITMAP source, int width, int height)
{
    ScopedMemoryDC from(nullptr), to(nullptr);
    if (!from.dc || !to.dc) return FALSE;
    ScopedSelectObject selectSource(from.dc, source);
    ScopedSelectObject selectDestination(to.dc, destination);
    if (!selectSource.previous || !selectDestination.previous) return FALSE;
    return BitBlt(to.dc, 0, 0, width, height, from.dc, 0, 0, SRCCOPY);
}

namespace {

HBITMAP CreateCopy(HBITMAP source, int width, int height, int bits)
{
    void* pixels = nullptr;
    ScopedGdiObject<HBITMAP> copy(CreateBlankSection(nullptr, width, height, bits, &pixels));
    if (!copy.handle || !BltBitmap(copy.handle, source, width, height)) return nullptr;
    return copy.Release();
}

}  // namespace

HBITMAP CreateCopy24(HBITMAP source, int width, int height) { return CreateCopy(source, width, height, 24); }
HBITMAP CreateCopy32(HBITMAP source, int width, int height) { return CreateCopy(source, width, height, 32); }

HBITMAP DuplicateBitmap(HBITMAP source)
{
    // A width and height of 0 keep the source's size; the flag asks for a section, so that
    // SectionBits has bits to point to.
    return static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

unsigned char* SectionBits(HBITMAP bitmap) { return static_cast<unsigned char*>(BitmapInfo(bitmap).bmBits); }
int SectionStride(HBITMAP bitmap) { return BitmapInfo(bitmap).bmWidthBytes; }

unsigned char* PixelAt(HBITMAP bitmap, int x, int y)
{
    BITMAP info = BitmapInfo(bitmap);
    // Row 0 lies last in memory: in a picture 32 rows high, y = 0 is stored row 31. The whole-byte
    // step is 3 for 24 bits and 4 for 32.
    return static_cast<unsigned char*>(info.bmBits) + static_cast<size_t>(info.bmHeight - 1 - y) * info.bmWidthBytes +
           x * (info.bmBitsPixel / 8);
}

std::vector<uint32_t> ReadPixels32(HBITMAP bitmap, int* width, int* height)
{
    BITMAP info = BitmapInfo(bitmap);
    std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = info.bmWidth;
    request.bmiHeader.biHeight = -info.bmHeight;  // top row first
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    // GDI converts from the bitmap's own depth to 32 bits here. On failure the vector comes back
    // empty, though `width` and `height` are still set.
    if (!GetDIBits(dc, bitmap, 0, info.bmHeight, pixels.data(), &request, DIB_RGB_COLORS)) pixels.clear();
    DeleteDC(dc);
    if (width) *width = info.bmWidth;
    if (height) *height = info.bmHeight;
    return pixels;
}

std::vector<unsigned char> MakeBmp(int width, int height, int bits, uint32_t compression,
                                   const std::vector<uint32_t>& table, const std::vector<unsigned char>& pixels,
                                   uint32_t clrUsed, uint32_t sizeImage)
{
    // With 256 colours the pixels start at 14 + 40 + 1024 = 1078. The other fields are written as
    // given and not checked against each other, so a file can contradict itself.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
    Bytes b;
    b.u8('B').u8('M').u32(offset + static_cast<uint32_t>(pixels.size())).u16(0).u16(0).u32(offset);
    b.u32(40).u32(width).u32(height).u16(1).u16(bits).u32(compression).u32(sizeImage).u32(2835).u32(2835);
    b.u32(clrUsed).u32(0);
    for (uint32_t c : table) b.u32(c);
    b.data.insert(b.data.end(), pixels.begin(), pixels.end());
    return b.data;
}

std::vector<unsigned char> RampBmp(int width, int height, int bits)
{
    // The step spreads the greys from black to white: at 4 bits it is 255 / 15 = 17, so entry 15
    // is 0xFFFFFF; at 8 bits it is 1.
    std::vector<uint32_t> table;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) table.push_back(static_cast<uint32_t>(i * 0x010101 * (255 / ((1 << bits) - 1))));
    const size_t stride = static_cast<size_t>(DibRowBytes(width, bits));
    std::vector<unsigned char> pixels(stride * height);
    // The row number keeps rows apart: with a stride of 256, i * 7 alone would repeat the same
    // bytes in each row.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + i / stride);
    return MakeBmp(width, height, bits, BI_RGB, table, pixels);
}

std::vector<unsigned char> RampPng(int width, int height, int bits)
{
    ScopedGdiObject<HBITMAP> bitmap(MakeSection(width, height, bits));
    unsigned char* p = SectionBits(bitmap.handle);
    const size_t bytes = static_cast<size_t>(SectionStride(bitmap.handle)) * height;
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(i * 13 + 40);
    GdiFlush();
    DataStream stream;
    if (!EncodePng(stream, bitmap.handle)) return {};
    return std::vector<unsigned char>(stream.data, stream.data + stream.size);
}

HBITMAP TopDown(HBITMAP image)
{
    const BITMAP info = BitmapInfo(image);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = info.bmBitsPixel;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    // BitBlt counts rows from the top in both sections, so the picture stays upright while its
    // storage order turns round. The source can go only after this.
    BltBitmap(copy, image, info.bmWidth, info.bmHeight);
    DeleteObject(image);
    return copy;
}
