// icon/palette_black.cpp
#include "icon/palette_black.h"

#include <cstring>

#include "icon/entry_canvas.h"
#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

bool IsBlack(const RGBQUAD& color) { return color.rgbRed == 0 && color.rgbGreen == 0 && color.rgbBlue == 0; }

// The palette index the platform puts for black into a bitmap with this
// colour table, so that blackened pixels are exactly what SetPixelV gives.
bool NearestBlackIndex(const BUILTENTRY& entry, unsigned* index)
{
    BITMAPINFOHEADER header = entry.header;
    header.biWidth = header.biHeight = 1;
    header.biClrUsed = entry.colorCount;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    info.header = header;
    std::memcpy(info.colors, entry.colorTable, sizeof info.colors);
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> probe(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!probe.handle) return false;
    ScopedMemoryDC dc(nullptr);
    if (!dc.dc) return false;
    {
        ScopedSelectObject select(dc.dc, probe.handle);
        SetPixelV(dc.dc, 0, 0, RGB(0, 0, 0));
    }
    GdiFlush();
    const unsigned char byte = *static_cast<unsigned char*>(bits);
    *index = byte >> (8 - header.biBitCount);
    return true;
}

// The entry at `bitCount` bits with the same indexes; the new slots of the
// table are black.
bool WidenPalette(BUILTENTRY& entry, int bitCount)
{
    const int from = entry.header.biBitCount;
    const LONG width = entry.header.biWidth, height = entry.header.biHeight;
    const uint64_t bytes = DibRowBytes(width, bitCount) * height;
    if (bytes > kMaxBitmapBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    auto* wider = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<SIZE_T>(bytes)));
    if (!wider) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    const uint32_t fromStride = entry.xorSize / static_cast<uint32_t>(height);
    const uint32_t toStride = static_cast<uint32_t>(bytes) / static_cast<uint32_t>(height);
    for (LONG row = 0; row < height; ++row) {
        const unsigned char* in = entry.xorBits + static_cast<size_t>(row) * fromStride;
        unsigned char* out = wider + static_cast<size_t>(row) * toStride;
        for (LONG x = 0; x < width; ++x) SetPaletteIndex(out, x, bitCount, PaletteIndex(in, x, from));
    }
    HeapFree(GetProcessHeap(), 0, entry.xorBits);
    entry.xorBits = wider;
    entry.xorSize = static_cast<uint32_t>(bytes);

    const uint32_t colors = entry.colorCount;
    entry.header.biBitCount = static_cast<WORD>(bitCount);
    entry.colorCount = 1u << bitCount;
    std::memset(entry.colorTable + colors, 0, (entry.colorCount - colors) * sizeof(RGBQUAD));
    entry.headerSize = sizeof entry.header + 4 * entry.colorCount;
    entry.bytesInRes = entry.headerSize + entry.xorSize + entry.andSize;
    return true;
}

}  // namespace

uint32_t ImageColorCount(HBITMAP image, int bitCount)
{
    const uint32_t full = 1u << bitCount;
    DIBSECTION section = {};
    if (GetObjectW(image, sizeof section, &section) != sizeof section) return full;
    const DWORD used = section.dsBmih.biClrUsed;
    return used > 0 && used < full ? used : full;
}

BOOL PlaceTransparentBlack(BUILTENTRY& entry, HBITMAP image, uint32_t ownColors, unsigned* index)
{
    const RGBQUAD* table = entry.colorTable;
    const uint32_t count = entry.colorCount;
    uint32_t firstBlack = 0;
    while (firstBlack < count && !IsBlack(table[firstBlack])) ++firstBlack;
    if (firstBlack < count) {
        if (!NearestBlackIndex(entry, index)) return FALSE;
        // GDI's choice is kept; were it not black, the table's first black serves.
        if (*index >= count || !IsBlack(table[*index])) *index = firstBlack;
        return TRUE;
    }
    if (ownColors < count) {
        entry.colorTable[ownColors] = RGBQUAD{0, 0, 0, 0};
        *index = ownColors;
        return TRUE;
    }
    if (entry.header.biBitCount < 8) {
        if (!WidenPalette(entry, entry.header.biBitCount == 1 ? 4 : 8)) return FALSE;
        *index = count;
        return TRUE;
    }
    *index = 0;
    return PrepareBitmapEntry(entry, image, 24);
}
