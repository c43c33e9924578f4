// tests/support/bitmaps.cpp
#include "support/bitmaps.h"

#include <cstring>

HBITMAP MakeSection(int width, int height, int bits, const std::vector<RGBQUAD>& colors)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biClrUsed = static_cast<DWORD>(colors.size());
    if (!colors.empty()) std::memcpy(info.table, colors.data(), colors.size() * sizeof(RGBQUAD));
    void* pixels = nullptr;
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
}

BITMAP BitmapInfo(HBITMAP bitmap)
{
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    return info;
}

unsigned char* SectionBits(HBITMAP bitmap) { return static_cast<unsigned char*>(BitmapInfo(bitmap).bmBits); }
int SectionStride(HBITMAP bitmap) { return BitmapInfo(bitmap).bmWidthBytes; }

unsigned char* PixelAt(HBITMAP bitmap, int x, int y)
{
    BITMAP info = BitmapInfo(bitmap);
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
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
    Bytes b;
    b.u8('B').u8('M').u32(offset + static_cast<uint32_t>(pixels.size())).u16(0).u16(0).u32(offset);
    b.u32(40).u32(width).u32(height).u16(1).u16(bits).u32(compression).u32(sizeImage).u32(2835).u32(2835);
    b.u32(clrUsed).u32(0);
    for (uint32_t c : table) b.u32(c);
    b.data.insert(b.data.end(), pixels.begin(), pixels.end());
    return b.data;
}
