// document/item_preview.cpp
#include "document/item_preview.h"

#include <cstring>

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

}  // namespace

HBITMAP CreateItemPreview(const ICONITEM& item, COLORREF customColor)
{
    BITMAP info = {};
    if (!GetObjectW(item.image, sizeof info, &info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An item in the mask mode without its mask yet shows its image as it is.
    SIZESOURCE source;
    if (!ModeChangesPixels(item, info) || (item.mode == MODE_ALPHAMASK && !item.mask) ||
        !OpenSizeSource(item, customColor, source))
        return CreatePreview(item.image, kPreviewSide, kPreviewSide);

    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> picture(CreateBlankSection(nullptr, source.width, source.height, 32, &bits));
    if (!picture.handle) return nullptr;
    const size_t rowBytes = static_cast<size_t>(source.width) * 4;
    for (int row = 0; row < source.height; ++row)
        std::memcpy(static_cast<unsigned char*>(bits) + rowBytes * static_cast<size_t>(row), SizeSourceRow(source, row),
                    rowBytes);
    GdiFlush();
    return CreatePreview(picture.handle, kPreviewSide, kPreviewSide);
}

void UpdateItemPreview(ICONITEM& item, COLORREF customColor)
{
    HBITMAP preview = CreateItemPreview(item, customColor);
    if (!preview) return;
    if (item.preview) DeleteObject(item.preview);
    item.preview = preview;
}
