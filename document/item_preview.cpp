// document/item_preview.cpp
#include "document/item_preview.h"

#include <cstring>
#include <new>

#include "icon/size_source.h"
#include "imaging/bitmap_utils.h"
#include "model/win32_holders.h"

namespace {

// Modes whose entry differs from the image as it is drawn by its own alpha.
bool ModeChangesPixels(const ICONITEM& item, const BITMAP& info)
{
    switch (item.mode) {
    case MODE_EDGE:
    case MODE_COLOR:
    case MODE_ALPHAMASK: return true;
    case MODE_OPAQUE: return info.bmBitsPixel == 32;
    default: return false;
    }
}

// The item's pixels as its mode forms them, in a new 32-bit section. Null with
// `*asDrawn` true when the image is to be shown as it is: its mode leaves it
// so, or it can't be formed (an item in the mask mode without its mask yet).
HBITMAP CreateFormedPicture(const ICONITEM& item, COLORREF customColor, bool* asDrawn)
{
    *asDrawn = false;
    BITMAP info = {};
    if (!GetObjectW(item.image, sizeof info, &info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    SIZESOURCE source;
    if (!ModeChangesPixels(item, info) || (item.mode == MODE_ALPHAMASK && !item.mask) ||
        !OpenSizeSource(item, customColor, source)) {
        *asDrawn = true;
        return nullptr;
    }
    void* bits = nullptr;
    HBITMAP picture = CreateBlankSection(nullptr, source.width, source.height, 32, &bits);
    if (!picture) return nullptr;
    const size_t rowBytes = static_cast<size_t>(source.width) * 4;
    for (int row = 0; row < source.height; ++row)
        std::memcpy(static_cast<unsigned char*>(bits) + rowBytes * static_cast<size_t>(row), SizeSourceRow(source, row),
                    rowBytes);
    GdiFlush();
    return picture;
}

}  // namespace

HBITMAP CreateItemPreview(const ICONITEM& item, COLORREF customColor, int side)
{
    bool asDrawn = false;
    ScopedGdiObject<HBITMAP> picture(CreateFormedPicture(item, customColor, &asDrawn));
    if (asDrawn) return CreatePreview(item.image, side, side);
    if (!picture.handle) return nullptr;
    return CreatePreview(picture.handle, side, side);
}

BOOL ReadItemLook(const ICONITEM& item, COLORREF customColor, std::vector<uint32_t>& pixels, int& width, int& height)
{
    bool asDrawn = false;
    ScopedGdiObject<HBITMAP> picture(CreateFormedPicture(item, customColor, &asDrawn));
    if (!asDrawn && !picture.handle) return FALSE;
    const HBITMAP shown = asDrawn ? item.image : picture.handle;
    BITMAP info = {};
    if (!GetObjectW(shown, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    try {
        pixels.assign(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    BITMAPINFO header = {};
    header.bmiHeader = MakeInfoHeader(info.bmWidth, -info.bmHeight, 32);  // rows from the top
    ScopedMemoryDC dc(nullptr);
    if (!dc.dc || GetDIBits(dc.dc, shown, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header,
                                DIB_RGB_COLORS) != info.bmHeight) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // An image without alpha is opaque.
    if (info.bmBitsPixel < 32)
        for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
    width = info.bmWidth;
    height = info.bmHeight;
    return TRUE;
}

void UpdateItemPreview(ICONITEM& item, COLORREF customColor, int side)
{
    HBITMAP preview = CreateItemPreview(item, customColor, side);
    if (!preview) return;
    if (item.preview) DeleteObject(item.preview);
    item.preview = preview;
}

void SetDocumentPreviewSide(ICONDOCUMENT& document, int side)
{
    if (side < 1 || side == document.previewSide) return;
    document.previewSide = side;
    for (ICONITEM& item : document.items) UpdateItemPreview(item, document.customColor, side);
}
