// icon/entry_canvas.h - what the bitmap builders share: the image's colours
// read out once, the entry prepared from it, and the AND mask and palette
// indexes set bit by bit in the entry.
#pragma once

#include <windows.h>

#include <cstdint>

#include "icon/icon_entry.h"
#include "imaging/section_view.h"

// An image's pixels as 32-bit blue, green, red and fourth byte, bottom-up like
// the entry's rows. Blue, green and red are what GetPixel reports (palette
// colours resolved); the fourth byte is a 32-bit image's own, else 0. A plain
// DIB section is read in its own memory, a row at a time; any other bitmap is
// read whole through GDI.
struct COLORPIXELS {
    int width = 0, height = 0;

    COLORPIXELS() = default;
    ~COLORPIXELS();
    COLORPIXELS(const COLORPIXELS&) = delete;
    COLORPIXELS& operator=(const COLORPIXELS&) = delete;

    // Bottom-up row `row`; valid until the next call.
    const uint32_t* Row(int row);

    uint32_t* whole = nullptr;      // read through GDI
    SECTIONVIEW view = {};          // or the section itself
    uint32_t* rowBuffer = nullptr;  // one row of a section that is not 32-bit
};

// The bitmap's description; false with ERROR_INVALID_HANDLE for anything else.
bool DescribeBitmap(HBITMAP image, BITMAP* info);

// False, with the last error set, when the bitmap can't be read whole.
bool ReadColorPixels(HBITMAP image, COLORPIXELS& colors);

// The colour of a pixel as a COLORREF (red in the lowest byte).
inline COLORREF PixelColor(uint32_t pixel)
{
    return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

// The pixel value (0x00RRGGBB) a colour key makes transparent: the colour of
// corner 0-3 (top left, bottom left, top right, bottom right) when `corner` is
// one, else `key`.
uint32_t ColorKeyPixel(COLORPIXELS& colors, int corner, COLORREF key);

// True when some pixel's fourth byte is not 0. A 32-bit image whose fourth
// byte is 0 throughout has no alpha: Windows draws it by the AND mask alone,
// other readers would show nothing at all, so it counts as opaque.
bool HasAlphaValues(COLORPIXELS& colors);

// Makes pixel x of bottom-up row `row` transparent in the entry's AND mask.
inline void SetMaskBit(BUILTENTRY& entry, int x, int row)
{
    const uint32_t stride = (static_cast<uint32_t>(entry.header.biWidth) + 31) / 32 * 4;
    entry.andBits[static_cast<size_t>(row) * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
}

// Index `x` of a row of `bits` (1, 4 or 8) bits per pixel, leftmost pixel in the high bits.
inline unsigned PaletteIndex(const unsigned char* row, int x, int bits)
{
    const int bit = x * bits;
    return row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
}

inline void SetPaletteIndex(unsigned char* row, int x, int bits, unsigned index)
{
    const int bit = x * bits;
    const int shift = 8 - bits - bit % 8;
    const unsigned field = ((1u << bits) - 1) << shift;
    row[bit / 8] = static_cast<unsigned char>((row[bit / 8] & ~field) | (index << shift));
}

// The last step of every bitmap builder: the header covers colour and mask.
inline void FinishBitmapEntry(BUILTENTRY& entry) { entry.header.biHeight *= 2; }

// Header, colour table, sizes and the colour image of a bitmap entry of
// `bitCount` bits read from `image`, with an all-opaque AND mask. The header
// height stays single until the builder has finished.
BOOL PrepareBitmapEntry(BUILTENTRY& entry, HBITMAP image, int bitCount);

// Fails a builder: frees the entry's blocks and keeps `error` as the last error.
BOOL FailEntry(BUILTENTRY& entry, DWORD error);
