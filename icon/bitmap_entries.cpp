// icon/bitmap_entries.cpp - bitmap entries: the shared preparation, and the
// opaque, colour-key and alpha builders. Each reads the image's bits once and
// works on them in memory; the image is never selected into a device context.
#include <cstring>

#include "icon/entry_builders.h"

#include "icon/entry_canvas.h"
#include "icon/item_transparency.h"
#include "icon/palette_black.h"
#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "imaging/section_view.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

unsigned char* AllocateBlock(uint32_t bytes, DWORD flags)
{
    return static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), flags, bytes ? bytes : 1));
}

// Copies a section's rows in place of GetDIBits where the layouts allow: the
// same depth, or 32 bits read at 24 (the fourth byte dropped). Row padding stays 0.
bool CopySectionRows(HBITMAP image, int bitCount, unsigned char* out, uint32_t stride)
{
    SECTIONVIEW view;
    if (!ViewSectionRows(image, &view)) return false;
    if (view.bitCount == bitCount) {
        const size_t bytes = static_cast<size_t>(view.width) * bitCount / 8;
        for (int row = 0; row < view.height; ++row)
            std::memcpy(out + static_cast<size_t>(row) * stride, view.bottom + row * view.stride, bytes);
        return true;
    }
    if (view.bitCount != 32 || bitCount != 24) return false;
    for (int row = 0; row < view.height; ++row) {
        const unsigned char* in = view.bottom + row * view.stride;
        unsigned char* to = out + static_cast<size_t>(row) * stride;
        for (int x = 0; x < view.width; ++x, in += 4, to += 3) to[0] = in[0], to[1] = in[1], to[2] = in[2];
    }
    return true;
}

// Whether any pixel has the colour `pixel` (blue, green, red).
bool HasColor(COLORPIXELS& colors, uint32_t pixel)
{
    for (int row = 0; row < colors.height; ++row) {
        const uint32_t* p = colors.Row(row);
        for (int x = 0; x < colors.width; ++x)
            if ((p[x] & 0x00FFFFFF) == pixel) return true;
    }
    return false;
}

}  // namespace

BOOL PrepareBitmapEntry(BUILTENTRY& entry, HBITMAP image, int bitCount)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FailEntry(entry, ERROR_INVALID_HANDLE);
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return FailEntry(entry, ERROR_INVALID_DATA);
    ReleaseEntryBits(entry);
    entry.bitmap = info;

    BITMAPINFOHEADER& header = entry.header;
    header = MakeInfoHeader(info.bmWidth, info.bmHeight, bitCount);
    std::memset(entry.colorTable, 0, sizeof entry.colorTable);
    entry.colorCount = static_cast<uint32_t>(GetColorTableCount(&header));
    entry.headerSize = sizeof header + 4 * entry.colorCount;

    const uint64_t xorBytes = DibRowBytes(info.bmWidth, bitCount) * info.bmHeight;
    const uint64_t andBytes = DibRowBytes(info.bmWidth, 1) * info.bmHeight;
    if (xorBytes > kMaxBitmapBytes || andBytes > kMaxBitmapBytes) return FailEntry(entry, ERROR_NOT_ENOUGH_MEMORY);
    entry.xorSize = static_cast<uint32_t>(xorBytes);
    entry.andSize = static_cast<uint32_t>(andBytes);
    entry.bytesInRes = entry.headerSize + entry.xorSize + entry.andSize;

    entry.xorBits = AllocateBlock(entry.xorSize, HEAP_ZERO_MEMORY);
    entry.andBits = AllocateBlock(entry.andSize, HEAP_ZERO_MEMORY);
    if (!entry.xorBits || !entry.andBits) return FailEntry(entry, ERROR_NOT_ENOUGH_MEMORY);

    if (CopySectionRows(image, bitCount, entry.xorBits, entry.xorSize / static_cast<uint32_t>(info.bmHeight)))
        return TRUE;
    ScopedMemoryDC dc(nullptr);
    if (!dc.dc) return FailEntry(entry, GetLastError());
    SetLastError(0);
    // Reads every row converted to the entry's depth; a palette depth fills the colour table.
    const int lines = GetDIBits(dc.dc, image, 0, info.bmHeight, entry.xorBits, reinterpret_cast<BITMAPINFO*>(&header),
                                DIB_RGB_COLORS);
    if (lines != info.bmHeight) return FailEntry(entry, GetLastError() ? GetLastError() : ERROR_INVALID_DATA);
    // GetDIBits may fill in sizes of its own; the file's header has them 0.
    header.biSizeImage = header.biClrUsed = header.biClrImportant = 0;
    header.biXPelsPerMeter = header.biYPelsPerMeter = 0;
    return TRUE;
}

