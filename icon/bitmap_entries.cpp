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

// Turns a bitmap into a bitmap icon entry: opaque, by colour key, by a separate mask or by its own
// fourth byte. Each builder has PrepareBitmapEntry fill the colour image over an all-opaque AND
// mask, then edits both blocks in place, making a transparent pixel black and setting its mask
// bit. Rows are bottom-up in the image, the mask and the entry alike, so one row number serves
// all. FinishBitmapEntry comes last, because it doubles a header height that the earlier steps
// need as the image's own.
constexpr uint32_t kAlphaMask = 0xFF000000u;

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

BOOL BuildOpaqueEntry(BUILTENTRY& entry, HBITMAP image)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FailEntry(entry, ERROR_INVALID_HANDLE);
    // At 32 bits, stray values in the fourth byte would be taken for alpha by whoever draws the
    // entry; at 24 bits there is no such byte.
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
    // The table is touched only for a palette image that really contains the key colour; otherwise
    // the entry keeps its depth and `black` is never used.
    if (bits <= 8 && HasColor(colors, keyPixel) &&
        !PlaceTransparentBlack(entry, image, ImageColorCount(image, bits), &black))
        return FailEntry(entry, GetLastError());
    // Read from the entry again, not from `bits`, since making room for black may have deepened
    // it.
    const int entryBits = entry.header.biBitCount;
    // Such an image gets alpha 255 on the pixels that stay and 0 on the key's, so readers that go
    // by alpha alone see the same shape as the AND mask gives. An image with alpha of its own
    // keeps it on the pixels that stay.
    const bool noAlpha = bits == 32 && !HasAlphaValues(colors);

    // The row length includes the padding to 4 bytes: a 24-bit entry of 10 x 10 pixels has an
    // xorSize of 320, so 32 bytes a row for 30 bytes of pixels.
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
            // At palette depths 0 is merely an index and may be any colour, so the index of black
            // is stored; at deeper ones zero bytes are black.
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
    // The loop below indexes both pictures by the mask's size, so they must match exactly. The
    // header height is still the single one here.
    if (maskColors.width != entry.header.biWidth || maskColors.height != entry.header.biHeight)
        return FailEntry(entry, ERROR_INVALID_DATA);

    auto* out = reinterpret_cast<uint32_t*>(entry.xorBits);
    for (int row = 0; row < maskColors.height; ++row) {
        const uint32_t* m = maskColors.Row(row);
        uint32_t* pixel = out + static_cast<size_t>(row) * maskColors.width;
        for (int x = 0; x < maskColors.width; ++x) {
            const uint32_t color = m[x] & 0x00FFFFFF;
            // Only pure black sets the mask bit. The colour is cleared too, because a non-black
            // colour under a set mask bit inverts the screen.
            if (color == 0) {
                pixel[x] = 0;
                SetMaskBit(entry, x, row);
            } else {
                // The mask's grey replaces the image's own fourth byte: mask 0x808080 over pixel
                // 0x00FF0000 gives 0x80FF0000.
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
            // Alpha from 1 to 255 stays as it is, with the mask bit clear; only alpha 0 loses its
            // colour and becomes transparent in the mask as well.
            if (pixel[x] & kAlphaMask) continue;
            pixel[x] = 0;
            SetMaskBit(entry, x, row);
        }
    }
    FinishBitmapEntry(entry);
    SetLastError(0);
    return TRUE;
}
