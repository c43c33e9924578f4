// document/added_items.cpp
#include "document/added_items.h"

#include <new>
#include <utility>

#include "document/display_title.h"
#include "document/item_preview.h"
#include "document/item_title.h"
#include "imaging/dib_header.h"
#include "imaging/png_header.h"
#include "model/win32_holders.h"

namespace {

// The bytes a PNG item was decoded from, kept whole; none when they can't be
// copied (the item's entry is then encoded anew from its image when needed).
void KeepPngBytes(const unsigned char* png, size_t size, ICONITEM& item)
{
    if (!png || size >= UINT32_MAX) return;
    try {
        DataStream kept;
        kept.Append(png, static_cast<uint32_t>(size));
        item.pngData = std::move(kept);
        item.flags |= ITEM_HAS_PNG_DATA;
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void MakeImageItem(LPCWSTR path, HBITMAP image, ITEMSOURCE source, const unsigned char* png, size_t size,
                   ICONITEM& item, int previewSide)
{
    ScopedGdiObject<HBITMAP> ownedImage(image);
    ITEMNAME name;
    name.fileTitle = GetDisplayTitle(path);
    SetItemName(item, std::move(name));
    BITMAP info = {};
    GetObjectW(image, sizeof info, &info);
    ApplyAddRules(item, info, source);
    item.image = image;
    // A new item is never in the chosen-colour mode: no custom colour plays a part.
    ScopedGdiObject<HBITMAP> ownedPreview(CreateItemPreview(item, RGB(0, 0, 0), previewSide));
    if (source == SOURCE_PNG) KeepPngBytes(png, size, item);

    item.image = ownedImage.Release();
    item.preview = ownedPreview.Release();
}

int ItemBitCount(const ICONITEM& item)
{
    if (item.flags & ITEM_HAS_ENTRY) {
        const BYTESPAN entry = {item.entryData.data, item.entryData.size};
        if (HasPngSignature(entry.bytes, entry.size)) return 32;
        DIBHEADER header;
        if (ReadDibHeader(entry, &header)) return header.bitCount;
    }
    BITMAP info = {};
    GetObjectW(item.image, sizeof info, &info);
    return info.bmBitsPixel;
}
