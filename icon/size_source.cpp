// icon/size_source.cpp
#include "icon/size_source.h"

#include "icon/item_transparency.h"
#include "model/message_ids.h"

// The row buffer was taken from the process heap, so it goes back there. It is still null in
// MODE_ALPHA, or when opening failed before the allocation.
SIZESOURCE::~SIZESOURCE()
{
    if (rowBuffer) HeapFree(GetProcessHeap(), 0, rowBuffer);
}

// Expects a newly constructed source, since the row buffer pointer is overwritten without a look
// at its old value. A failure part way leaves the source partly filled, and its destructor then
// releases what was taken.
BOOL OpenSizeSource(const ICONITEM& item, COLORREF customColor, SIZESOURCE& source)
{
    BITMAP info = {};
    if (!DescribeBitmap(item.image, &info)) return FALSE;
    switch (item.mode) {
    case MODE_EDGE:
    case MODE_COLOR:
    case MODE_ALPHAMASK:
    case MODE_OPAQUE:
        break;
    case MODE_ALPHA:
        // The depth is judged from the bitmap itself, because the pixels read below are 32-bit
        // whatever the image was.
        if (info.bmBitsPixel == 32) break;
        SetLastError(static_cast<DWORD>(-IDS_ERR_BADALPHA));
        return FALSE;
    default:
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (!ReadColorPixels(item.image, source.colors)) return FALSE;
    source.width = source.colors.width;
    source.height = source.colors.height;
    source.mode = item.mode;
    source.opaque = item.mode == MODE_OPAQUE;
    if (item.mode == MODE_ALPHAMASK) {
        if (!ReadColorPixels(item.mask, source.mask)) return FALSE;
        // SizeSourceRow walks mask and image with the same row and x, so a smaller mask would be
        // read past its end.
        if (source.mask.width != source.width || source.mask.height != source.height) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
    }
    if (item.mode == MODE_EDGE || item.mode == MODE_COLOR) {
        const ITEMCOLORKEY key = ItemColorKey(item, customColor);
        source.key = ColorKeyPixel(source.colors, key.corner, key.color);
        // Without alpha of its own, each pixel that isn't the key is made opaque in SizeSourceRow.
        source.ownAlpha = info.bmBitsPixel == 32 && HasAlphaValues(source.colors);
    }
    if (item.mode != MODE_ALPHA) {
        source.rowBuffer = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(source.width) * 4));
        if (!source.rowBuffer) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    SetLastError(0);
    return TRUE;
}

// MODE_ALPHA hands out the stored row itself. The other modes form the row in the one shared
// buffer, overwriting the row before.
const uint32_t* SizeSourceRow(SIZESOURCE& source, int row)
{
    const uint32_t* pixel = source.colors.Row(row);
    uint32_t* out = source.rowBuffer;
    const int width = source.width;
    switch (source.mode) {
    case MODE_ALPHA:
        return pixel;
    case MODE_OPAQUE:
        for (int x = 0; x < width; ++x) out[x] = pixel[x] | 0xFF000000u;
        break;
    case MODE_ALPHAMASK: {
        const uint32_t* m = source.mask.Row(row);
        for (int x = 0; x < width; ++x) {
            out[x] = (pixel[x] & 0x00FFFFFFu) | MaskAlpha(m[x]) << 24;
        }
        break;
    }
    default:  // the colour keys
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixel[x];
            // Only the colour bits are compared, so a key-coloured pixel matches whatever its
            // alpha: with key 0x00FF00FF, 0x80FF00FF becomes 0 too.
            if ((p & 0x00FFFFFFu) == source.key)
                out[x] = 0;
            else
                out[x] = source.ownAlpha ? p : p | 0xFF000000u;
        }
        break;
    }
    return out;
}