BOOL BuildOpaqueEntry(BUILTENTRY& entry, HBITMAP image)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FailEntry(entry, ERROR_INVALID_HANDLE);
    if (!PrepareBitmapEntry(entry, image, info.bmBitsPixel == 32 ? 24 : info.bmBitsPixel)) return FALSE;
    FinishBitmapEntry(entry);
    SetLastError(0);
    return TRUE;
}

BOOL BuildColorKeyEntry(BUILTENTRY& entry, HBITMAP image, int corner, COLORREF key)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FailEntry(entry, ERROR_INVALID_HANDLE);
    COLORPIXELS colors;
    if (!ReadColorPixels(image, colors)) return FailEntry(entry, GetLastError());
    const int bits = info.bmBitsPixel;
    if (!PrepareBitmapEntry(entry, image, bits)) return FALSE;

    const uint32_t keyPixel = ColorKeyPixel(colors, corner, key);

    // Transparent pixels of a palette image take a black table entry; the
    // entry may become deeper for it (only when some pixel is transparent).
    unsigned black = 0;
    if (bits <= 8 && HasColor(colors, keyPixel) &&
        !PlaceTransparentBlack(entry, image, ImageColorCount(image, bits), &black))
        return FailEntry(entry, GetLastError());
    const int entryBits = entry.header.biBitCount;
    const bool noAlpha = bits == 32 && !HasAlphaValues(colors);

    const uint32_t stride = entry.xorSize / static_cast<uint32_t>(colors.height);
    for (int row = 0; row < colors.height; ++row) {
        const uint32_t* pixel = colors.Row(row);
        unsigned char* out = entry.xorBits + static_cast<size_t>(row) * stride;
        for (int x = 0; x < colors.width; ++x) {
            if ((pixel[x] & 0x00FFFFFF) != keyPixel) {
                if (noAlpha) out[4 * x + 3] = 0xFF;
                continue;
            }
            SetMaskBit(entry, x, row);
            if (entryBits <= 8)
                SetPaletteIndex(out, x, entryBits, black);
            else
                std::memset(out + static_cast<size_t>(x) * (entryBits / 8), 0, entryBits / 8);
        }
    }
    FinishBitmapEntry(entry);
    SetLastError(0);
    return TRUE;
}

BOOL BuildAlphaMaskEntry(BUILTENTRY& entry, HBITMAP image, HBITMAP mask)
{
    COLORPIXELS maskColors;
    if (!ReadColorPixels(mask, maskColors)) return FailEntry(entry, GetLastError());
    if (!PrepareBitmapEntry(entry, image, 32)) return FALSE;
    if (maskColors.width != entry.header.biWidth || maskColors.height != entry.header.biHeight)
        return FailEntry(entry, ERROR_INVALID_DATA);

    auto* out = reinterpret_cast<uint32_t*>(entry.xorBits);
    for (int row = 0; row < maskColors.height; ++row) {
        const uint32_t* m = maskColors.Row(row);
        uint32_t* pixel = out + static_cast<size_t>(row) * maskColors.width;
        for (int x = 0; x < maskColors.width; ++x) {
            const uint32_t color = m[x] & 0x00FFFFFF;
            if (color == 0) {
                pixel[x] = 0;
                SetMaskBit(entry, x, row);
            } else {
                pixel[x] = (pixel[x] & 0x00FFFFFF) | MaskAlpha(color) << 24;
            }
        }
    }
    FinishBitmapEntry(entry);
    SetLastError(0);
    return TRUE;
}

BOOL BuildAlphaChannelEntry(BUILTENTRY& entry, HBITMAP image)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FailEntry(entry, ERROR_INVALID_HANDLE);
    if (info.bmBitsPixel != 32) {
        SetLastError(static_cast<DWORD>(-IDS_ERR_BADALPHA));
        return FALSE;
    }
    if (!PrepareBitmapEntry(entry, image, 32)) return FALSE;
    auto* out = reinterpret_cast<uint32_t*>(entry.xorBits);
    for (int row = 0; row < info.bmHeight; ++row) {
        uint32_t* pixel = out + static_cast<size_t>(row) * info.bmWidth;
        for (int x = 0; x < info.bmWidth; ++x) {
            if (pixel[x] & kAlphaMask) continue;
            pixel[x] = 0;
            SetMaskBit(entry, x, row);
        }
    }
    FinishBitmapEntry(entry);
    SetLastError(0);
    return TRUE;
}
